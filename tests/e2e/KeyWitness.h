#pragma once
// Another program with the keyboard focus: xev in a small window, which notes the
// keys it gets, so a test can press keys "in another program" and see that they
// still arrived there.
#include "support/Desktop.h"

#include <chrono>
#include <string>
#include <thread>

class KeyWitness {
public:
    KeyWitness(const Desktop& desktop, const std::string& folder)
        : m_desktop(desktop), m_out(folder + "/xev.out"),
          m_xev({"xev", "-event", "keyboard", "-geometry", "240x160+20+20", "-name", "keywitness"},
                {{"DISPLAY", desktop.Display()}}, m_out) {}

    // Waits for the window and gives it the focus; false when it never came.
    bool Focus() {
        for (int i = 0; i < 100 && m_id.empty(); ++i) {
            m_id = m_desktop.Xdo("search --onlyvisible --name '^keywitness$'");
            m_id = m_id.substr(0, m_id.find('\n'));
            if (m_id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (m_id.empty()) return false;
        m_desktop.Xdo("windowactivate --sync " + m_id);
        m_desktop.Xdo("windowfocus --sync " + m_id);
        return HasFocus();
    }
    bool HasFocus() const { return !m_id.empty() && m_desktop.Xdo("getwindowfocus") == m_id + "\n"; }
    // Presses keys (xdotool's names: "F10", "ctrl+q") while the witness has the focus.
    void Press(const std::string& keys) const { m_desktop.Xdo("key --clearmodifiers " + keys); }
    // How many presses of the key named keysymName (as xev prints it: "F10", "q") arrived.
    int Received(const std::string& keysymName) const {
        const std::string text = TempHome::ReadFile(m_out);
        const std::string press = "KeyPress event", sym = ", " + keysymName + ")";
        int n = 0;
        for (auto at = text.find(press); at != std::string::npos; at = text.find(press, at + 1)) {
            const auto end = text.find("\n\n", at);
            if (text.substr(at, end - at).find(sym) != std::string::npos) ++n;
        }
        return n;
    }

private:
    const Desktop& m_desktop;
    std::string m_out;
    ChildProcess m_xev;
    std::string m_id;
};
