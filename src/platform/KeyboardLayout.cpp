#include "platform/KeyboardLayout.h"

#include "platform/Log.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>
// xkb.h names a field "explicit"; Qt's own xcb code includes it the same way.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

namespace platform {
namespace {

class Layout : public QAbstractNativeEventFilter {
public:
    bool Follow() {
        // Once per application object: its X connection goes with it.
        if (m_app && m_app == QCoreApplication::instance()) return m_c != nullptr;
        m_app = QCoreApplication::instance();
        m_mapping.clear();
        m_hasXkb = false;
        m_group = 0;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        m_c = x11 ? x11->connection() : nullptr;
        if (!m_c) return false;
        if (const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(m_c, &xcb_xkb_id);
            xkb && xkb->present) {
            m_xkbEvent = xkb->first_event;
            std::free(xcb_xkb_use_extension_reply(m_c, xcb_xkb_use_extension(m_c, 1, 0), nullptr));
            // A new keymap, a changed one, and the state: its group is the layout a
            // desktop's layout switch selected. All details of these kinds; the
            // connection's other XKB events stay as selected.
            constexpr std::uint16_t kinds = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                            XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
            xcb_xkb_select_events(m_c, XCB_XKB_ID_USE_CORE_KBD, kinds, 0, kinds, 0xff, 0xff, nullptr);
            xcb_xkb_get_state_reply_t* state =
                xcb_xkb_get_state_reply(m_c, xcb_xkb_get_state(m_c, XCB_XKB_ID_USE_CORE_KBD), nullptr);
            m_group = state ? state->group : 0;
            std::free(state);
            m_hasXkb = true;
        } else {
            qCWarning(lcPlatform) << "keyboard layout: no XKB; following core mapping events only";
        }
        m_app->installNativeEventFilter(this);
        return true;
    }

    KeyLevels Of(std::uint32_t keycode) {
        if (!Follow()) return {};
        if (m_mapping.empty()) Read();
        // The core mapping holds the first two groups (layouts) of the keymap in
        // its first four columns; a desktop's layout switch selects the group.
        const int column = m_group == 1 ? 2 : 0;
        return {Sym(keycode, column), Sym(keycode, column + 1)};
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* ev = static_cast<xcb_generic_event_t*>(message);
        const std::uint8_t kind = ev->response_type & 0x7f;
        // An XKB event carries its own kind in the second byte.
        if (m_hasXkb && kind == m_xkbEvent && ev->pad0 == XCB_XKB_STATE_NOTIFY) {
            m_group = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(ev)->group;
            return false;
        }
        const bool layoutChanged =
            kind == XCB_MAPPING_NOTIFY ||
            (m_hasXkb && kind == m_xkbEvent &&
             (ev->pad0 == XCB_XKB_NEW_KEYBOARD_NOTIFY || ev->pad0 == XCB_XKB_MAP_NOTIFY));
        if (layoutChanged && !m_mapping.empty()) {
            qCDebug(lcPlatform) << "keyboard layout changed";
            m_mapping.clear(); // read again at the next key
        }
        return false;
    }

private:
    void Read() {
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        m_min = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr);
        if (!reply) return;
        m_perCode = reply->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        m_mapping.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
        std::free(reply);
    }

    std::uint32_t Sym(std::uint32_t keycode, int column) const {
        if (keycode < m_min || column >= m_perCode) return 0;
        const std::size_t at = (keycode - m_min) * static_cast<std::size_t>(m_perCode) + column;
        if (at >= m_mapping.size()) return 0;
        // A key with one keysym has it for both levels (letters: the lower case).
        if (column % 2 == 1 && m_mapping[at] == 0) return m_mapping[at - 1];
        return m_mapping[at];
    }

    xcb_connection_t* m_c = nullptr;
    QPointer<QCoreApplication> m_app;
    bool m_hasXkb = false;
    std::uint8_t m_xkbEvent = 0;
    int m_group = 0; // the keyboard's effective group, from XKB's state events
    std::vector<xcb_keysym_t> m_mapping;
    std::uint32_t m_min = 0;
    int m_perCode = 0;
};

Layout& TheLayout() {
    static Layout* layout = new Layout; // lives as long as the application's filters
    return *layout;
}

} // namespace

KeyLevels KeyLevelsOf(std::uint32_t keycode) {
    return TheLayout().Of(keycode);
}

bool FollowKeyboardLayout() {
    return TheLayout().Follow();
}

} // namespace platform
