// The game window of a game-hall process ("/gmhall /<id>") against a stand-in
// main window (embed-host) under Xvfb with openbox: real processes, real windows.
#include "core/HotKey.h"
#include "e2e/EmbedHostSuite.h"
#include "ipc/Messages.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace {

using namespace std::chrono_literals;
constexpr unsigned kLoadHotKeys = 0x407, kKeyDown = 0x100, kSysCommand = 0x112,
                   kScClose = 0xF060;

// A page larger than the game area, with a picture to look at; keys that reach
// it are reported to the server.
const std::string kHallPage =
    R"PAGE(<!DOCTYPE html><html><head><meta charset="utf-8"><title>游戏大厅 1/2</title></head>
<body style="margin:0;background:#203050">
<canvas id="c" width="1600" height="1200"></canvas>
<script>
const g = document.getElementById('c').getContext('2d');
for (let y = 0; y < 12; ++y) for (let x = 0; x < 16; ++x) {
  g.fillStyle = 'hsl(' + ((x * 23 + y * 31) % 360) + ',70%,' + ((x + y) % 2 ? 45 : 60) + '%)';
  g.fillRect(x * 100, y * 100, 100, 100);
}
g.fillStyle = '#fff'; g.font = 'bold 56px sans-serif'; g.fillText('GAME HALL', 330, 300);
document.addEventListener('keydown', e => { new Image().src = '/key?code=' + e.keyCode + '&t=' + Date.now(); });
</script></body></html>)PAGE";

// A page that will not let go: it asks before unloading, and a click leaves a
// confirmation box open.
const std::string kClingingPage = R"PAGE(<!DOCTYPE html><html><head><title>stay</title></head>
<body style="margin:0;height:100vh;background:#804020" onclick="confirm('Leave the game?')">
<script>
window.addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = 'stay'; return 'stay'; });
</script></body></html>)PAGE";

// A page that asks before it is left (once it has been clicked).
const std::string kAskingPage = R"PAGE(<!DOCTYPE html><html><head><title>ask</title></head>
<body style="margin:0;height:100vh;background:#305080">
<script>
window.addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = 'stay'; return 'stay'; });
</script></body></html>)PAGE";

class GameWindowTest : public EmbedHostSuite {
protected:
    // What xwininfo tells of a window: "Relative upper-left X", "Width", "Map State"...
    std::map<std::string, std::string> WindowInfo(const std::string& id) const {
        std::map<std::string, std::string> info;
        const std::string x = "DISPLAY=" + desktop->Display() + " xwininfo ";
        std::istringstream in(
            Capture(x + "-id " + id + " 2>/dev/null; " + x + "-children -id " + id + " 2>/dev/null"));
        for (std::string line; std::getline(in, line);) {
            auto colon = line.find(": ");
            if (colon == std::string::npos) continue;
            std::string key = line.substr(0, colon);
            key.erase(0, key.find_first_not_of(' '));
            std::string value = line.substr(colon + 2);
            value.erase(0, value.find_first_not_of(' '));
            info[key] = value;
        }
        return info;
    }
    static unsigned long long Hex(const std::string& s) {
        return std::stoull(s.substr(0, s.find(' ')), nullptr, 0);
    }
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) const {
        for (auto until = std::chrono::steady_clock::now() + timeout;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms))
            if (done()) return true;
        return done();
    }
    // Starts "/gmhall /<host>" and waits until its window fills the host's game area.
    void StartGameHall(const std::string& hostId) {
        // From the install folder: its "Statistic.ini", with the hot keys, is the test's own.
        game = home->Run(home->InstallCopy(), {"/gmhall", "/" + hostId});
        auto announced = WaitForAnnouncement(20s);
        ASSERT_TRUE(announced) << "no UM_GAMEWND reached the host";
        frame = std::to_string(announced->wParam);
        EXPECT_EQ(announced->lParam, 1) << "a game-hall window announces itself with lParam 1";
        ASSERT_TRUE(WaitFor([&] { return WindowInfo(frame)["Width"] == "992"; }, 20s))
            << "the game window did not fill the game area";
    }
    void ClickIntoGame() {
        auto info = WindowInfo(frame);
        int x = std::stoi(info["Absolute upper-left X"]) + 500,
            y = std::stoi(info["Absolute upper-left Y"]) + 400;
        desktop->Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        std::this_thread::sleep_for(300ms);
    }
    std::string Send(unsigned id, unsigned long long wParam, long long lParam) const {
        // The endpoints of the windows on the test's display.
        return Capture("XDG_RUNTIME_DIR='" + home->Env().at("XDG_RUNTIME_DIR") + "' DISPLAY='" +
                       home->Env().at("DISPLAY") + "' QT_QPA_PLATFORM=offscreen " + kHost + " --send " +
                       frame + " " + std::to_string(id) + " " + std::to_string(wParam) + " " +
                       std::to_string(lParam) + " 2>/dev/null");
    }

    std::string frame;
};

