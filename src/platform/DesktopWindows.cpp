/*
 * Opens its own xcb connection and interns four atoms once in Connect. FindByTitle walks the
 * window tree under the chosen screen's root. Close sends a WM_DELETE_WINDOW client message. Impl
 * holds the connection, the root and the atoms that both of them use.
 */
#include "platform/DesktopWindows.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace platform {

struct DesktopWindows::Impl {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t netWmName = 0, utf8String = 0, wmProtocols = 0, wmDeleteWindow = 0;

    xcb_atom_t Atom(const char* name) {
        // only_if_exists is 0, so a missing atom is created. A failed reply yields XCB_ATOM_NONE.
        auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookie, nullptr);
        xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    std::string Property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
        // Reads at most 1024 32-bit units (4096 bytes) from offset 0, so a longer value comes back
        // cut. A missing property, or one whose format is not 8-bit, gives an empty string.
        auto cookie = xcb_get_property(c, 0, w, prop, type, 0, 1024);
        xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr);
        std::string v;
        if (r && r->type != XCB_ATOM_NONE && r->format == 8)
            v.assign(static_cast<const char*>(xcb_get_property_value(r)),
                     static_cast<std::size_t>(xcb_get_property_value_length(r)));
        std::free(r);
        return v;
    }

    std::string Title(xcb_window_t w) {
        // A window whose _NET_WM_NAME is missing or empty falls back to WM_NAME read as STRING.
        std::string t = Property(w, netWmName, utf8String);
        return t.empty() ? Property(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : t;
    }

    // Top-level clients lie directly below the root or, under a window manager,
    // a level or two down inside its frames.
    void Search(xcb_window_t w, int depth, const std::string& title, std::vector<std::uint32_t>& out) {
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!r) return;
        xcb_window_t* kids = xcb_query_tree_children(r);
        int n = xcb_query_tree_children_length(r);
        for (int i = 0; i < n; ++i) {
            // Children are compared at every level down to four below the root. A matching
            // window's own children are not searched.
            if (Title(kids[i]) == title)
                out.push_back(kids[i]);
            else if (depth < 3)
                Search(kids[i], depth + 1, title, out);
        }
        std::free(r);
    }
};

std::unique_ptr<DesktopWindows> DesktopWindows::Connect() {
    // Without DISPLAY, no connection is attempted at all.
    if (!std::getenv("DISPLAY")) return nullptr;
    int screenNo = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNo);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    std::unique_ptr<DesktopWindows> w(new DesktopWindows);
    w->d = std::make_unique<Impl>();
    w->d->c = c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps the iterator to the screen number that xcb_connect reported for the display name.
    for (int i = 0; i < screenNo && it.rem; ++i)
        xcb_screen_next(&it);
    w->d->root = it.data ? it.data->root : 0;
    w->d->netWmName = w->d->Atom("_NET_WM_NAME");
    w->d->utf8String = w->d->Atom("UTF8_STRING");
    w->d->wmProtocols = w->d->Atom("WM_PROTOCOLS");
    w->d->wmDeleteWindow = w->d->Atom("WM_DELETE_WINDOW");
    return w;
}

DesktopWindows::~DesktopWindows() {
    if (d && d->c) xcb_disconnect(d->c);
}

std::vector<std::uint32_t> DesktopWindows::FindByTitle(const std::string& title) {
    std::vector<std::uint32_t> out;
    // A broken connection yields an empty list rather than an error.
    if (!xcb_connection_has_error(d->c)) d->Search(d->root, 0, title, out);
    return out;
}

bool DesktopWindows::Close(std::uint32_t window) {
    if (xcb_connection_has_error(d->c)) return false;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = d->wmProtocols;
    ev.data.data32[0] = d->wmDeleteWindow;
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // The event goes to the window itself with an empty event mask, so only the client that
    // selected on that window receives it. XCB_CURRENT_TIME fills the timestamp slot of the
    // protocol message.
    xcb_send_event(d->c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    // True means only that the request was flushed, not that the program agreed to close.
    return xcb_flush(d->c) > 0;
}

} // namespace platform
