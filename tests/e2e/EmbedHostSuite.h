#pragma once
// Game-hall processes ("/gmhall /<id>") against a stand-in main window
// (embed-host) under Xvfb: a home whose portal is the test's own page server, the
// host started on request, and the messages it received.
#include "e2e/PageServer.h"
#include "support/DesktopSuite.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

class EmbedHostSuite : public DesktopSuite {
protected:
    static constexpr unsigned kGameWnd = 0x402;
    static inline const std::string kHost = std::string(ORVANE_BUILD_DIR) + "/embed-host";

    void SetUp() override {
        ASSERT_FALSE(desktop->Display().empty()) << "Xvfb did not start";
        home = std::make_unique<LauncherHome>(*desktop, *portal);
        // The game hall and the reachability test on the test's own server.
        std::ofstream(home->Home().Root() + "/Portal.ini")
            << "[Portal]\nStatHost=" << pages.Host() << "\nProbeSite=http://" << pages.Host() << "/\n";
        hostLog = home->Home().Root() + "/host.log";
    }

    // Starts the stand-in main window; its X window id ("" when it did not start).
    std::string StartHost() {
        using namespace std::chrono_literals;
        host = std::make_unique<ChildProcess>(std::vector<std::string>{kHost, hostLog}, home->Env(),
                                              home->Home().Root() + "/host.out");
        for (int i = 0; i < 200; ++i) {
            std::string id = TempHome::ReadFile(hostLog + ".id");
            if (!id.empty()) return id;
            std::this_thread::sleep_for(20ms);
        }
        return {};
    }
    struct Msg {
        unsigned long long id = 0, wParam = 0;
        long long lParam = 0;
    };
    std::vector<Msg> HostMessages() const {
        std::vector<Msg> out;
        std::istringstream in(TempHome::ReadFile(hostLog));
        for (std::string line; std::getline(in, line);) {
            Msg m;
            std::istringstream(line) >> m.id >> m.wParam >> m.lParam;
            out.push_back(m);
        }
        return out;
    }
    // The game window that announced itself to the host, once it did.
    std::optional<Msg> WaitForAnnouncement(std::chrono::milliseconds timeout) const {
        using namespace std::chrono_literals;
        for (auto until = std::chrono::steady_clock::now() + timeout;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms))
            for (const Msg& m : HostMessages())
                if (m.id == kGameWnd) return m;
        return std::nullopt;
    }

    PageServer pages;
    std::unique_ptr<LauncherHome> home;
    std::string hostLog;
    std::unique_ptr<ChildProcess> host, game;
};