TEST_F(GameWindowTest, HallWindowLivesInTheMainWindowAndEndsWithIt) {
    pages.Serve("/webgame.htm", kHallPage);
    const std::string hostId = StartHost();
    ASSERT_FALSE(hostId.empty()) << "embed-host did not start";
    ASSERT_NO_FATAL_FAILURE(StartGameHall(hostId));

    auto info = WindowInfo(frame);
    EXPECT_EQ(Hex(info["Parent window id"]), std::stoull(hostId)) << "not a child of the main window";
    EXPECT_EQ(info["Relative upper-left X"], "4");
    EXPECT_EQ(info["Relative upper-left Y"], "30");
    EXPECT_EQ(info["Height"], "666");
    EXPECT_EQ(info["Map State"], "IsViewable");
    EXPECT_EQ(pages.Count("GET /webgame.htm"), 1);

    // The main window hides the tab and later shows it again over X, at a new
    // size; a refresh meanwhile leaves it hidden.
    desktop->Xdo("windowunmap --sync " + frame);
    EXPECT_EQ(Send(kKeyDown, 116, 6182), "0\n");
    ASSERT_TRUE(WaitFor([&] { return pages.Count("GET /webgame.htm") == 2; }, 5s)) << "no refresh";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(WindowInfo(frame)["Map State"], "IsUnMapped") << "a refresh showed a hidden tab";
    desktop->Xdo("windowsize --sync " + frame + " 900 600");
    desktop->Xdo("windowmap --sync " + frame);
    EXPECT_EQ(WindowInfo(frame)["Map State"], "IsViewable");
    std::this_thread::sleep_for(700ms);
    desktop->Screenshot(std::string(ORVANE_BUILD_DIR) + "/e2e-game-hall.png");

    // The main window's process dies: the game process follows within a poll.
    ::kill(host->Pid(), SIGKILL);
    const auto killed = std::chrono::steady_clock::now();
    EXPECT_TRUE(host->Wait(2s));
    EXPECT_EQ(game->Wait(3s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - killed, 1200ms);
}

TEST_F(GameWindowTest, KeysInTheGame) {
    pages.Serve("/webgame.htm", kHallPage);
    const std::string hostId = StartHost();
    ASSERT_FALSE(hostId.empty());
    ASSERT_NO_FATAL_FAILURE(StartGameHall(hostId));
    ClickIntoGame();
    // With the game focused, keys reach it wherever the pointer is.
    desktop->Xdo("mousemove 5 5");
    desktop->Xdo("key a");
    ASSERT_TRUE(WaitFor([&] { return pages.Count("GET /key?code=65") == 1; }, 5s))
        << "keys do not reach the page";

    // The window-switch key goes to the main window with the modifiers of the
    // moment, not to the page.
    desktop->Xdo("key ctrl+Tab");
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const Msg& m : HostMessages())
                if (m.id == kKeyDown) return true;
            return false;
        },
        5s))
        << "the window-switch key was not forwarded";
    int forwarded = 0;
    for (const Msg& m : HostMessages())
        if (m.id == kKeyDown) {
            ++forwarded;
            EXPECT_EQ(m.wParam, 9u);
            const ipc::Message wire{static_cast<std::uint32_t>(m.id), m.wParam, m.lParam, {}};
            EXPECT_EQ(ipc::ForwardedKey::From(wire)->modifiers, 2);
        }
    EXPECT_EQ(forwarded, 1);

    // F5 reloads the page and never reaches it.
    desktop->Xdo("key F5");
    EXPECT_TRUE(WaitFor([&] { return pages.Count("GET /webgame.htm") == 2; }, 5s)) << "F5 did not refresh";
    ClickIntoGame();
    desktop->Xdo("key b");
    ASSERT_TRUE(WaitFor([&] { return pages.Count("GET /key?code=66") == 1; }, 5s));
    EXPECT_EQ(pages.Count("GET /key?code=9&"), 0) << "the page got the window-switch key";
    EXPECT_EQ(pages.Count("GET /key?code=116&"), 0) << "the page got F5";

    // With F5 as the boss key (reloaded on the main window's word), F5 does nothing;
    // the refresh command still refreshes.
    TempHome::WriteFile(home->StatisticPath(), "[Orvn]\r\nShortKey=0,116\r\n");
    EXPECT_EQ(Send(kLoadHotKeys, 0, 0), "0\n");
    desktop->Xdo("key F5");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(pages.Count("GET /webgame.htm"), 2) << "F5 refreshed though it is the boss key";
    EXPECT_EQ(Send(kKeyDown, 116, 6182), "0\n");
    EXPECT_TRUE(WaitFor([&] { return pages.Count("GET /webgame.htm") == 3; }, 5s)) << "no refresh command";
    ClickIntoGame();

    // Ctrl+D: the favourite dialog over the main window, saving under the title.
    desktop->Xdo("key ctrl+d");
    ASSERT_TRUE(desktop->WaitForWindow("添加收藏", 5s)) << "no favourite dialog";
    const std::string dialog = desktop->Windows("添加收藏").front();
    std::ostringstream hostHex;
    hostHex << "0x" << std::hex << std::stoull(hostId);
    EXPECT_NE(Capture("DISPLAY=" + desktop->Display() + " xprop -id " + dialog + " WM_TRANSIENT_FOR")
                  .find(hostHex.str()),
              std::string::npos)
        << "the dialog does not belong to the main window";
    desktop->Screenshot(std::string(ORVANE_BUILD_DIR) + "/e2e-favorite.png");
    desktop->Xdo("windowactivate --sync " + dialog + " key Return");
    const std::string fav = home->Env().at("HOME") + "/Favorites/游戏大厅 1_2.url";
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(fav); }, 5s)) << "no favourite written";
    const std::string url = "http://" + pages.Host() + "/webgame.htm";
    EXPECT_EQ(TempHome::ReadFile(fav), "[DEFAULT]\r\nBASEURL=" + url +
                                           "\r\n[{000214A0-0000-0000-C000-000000000046}]\r\n=19,2\r\n"
                                           "[InternetShortcut]\r\nURL=" +
                                           url + "\r\nIDList=\r\n");
}

