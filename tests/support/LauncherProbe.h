#pragma once
// What a user of a running launcher sees, read from the X server and the process
// table: the main window, its game tabs (the windows of other processes inside
// it), which tab shows, message boxes, the game-tab processes.
#include "support/Desktop.h"

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <signal.h>
#include <sstream>
#include <string>
#include <vector>

class LauncherProbe {
public:
    explicit LauncherProbe(const Desktop& desktop) : m_desktop(desktop) {}

    // The command lines of this machine's launcher processes of one home: pid and
    // arguments (argv[1..]).
    struct Proc {
        pid_t pid = 0;
        std::vector<std::string> args;
    };
    std::vector<Proc> Launchers(const std::string& program) const {
        std::vector<Proc> out;
        DIR* d = ::opendir("/proc");
        if (!d) return out;
        while (dirent* e = ::readdir(d)) {
            const pid_t pid = std::atoi(e->d_name);
            if (pid <= 0) continue;
            std::ifstream in("/proc/" + std::string(e->d_name) + "/cmdline", std::ios::binary);
            std::vector<std::string> argv;
            for (std::string a; std::getline(in, a, '\0');)
                argv.push_back(a);
            if (argv.empty() || argv[0] != program) continue;
            // A zombie keeps no command line; a process that is ending is left out too.
            std::ifstream st("/proc/" + std::string(e->d_name) + "/stat");
            std::string stat;
            std::getline(st, stat);
            auto close = stat.rfind(')');
            if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') continue;
            out.push_back({pid, std::vector<std::string>(argv.begin() + 1, argv.end())});
        }
        ::closedir(d);
        return out;
    }
    std::vector<Proc> TabProcesses(const std::string& program) const {
        std::vector<Proc> out;
        for (auto& p : Launchers(program))
            if (!p.args.empty() && p.args[0] == "/newgm") out.push_back(p);
        return out;
    }
    // The main window's id as its tab processes name it ("/newgm /<id> /<tabs>").
    std::string MainWindow(const std::string& program) const {
        for (auto& p : TabProcesses(program))
            if (p.args.size() >= 2 && p.args[1].size() > 1) return p.args[1].substr(1);
        return {};
    }

    // The windows titled "6182Orvane" that are children of the main window: the
    // game tabs (and a game-hall window), in the server's stacking order.
    std::vector<std::string> GameWindows(const std::string& main) const {
        std::vector<std::string> out;
        if (main.empty()) return out;
        std::istringstream in(X("xwininfo -children -id " + main));
        const std::regex child(R"(^\s+(0x[0-9a-f]+) "6182Orvane")");
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, child))
                out.push_back(std::to_string(std::stoul(m[1], nullptr, 16)));
        }
        return out;
    }
    std::vector<std::string> ViewableGameWindows(const std::string& main) const {
        std::vector<std::string> out;
        for (auto& w : GameWindows(main))
            if (Viewable(w)) out.push_back(w);
        return out;
    }
    bool Viewable(const std::string& id) const {
        return X("xwininfo -id " + id).find("Map State: IsViewable") != std::string::npos;
    }
    struct Geometry {
        int x = -1, y = -1, w = 0, h = 0;
    };
    // Position relative to the parent window and size.
    Geometry RelativeGeometry(const std::string& id) const {
        Geometry g;
        std::string info = X("xwininfo -id " + id);
        auto read = [&](const char* key) {
            auto at = info.find(key);
            return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(key));
        };
        g.x = read("Relative upper-left X:");
        g.y = read("Relative upper-left Y:");
        g.w = read("Width:");
        g.h = read("Height:");
        return g;
    }
    Geometry AbsoluteGeometry(const std::string& id) const {
        Geometry g;
        std::string info = X("xwininfo -id " + id);
        auto read = [&](const char* key) {
            auto at = info.find(key);
            return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(key));
        };
        g.x = read("Absolute upper-left X:");
        g.y = read("Absolute upper-left Y:");
        g.w = read("Width:");
        g.h = read("Height:");
        return g;
    }

    // A visible top-level "6182Orvane" window of a message box's size (not the
    // main window, not the login background), or "".
    std::string MessageBox() const {
        for (auto& id : m_desktop.Windows("^6182Orvane$")) {
            auto g = AbsoluteGeometry(id);
            if (g.w > 100 && g.w < 700 && g.h > 80 && g.h < 300) return id;
        }
        return {};
    }
    std::string WaitForMessageBox(std::chrono::milliseconds timeout) const {
        std::string box;
        WaitFor([&] { return !(box = MessageBox()).empty(); }, timeout);
        if (!box.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return box;
    }
    // Answers a yes/no box: "是" left of the centre, "否" right of it.
    void Answer(const std::string& box, bool yes) const {
        auto g = AbsoluteGeometry(box);
        const int x = g.x + g.w / 2 + (yes ? -(10 + 28) : (10 + 28));
        Click(x, g.y + g.h - 30 - 11);
    }
    void AnswerOk(const std::string& box) const {
        auto g = AbsoluteGeometry(box);
        Click(g.x + g.w / 2, g.y + g.h - 30 - 11);
    }
    void Click(int x, int y, int button = 1) const {
        m_desktop.Xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click " +
                      std::to_string(button));
    }

    static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return done();
    }

    // Ends the launcher of `program` once its main window is up, as a first login
    // given up does: its first game-tab process ends before any game window came.
    bool EndAtMainWindow(const std::string& program, std::chrono::milliseconds timeout) const {
        if (!WaitFor([&] { return !TabProcesses(program).empty(); }, timeout)) return false;
        // Ended on request, as a login given up ends it: not a page process that failed.
        for (auto& p : TabProcesses(program))
            ::kill(p.pid, SIGTERM);
        return true;
    }
    // Kills every process of `program` (launchers a test leaves behind).
    void KillAll(const std::string& program) const {
        for (auto& p : Launchers(program))
            ::kill(p.pid, SIGKILL);
    }

    std::string X(const std::string& command) const {
        return Capture("DISPLAY=" + m_desktop.Display() + " " + command + " 2>/dev/null");
    }

private:
    const Desktop& m_desktop;
};
