/*
 * Wraps the XCB requests the launcher makes on native windows, sent over the X connection Qt
 * already holds, which Connection() looks up again on each call. Queries send a request and wait
 * for its reply, passing Err() so that a failure is caught there and read only as "no answer".
 * Changes are sent unchecked and flushed at once; the reparent is the exception and waits for its
 * error. RootOf and TopLevelOf walk the window tree for the calls that must reach the root or a
 * manager's frame. Nothing is kept between calls except the last caught error of each thread.
 */
#include "platform/X11Window.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/xcb.h>

namespace platform {
namespace {

// Null when there is no QGuiApplication or it does not run on Qt's X11 platform (offscreen,
// Wayland); every public call then does nothing or returns its failure value.
xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Where a reply's error goes instead of the connection's event queue (where Qt
// would report it as an X error); the error itself only means "no answer".
xcb_generic_error_t** Err() {
    thread_local xcb_generic_error_t* error = nullptr;
    // Each call frees the error kept from the previous request on this thread, so an error lives
    // only until the next Err() call; none is ever read, since a null reply tells the caller all
    // it needs.
    std::free(error);
    error = nullptr;
    return &error;
}

xcb_window_t Id(NativeWindowId w) {
    return static_cast<xcb_window_t>(w);
}

// With only_if_exists 0 the server creates the atom if no client has yet; XCB_ATOM_NONE comes back
// only when no reply arrives.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// The root of the window's screen, taken from its geometry; XCB_WINDOW_NONE when the window does
// not exist, which callers take as a reason to do nothing.
xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), Err());
    xcb_window_t root = g ? g->root : xcb_window_t{XCB_WINDOW_NONE};
    std::free(g);
    return root;
}

// The window's ancestor just below the root: the window manager's frame of a
// managed top-level, or the window itself.
xcb_window_t TopLevelOf(xcb_connection_t* c, xcb_window_t w) {
    // At most 16 steps up; a deeper nesting returns the ancestor reached by then. Example: client
    // C inside frame F under root R gives parent F on the first query and parent R on the second,
    // so F is returned.
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, w), Err());
        // A window that vanishes during the walk ends it at the last window found.
        if (!t) return w;
        xcb_window_t parent = t->parent, root = t->root;
        std::free(t);
        if (parent == XCB_WINDOW_NONE || parent == root) return w;
        w = parent;
    }
    return w;
}

} // namespace

bool IsNativeWindow(NativeWindowId w) {
    xcb_connection_t* c = Connection();
    // Id 0 is never sent; a reply to the attributes request is the proof that the window exists.
    if (!c || w == 0) return false;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, Id(w)), Err());
    const bool exists = a != nullptr;
    std::free(a);
    return exists;
}

bool IsTopLevelNativeWindow(NativeWindowId w) {
    xcb_connection_t* c = Connection();
    if (!c || w == 0) return false;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, Id(w)), Err());
    // Override-redirect windows are never handled by a window manager, so they are excluded before
    // the tree is looked at.
    const bool overrideRedirect = a && a->override_redirect;
    const bool exists = a != nullptr;
    std::free(a);
    if (!exists || overrideRedirect) return false;
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, Id(w)), Err());
    if (!t) return false;
    const bool onRoot = t->parent == t->root;
    std::free(t);
    // A direct child of the root counts as top-level whether or not a window manager runs.
    if (onRoot) return true;
    // A window manager marks the client windows it manages with WM_STATE.
    const xcb_atom_t wmState = Atom(c, "WM_STATE");
    if (wmState == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, Id(w), wmState, XCB_ATOM_ANY, 0, 2), Err());
    const bool managed = p && p->type != XCB_ATOM_NONE;
    std::free(p);
    return managed;
}

bool ReparentNativeWindow(NativeWindowId w, NativeWindowId parent, int x, int y) {
    xcb_connection_t* c = Connection();
    if (!c || w == 0 || parent == 0) return false;
    // The checked request with xcb_request_check flushes and waits for the server, so a bad window
    // or parent shows up here as false instead of as a later asynchronous error.
    xcb_generic_error_t* e =
        xcb_request_check(c, xcb_reparent_window_checked(c, Id(w), Id(parent), static_cast<std::int16_t>(x),
                                                         static_cast<std::int16_t>(y)));
    const bool ok = e == nullptr;
    std::free(e);
    return ok;
}

void DetachNativeWindow(NativeWindowId w) {
    xcb_connection_t* c = Connection();
    if (!c || w == 0) return;
    // The root is needed as the new parent; failing to find it also means the window is gone.
    const xcb_window_t root = RootOf(c, Id(w));
    if (root == XCB_WINDOW_NONE) return;
    // Unmapped first so that it does not appear at the root's origin where the reparent puts it; a
    // caller that wants it seen maps it afterwards.
    xcb_unmap_window(c, Id(w));
    xcb_reparent_window(c, Id(w), root, 0, 0);
    xcb_flush(c);
}