TEST_F(GameWindowTest, ClosingTheTabEndsAtOnceWhateverThePageAsks) {
    pages.Serve("/webgame.htm", kClingingPage);
    const std::string hostId = StartHost();
    ASSERT_FALSE(hostId.empty());
    ASSERT_NO_FATAL_FAILURE(StartGameHall(hostId));
    // The page may now ask before unloading; its box stays open. (The first click
    // may come before the page takes clicks.)
    ASSERT_TRUE(WaitFor(
        [&] {
            ClickIntoGame();
            return desktop->WaitForWindow("来自网页的消息", 1s);
        },
        10s))
        << "the page's box did not open";

    const auto asked = std::chrono::steady_clock::now();
    Send(kSysCommand, kScClose, 0);
    EXPECT_EQ(game->Wait(3s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1500ms);
    EXPECT_TRUE(host->Running()) << "closing a tab closes only the tab";
}

TEST_F(GameWindowTest, TheQuestionBeforeLeavingIsTheLaunchersOwnBox) {
    pages.Serve("/webgame.htm", kAskingPage);
    const std::string hostId = StartHost();
    ASSERT_FALSE(hostId.empty());
    ASSERT_NO_FATAL_FAILURE(StartGameHall(hostId));
    // The refresh command asks the page, which asks the player.
    auto ask = [&] {
        WaitFor(
            [&] {
                if (desktop->Windows("^来自网页的消息$").empty()) {
                    ClickIntoGame();
                    Send(kKeyDown, 116, 6182);
                }
                return desktop->WaitForWindow("^来自网页的消息$", 3s);
            },
            20s);
        std::this_thread::sleep_for(300ms);
        const auto boxes = desktop->Windows("^来自网页的消息$");
        return boxes.empty() ? std::string() : boxes.front();
    };
    std::string box = ask();
    ASSERT_FALSE(box.empty()) << "no question before leaving";
    // The skinned box with its two Chinese lines, two buttons wide (the engine's
    // English question fills a far wider box).
    auto g = desktop->WindowGeometry(box);
    EXPECT_EQ(g.w, 174);
    std::filesystem::create_directories(std::string(ORVANE_BUILD_DIR) + "/e2e-shots");
    desktop->Screenshot(std::string(ORVANE_BUILD_DIR) + "/e2e-shots/leave-question.png");
    // "取消" keeps the page; "确定" lets it go. (A refresh before the page had
    // been clicked left it without asking.)
    const int loads = pages.Count("GET /webgame.htm");
    desktop->Xdo("mousemove " + std::to_string(g.x + g.w / 2 + 10 + 28) + " " +
                 std::to_string(g.y + g.h - 30 - 11) + " click 1");
    ASSERT_TRUE(WaitFor([&] { return desktop->Windows("^来自网页的消息$").empty(); }, 5s));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(pages.Count("GET /webgame.htm"), loads) << "the page was left though the player said no";
    box = ask();
    ASSERT_FALSE(box.empty()) << "no question the second time";
    g = desktop->WindowGeometry(box);
    desktop->Xdo("mousemove " + std::to_string(g.x + g.w / 2 - 10 - 28) + " " +
                 std::to_string(g.y + g.h - 30 - 11) + " click 1");
    EXPECT_TRUE(WaitFor([&] { return pages.Count("GET /webgame.htm") == loads + 1; }, 10s))
        << "the page was not left";
    EXPECT_TRUE(host->Running());
}

} // namespace
