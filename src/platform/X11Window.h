#pragma once
// Calls on native X11 windows, also those of other processes (a game window lives
// inside the main window of another launcher process). They go over the
// application's own X connection; each returns at once and fails quietly
// (false, an error or nothing done) when the window is gone or there is no X display.
#include "platform/Result.h"

#include <cstdint>

namespace platform {

using NativeWindowId = std::uint64_t;

// The window exists (the server answers for it).
bool IsNativeWindow(NativeWindowId w);
// A top-level window: a child of the root, or inside a window manager's frame;
// never an override-redirect window (a pop-up, or one embedded in another window).
bool IsTopLevelNativeWindow(NativeWindowId w);
// Makes w a child of parent at (x, y) of parent's client area.
bool ReparentNativeWindow(NativeWindowId w, NativeWindowId parent, int x, int y);
// Makes w a top-level window again (a child of the root) and unmaps it.
void DetachNativeWindow(NativeWindowId w);
// Maps or unmaps the window.
void ShowNativeWindow(NativeWindowId w, bool show);
void MoveNativeWindow(NativeWindowId w, int x, int y, int width, int height);
// The window's size; false when it is gone.
struct NativeSize {
    int width = 0, height = 0;
};
Result<NativeSize> NativeWindowSize(NativeWindowId w);
// Mapped itself (its own visibility, whatever its ancestors).
bool IsNativeWindowMapped(NativeWindowId w);
// Mapped, and every ancestor mapped too: it can be seen.
bool IsNativeWindowViewable(NativeWindowId w);
// Raises the window (its window-manager frame, for a managed top-level) without
// giving it the input focus.
void RaiseNativeWindow(NativeWindowId w);
void FocusNativeWindow(NativeWindowId w);
// Asks the window manager to minimise a top-level window.
void IconifyNativeWindow(NativeWindowId w);
// Tells the window manager that w belongs to owner (kept above it, minimised with it).
void SetNativeTransientFor(NativeWindowId w, NativeWindowId owner);
// A compositing manager runs on the default screen: windows may be translucent.
bool HasCompositingManager();
// Sends what is queued to the server.
void FlushNativeWindows();

} // namespace platform