void ShowNativeWindow(NativeWindowId w, bool show) {
    xcb_connection_t* c = Connection();
    if (!c || w == 0) return;
    if (show)
        xcb_map_window(c, Id(w));
    else
        xcb_unmap_window(c, Id(w));
    xcb_flush(c);
}

void MoveNativeWindow(NativeWindowId w, int x, int y, int width, int height) {
    xcb_connection_t* c = Connection();
    if (!c || w == 0) return;
    // The values follow the order of the mask bits (x, y, width, height), as X requires; a width
    // or height of 0 or less is sent as 1 because X rejects empty windows.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                    static_cast<std::uint32_t>(width > 0 ? width : 1),
                                    static_cast<std::uint32_t>(height > 0 ? height : 1)};
    xcb_configure_window(c, Id(w),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(c);
}

Result<NativeSize> NativeWindowSize(NativeWindowId w) {
    xcb_connection_t* c = Connection();
    if (!c) return Fail("size of window " + std::to_string(w) + ": no X display");
    if (w == 0) return Fail("size of window 0: no window");
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, Id(w)), Err());
    // No reply means the window no longer exists.
    if (!g) return Fail("size of window " + std::to_string(w) + ": no such window");
    NativeSize size{g->width, g->height};
    std::free(g);
    return size;
}

bool IsNativeWindowMapped(NativeWindowId w) {
    xcb_connection_t* c = Connection();
    if (!c || w == 0) return false;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, Id(w)), Err());
    // XCB_MAP_STATE_UNVIEWABLE counts as mapped: the window itself is mapped while some ancestor
    // is not.
    const bool mapped = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(a);
    return mapped;
}

bool IsNativeWindowViewable(NativeWindowId w) {
    xcb_connection_t* c = Connection();
    if (!c || w == 0) return false;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, Id(w)), Err());
    // Only VIEWABLE passes: the window and all its ancestors are mapped.
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
}

void RaiseNativeWindow(NativeWindowId w) {
    xcb_connection_t* c = Connection();
    if (!c || w == 0) return;
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // The client window asks (a window manager redirects that to its frame); the
    // frame itself is raised too for a manager that ignores the request.
    xcb_configure_window(c, Id(w), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // TopLevelOf returns the window itself when it sits directly under the root, so the second
    // request goes out only when a frame lies above it.
    const xcb_window_t top = TopLevelOf(c, Id(w));
    if (top != Id(w)) xcb_configure_window(c, top, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c);
}

void FocusNativeWindow(NativeWindowId w) {
    xcb_connection_t* c = Connection();
    if (!c || w == 0) return;
    // Revert-to parent hands the focus to w's parent if w becomes unviewable; XCB_CURRENT_TIME
    // uses the server's time instead of an event timestamp.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, Id(w), XCB_CURRENT_TIME);
    xcb_flush(c);
}

void IconifyNativeWindow(NativeWindowId w) {
    xcb_connection_t* c = Connection();
    if (!c || w == 0) return;
    const xcb_window_t root = RootOf(c, Id(w));
    if (root == XCB_WINDOW_NONE) return;
    // A client message of format 32, so the state goes in data32; it names the window to iconify
    // and is addressed to the root.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = Id(w);
    ev.type = Atom(c, "WM_CHANGE_STATE");
    ev.data.data32[0] = 3; // IconicState
    // Sent to the root with the substructure masks and propagate 0, the form in which a window
    // manager receives such a request from another client.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

void SetNativeTransientFor(NativeWindowId w, NativeWindowId owner) {
    xcb_connection_t* c = Connection();
    if (!c || w == 0) return;
    const xcb_window_t o = Id(owner);
    // Replaces the property with a single 32-bit window id of type WINDOW; only w is checked for
    // 0, owner is written as given.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, Id(w), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &o);
    xcb_flush(c);
}

bool HasCompositingManager() {
    xcb_connection_t* c = Connection();
    if (!c) return false;
    int screen = 0;
    // The screen number is what follows the last dot after the colon: ":0.1" gives 1 and the
    // selection _NET_WM_CM_S1, while ":0" has no dot and gives screen 0.
    if (const char* d = std::getenv("DISPLAY")) {
        const char* dot = std::strrchr(d, '.');
        if (dot && std::strchr(d, ':') < dot) screen = std::atoi(dot + 1);
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    const xcb_atom_t atom = Atom(c, name.c_str());
    if (atom == XCB_ATOM_NONE) return false;
    // A compositing manager owns this selection while it runs, so an owner other than none is the
    // answer.
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), Err());
    const bool owned = r && r->owner != XCB_WINDOW_NONE;
    std::free(r);
    return owned;
}

void FlushNativeWindows() {
    // Each call above flushes its own requests; this one sends whatever else is queued on the
    // shared connection, and does nothing without one.
    if (xcb_connection_t* c = Connection()) xcb_flush(c);
}

} // namespace platform
