/*
 * Starts an Xvfb server with an optional openbox window manager, starts the local portal program,
 * and builds a temporary launcher home wired to both. Desktop learns its display number from Xvfb
 * through a pipe and answers xdotool queries on that display. Portal waits until the portal writes
 * its port to a file, then reads the portal's request log on demand. LauncherHome reads the
 * display and the port in its constructor, so the Desktop and the Portal must be up before it is
 * built. SetEnv only reaches processes started after the call.
 */
#pragma once
// An X server (Xvfb) with a window manager, and the local portal, for one test
// suite; plus a temporary home whose Portal.ini points at the portal.
#include "support/Process.h"
#include "support/TempHome.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#ifndef ORVANE_BUILD_DIR
#error "ORVANE_BUILD_DIR must name the build folder"
#endif

class Desktop {
public:
    // A bare X server when withWindowManager is false; screen is Xvfb's WxHxD.
    explicit Desktop(bool withWindowManager = true, const std::string& screen = "1280x800x24") {
        // If the pipe cannot be made, no Xvfb starts and Display() stays empty, which callers
        // check before using the desktop.
        int fds[2];
        if (::pipe(fds) != 0) return;
        // Xvfb gets the write end's number through -displayfd and writes its chosen display number
        // there once it is ready.
        std::string fd = std::to_string(fds[1]);
        m_xvfb = std::make_unique<ChildProcess>(
            std::vector<std::string>{"sh", "-c",
                                     "exec Xvfb -displayfd " + fd +
                                         " -screen 0 " + screen + " -nolisten tcp -ardelay 60000 2>/dev/null"});
        ::close(fds[1]);
        char buf[16] = {};
        // The parent closes its copy of the write end first, so if Xvfb exits without writing,
        // read returns 0 instead of blocking forever.
        ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
        ::close(fds[0]);
        // For example, "99\n" becomes ":99"; on a failed read the display stays empty and no
        // window manager is started.
        if (n > 0) m_display = ":" + std::to_string(std::atoi(buf));
        if (withWindowManager && !m_display.empty()) {
            m_wm = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox"},
                                                  std::map<std::string, std::string>{{"DISPLAY", m_display}});
            // This is a fixed pause for openbox to come up, with no check that it did.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    const std::string& Display() const { return m_display; }
    std::string Xdo(const std::string& args) const {
        // Errors are discarded, so a failed xdotool call yields an empty string.
        return Capture("DISPLAY=" + m_display + " xdotool " + args + " 2>/dev/null");
    }
    // Window ids whose name matches, as xdotool lists them.
    std::vector<std::string> Windows(const std::string& name) const {
        std::vector<std::string> ids;
        std::istringstream in(Xdo("search --onlyvisible --name '" + name + "'"));
        // Ids are separated by whitespace; empty output gives an empty list.
        for (std::string id; in >> id;)
            ids.push_back(id);
        return ids;
    }
    // Polls every 100 ms and returns false at the deadline without a last look.
    bool WaitForWindow(const std::string& name, std::chrono::milliseconds timeout) const {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (!Windows(name).empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    struct Geometry {
        int x = -1, y = -1, w = 0, h = 0;
    };
    // Where a window lies on the screen, as xdotool reads it.
    Geometry WindowGeometry(const std::string& id) const {
        // Keys that xdotool does not print keep the defaults -1, -1, 0, 0.
        Geometry g;
        std::istringstream in(Xdo("getwindowgeometry --shell " + id));
        for (std::string line; std::getline(in, line);) {
            auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            // Each line is KEY=value; for example, "WIDTH=640" sets w to 640.
            int v = std::atoi(line.c_str() + eq + 1);
            std::string k = line.substr(0, eq);
            if (k == "X") g.x = v;
            if (k == "Y") g.y = v;
            if (k == "WIDTH") g.w = v;
            if (k == "HEIGHT") g.h = v;
        }
        return g;
    }
    void Screenshot(const std::string& path) const {
        Capture("DISPLAY=" + m_display + " import -window root '" + path + "' 2>/dev/null");
    }

private:
    std::unique_ptr<ChildProcess> m_xvfb, m_wm;
    std::string m_display;
};

class Portal {
public:
    explicit Portal(const std::string& folder) : m_log(folder + "/portal-requests.log") {
        std::string portFile = folder + "/portal.port";
        m_process = std::make_unique<ChildProcess>(
            std::vector<std::string>{std::string(ORVANE_BUILD_DIR) + "/orvane-portal", "--port-file",
                                     portFile, "--log", m_log},
            std::map<std::string, std::string>{}, folder + "/portal.out");
        // Polls the port file up to 200 times, 20 ms apart, about 4 s in all. If it is never
        // written, the port stays 0, which callers treat as a failed start.
        for (int i = 0; i < 200 && m_port == 0; ++i) {
            std::ifstream in(portFile);
            in >> m_port;
            if (m_port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    int Port() const { return m_port; }
    // The result ends with "/" and always names the loopback address.
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    // The log is reread on each call, so it holds every request so far; blank lines are dropped.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::ifstream in(m_log);
        for (std::string l; std::getline(in, l);)
            if (!l.empty()) lines.push_back(l);
        return lines;
    }

private:
    std::string m_log;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

// A launcher's world: a temporary home, a Portal.ini naming the local portal and
// the environment a launcher process runs with.
class LauncherHome {
public:
    LauncherHome(const Desktop& desktop, const Portal& portal, const std::string& probeSite = "") {
        // Every host in the ini names the portal's port, so a portal that did not start leaves
        // port 0 here.
        m_ini = m_home.Root() + "/Portal.ini";
        std::string host = "127.0.0.1:" + std::to_string(portal.Port());
        std::ofstream(m_ini) << "[Portal]\nStatHost=" << host << "\nUserHost=" << host
                             << "\nExtLoginHost=" << host << "\nQQOAuthHost=" << host
                             << "\nHomePage=" << portal.Base()
                             << "\nProbeSite=" << (probeSite.empty() ? portal.Base() : probeSite)
                             << "\nAllowDomains=127.0.0.1,localhost,6182yx.com\n";
        // The user's browser: a stand-in that notes what it was asked to open.
        std::filesystem::create_directories(m_home.Root() + "/bin");
        // This script appends its arguments to the file "opened"; it is found ahead of the
        // system's xdg-open because its folder leads PATH in the environment.
        std::string opener = m_home.Root() + "/bin/xdg-open";
        std::ofstream(opener) << "#!/bin/sh\necho \"$@\" >> '" << m_home.Root() << "/opened'\n";
        // owner_all makes the script 0700, so only its owner can run it.
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        // The home and every XDG folder lie inside the temporary root, so launcher state never
        // touches the real user's files.
        m_env = {{"HOME", m_home.Root() + "/home"},
                 {"XDG_DATA_HOME", m_home.Root() + "/data"},
                 {"XDG_CONFIG_HOME", m_home.Root() + "/config"},
                 {"XDG_STATE_HOME", m_home.Root() + "/state"},
                 {"XDG_RUNTIME_DIR", m_home.Root() + "/run"},
                 {"TMPDIR", m_home.Root() + "/tmp"},
                 {"QUILLET3_CONFIG", m_ini},
                 {"DISPLAY", desktop.Display()},
                 {"QT_QPA_PLATFORM", "xcb"},
                 // No session bus: without an address libdbus forks dbus-launch
                 // from a thread, and a sanitized process can hang in that child.
                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_home.Root() + "/run/no-bus"},
                 {"PATH", m_home.Root() + "/bin:" +
                              std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")}};
        // The engine refuses root with its sandbox on; tests run as a normal user
        // keep it, as players do.
        if (geteuid() == 0) m_env["QTWEBENGINE_DISABLE_SANDBOX"] = "1";
        // The runtime folder is made owner-only (0700).
        std::filesystem::create_directories(m_home.Root() + "/run");
        std::filesystem::permissions(m_home.Root() + "/run", std::filesystem::perms::owner_all);
    }
    const TempHome& Home() const { return m_home; }
    const std::map<std::string, std::string>& Env() const { return m_env; }
    // For the processes started from now on.
    void SetEnv(const std::string& name, const std::string& value) { m_env[name] = value; }
    std::string InstallFolder() const { return m_home.InstallFolder(); }
    std::string StatisticPath() const { return InstallFolder() + "/Statistic.ini"; }
    // Returns one line per open request, in order, or "" if the browser stub was never called.
    std::string Opened() const { return TempHome::ReadFile(m_home.Root() + "/opened"); }
    // Copies the launcher into the install folder, as an installation would.
    std::string InstallCopy() const {
        std::filesystem::create_directories(InstallFolder());
        std::string dest = InstallFolder() + "/quillet3";
        // The copy replaces an earlier one, so repeated calls reinstall the build folder's
        // launcher.
        std::filesystem::copy_file(std::string(ORVANE_BUILD_DIR) + "/quillet3", dest,
                                   std::filesystem::copy_options::overwrite_existing);
        return dest;
    }
    std::unique_ptr<ChildProcess> Run(const std::string& program, const std::vector<std::string>& args,
                                      const std::map<std::string, std::string>& extraEnv = {}) const {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        // An extraEnv entry with the same name as an entry in the home's environment replaces it
        // for this run only.
        std::map<std::string, std::string> env = m_env;
        for (const auto& [k, v] : extraEnv)
            env[k] = v;
        // Every run of this home appends to the same launcher.out.
        return std::make_unique<ChildProcess>(argv, env, m_home.Root() + "/launcher.out");
    }

private:
    TempHome m_home;
    std::string m_ini;
    std::map<std::string, std::string> m_env;
};
