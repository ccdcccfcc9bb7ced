/*
 * Each GameWindows operation passes straight to one platform call on native X windows, except
 * Post, which goes to the ipc link. The class keeps no state of its own.
 */
#include "mainwnd/X11GameWindows.h"

#include "ipc/Link.h"
#include "platform/X11Window.h"

bool X11GameWindows::Exists(WindowId w) const {
    return platform::IsNativeWindow(w);
}

bool X11GameWindows::Mapped(WindowId w) const {
    return platform::IsNativeWindowMapped(w);
}

void X11GameWindows::Show(WindowId w, bool show) {
    platform::ShowNativeWindow(w, show);
}

void X11GameWindows::Move(WindowId w, const platform::DeviceRect& r) {
    // The rectangle is already in device pixels, so no ratio is applied here.
    platform::MoveNativeWindow(w, r.x, r.y, r.width, r.height);
}

void X11GameWindows::Focus(WindowId w) {
    platform::FocusNativeWindow(w);
}

void X11GameWindows::Detach(WindowId w) {
    platform::DetachNativeWindow(w);
}

void X11GameWindows::Flush() {
    platform::FlushNativeWindows();
}

void X11GameWindows::Post(WindowId w, const ipc::Message& m) {
    ipc::PostMessage(w, m);
}
