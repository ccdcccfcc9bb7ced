// Hot keys on the keyboards players have: the key watch and the settings dialog
// agree on one virtual-key code per physical key under the us, fr (AZERTY) and
// de layouts, and a layout switched while they run is followed at once. Xvfb, the
// layouts set with setxkbmap, keys pressed with xdotool (by X key code where a
// key's symbol differs between the layouts).
#include "core/HotKey.h"
#include "mainwnd/KeyboardHook.h"
#include "mainwnd/SettingDlg.h"
#include "support/Desktop.h"

#include <QApplication>
#include <QLineEdit>

#include <chrono>
#include <gtest/gtest.h>
// xkb.h names a field "explicit".
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xtest.h>

namespace {

using namespace std::chrono_literals;

class KeyboardLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(desktop.Display().empty());
        ::setenv("DISPLAY", desktop.Display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        app = std::make_unique<QApplication>(argc, argv);
        hook = std::make_unique<KeyboardHook>([this](int vk, int bits) {
            if (!ModifierBitOfVirtualKey(vk)) seen.push_back({vk, bits});
        });
        ASSERT_TRUE(hook->Install()) << "no XInput2 on Xvfb";
    }
    void TearDown() override {
        hook.reset();
        app.reset();
    }
    void Layout(const std::string& layout) {
        Capture("setxkbmap -display " + desktop.Display() + " " + layout);
        Pump(300ms); // the XKB events arrive
    }
    void Pump(std::chrono::milliseconds time) {
        for (auto until = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < until;)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Locks the keyboard's group (layout) as a desktop's layout switch does.
    void LockGroup(int group) {
        xcb_connection_t* c = xcb_connect(desktop.Display().c_str(), nullptr);
        std::free(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, static_cast<std::uint8_t>(group), 0, 0,
                                 0);
        xcb_flush(c);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // the lock is done
        xcb_disconnect(c);
        Pump(100ms);
    }
    // Presses and releases one key by its X key code through XTEST, leaving the
    // group alone (xdotool locks the group it finds a key in), and waits as Press.
    bool PressKeyCode(std::uint8_t keycode) {
        seen.clear();
        xcb_connection_t* c = xcb_connect(desktop.Display().c_str(), nullptr);
        for (std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE})
            xcb_test_fake_input(c, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
        return WaitForKey();
    }
    // Presses keys (xdotool's names, or X key codes) and waits for the watch to
    // see a key that is not a modifier.
    bool Press(const std::string& keys) {
        seen.clear();
        desktop.Xdo("key " + keys);
        return WaitForKey();
    }
    bool WaitForKey() {
        for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!seen.empty()) {
                Pump(100ms); // the dialog's own key event
                return true;
            }
        }
        return false;
    }

    Desktop desktop{false};
    int argc = 1;
    char name[16] = "e2e-tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<KeyboardHook> hook;
    struct Seen {
        int vk, bits;
    };
    std::vector<Seen> seen;
};

TEST_F(KeyboardLayoutTest, TheDialogRecordsWhatTheWatchMatchesOnEveryLayout) {
    CSettingDlg dlg;
    dlg.show();
    dlg.activateWindow();
    QLineEdit* boss = dlg.m_edits[0];
    boss->setFocus();
    Pump(500ms);
    desktop.Xdo("windowfocus --sync " + std::to_string(dlg.winId()));
    Pump(200ms);

    constexpr const char* kAC10 = "47"; // US ";", AZERTY "m", German "ö"
    constexpr const char* kLSGT = "94"; // the "<>" key of 102-key keyboards
    const struct {
        const char* layout;
        std::string keys;
        int vk, bits;
        const char* text; // what the boss box shows
    } cases[] = {
        {"us", "shift+1", 49, kModShift, "Shift  +  1"},
        {"us", "ctrl+q", 81, kModCtrl, "Ctrl  +  Q"},
        {"us", "F10", 121, 0, "F10"},
        {"us", kAC10, 186, 0, ";"},
        {"us", kLSGT, 226, 0, ""},                        // not a key the boxes take
        {"fr", "shift+10", 49, kModShift, "Shift  +  1"}, // the "&1" key
        {"fr", "ctrl+q", 81, kModCtrl, "Ctrl  +  Q"},
        {"fr", "F10", 121, 0, "F10"},
        {"fr", kAC10, 77, 0, "M"},
        {"fr", kLSGT, 226, 0, ""},
        {"de", "shift+1", 49, kModShift, "Shift  +  1"},
        {"de", "ctrl+q", 81, kModCtrl, "Ctrl  +  Q"},
        {"de", "F10", 121, 0, "F10"},
        {"de", kAC10, 192, 0, "`"}, // "ö" is VK_OEM_3, named as on a US keyboard
        {"de", kLSGT, 226, 0, ""},  // not the comma's 188
        {"de", "51", 191, 0, "/"},  // "#'" is VK_OEM_2
    };
    std::string layout;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.keys);
        if (layout != c.layout) Layout(layout = c.layout);
        boss->clear();
        dlg.m_nCodes[0] = -1;
        ASSERT_TRUE(Press(c.keys)) << "the watch saw no key";
        EXPECT_EQ(seen.back().vk, c.vk);
        EXPECT_EQ(seen.back().bits, c.bits);
        EXPECT_EQ(boss->text().toStdString(), c.text);
        if (*c.text) {
            EXPECT_EQ(dlg.m_nCodes[0], c.vk);
            EXPECT_TRUE(MatchesHotKey(HotKey{c.bits, dlg.m_nCodes[0]}, seen.back().vk, seen.back().bits));
        }
    }
}

TEST_F(KeyboardLayoutTest, ALayoutSwitchedWhileWatchingIsFollowedAtOnce) {
    constexpr const char* kAD01 = "24"; // US "q", AZERTY "a"
    constexpr const char* kAC01 = "38"; // US "a", AZERTY "q"
    Layout("us");
    ASSERT_TRUE(Press(std::string("ctrl+") + kAD01));
    EXPECT_EQ(seen.back().vk, 81);
    Layout("fr");
    ASSERT_TRUE(Press(std::string("ctrl+") + kAD01));
    EXPECT_EQ(seen.back().vk, 65) << "the old layout's Ctrl+Q still acts";
    ASSERT_TRUE(Press(std::string("ctrl+") + kAC01));
    EXPECT_EQ(seen.back().vk, 81) << "the new layout's Ctrl+Q does not act";
    EXPECT_EQ(seen.back().bits, kModCtrl);

    // Two layouts in one keymap, switched as desktops do. The key 47: US ";",
    // German "ö".
    Layout("-layout us,de");
    ASSERT_TRUE(PressKeyCode(47));
    EXPECT_EQ(seen.back().vk, 186);
    LockGroup(1);
    ASSERT_TRUE(PressKeyCode(47));
    EXPECT_EQ(seen.back().vk, 192) << "the desktop's layout switch is not followed";
}

} // namespace
