// The tab session against fake windows and processes: logins, game windows, the
// hall, ending processes and an open close question crossing in many orders.
#include "mainwnd/TabSession.h"

#include "mock/FakeGameWindows.h"
#include "mock/FakeTabProcesses.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using W = TabSession::WindowId;
using Pid = TabSession::Pid;

constexpr W kMainWindow = 900;
constexpr W kHall = 500;
const platform::DeviceRect kArea{4, 30, 800, 600};

// Process p (1, 2, ... in start order) and its game window.
Pid PidOf(int p) {
    return FakeTabProcesses::kFirstPid + p - 1;
}
W WindowOf(int p) {
    return 1000 + static_cast<W>(p);
}

struct Harness {
    FakeGameWindows* windows = new FakeGameWindows;
    FakeTabProcesses* processes = new FakeTabProcesses;
    bool shown = true;
    TabSession session{
        TabSession::Host{kMainWindow, "/opt/quillet3", [this] { return shown; }, [] { return kArea; }},
        std::unique_ptr<GameWindows>(windows), std::unique_ptr<TabProcessControl>(processes)};
    int quits = 0, failures = 0, tabChanges = 0;

    Harness() {
        // As the main window does: the launcher ends with its games.
        QObject::connect(&session, &TabSession::lastTabGone, [this] {
            ++quits;
            session.EndAll();
        });
        QObject::connect(&session, &TabSession::tabStartFailed, [this](const QString&) { ++failures; });
        QObject::connect(&session, &TabSession::tabsChanged, [this] { ++tabChanges; });
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (const auto& t : session.Tabs().Tabs())
            out.push_back(t.label);
        return out;
    }
};

enum class Ev {
    Launch,      // the login page's process
    Request,     // another tab asked for
    Login,       // process p hands its login over
    Window,      // process p announces its game window
    Hall,        // the game hall announces itself
    HallGone,    // the game hall's window is destroyed
    End,         // process p exits (its window goes with it)
    Crash,       // process p dies by SIGSEGV
    CancelLogin, // process p's login is cancelled (a close from the launcher)
    CloseWindow, // the main window's close button
    Ask,         // the user's close of tab p (an index) asks its question
    Yes,         // the question answered
    No,
    Tick, // the 400 ms timer
};
struct Step {
    Ev ev;
    int p = 0;
    const char* text = "";
};

// Login texts ("server-account"), plain so that a failure reads plainly.
const char* const kA = "s1-amber";
const char* const kB = "s1-birch";
const char* const kC = "s2-cedar";

// Plays the steps; what the session leaves, in one line: its tabs' labels and the
// selected one, the processes (by start number) still under way, those whose
// window was asked to close, those it killed, whether the launcher ended, and
// how many requests and logins were refused, start failures told and closes
// left to the user's question.
std::string Play(const std::vector<Step>& steps) {
    Harness h;
    int refused = 0, asked = 0;
    std::optional<W> question;
    for (const Step& s : steps) {
        switch (s.ev) {
        case Ev::Launch:
            h.session.LaunchTab();
            break;
        case Ev::Request:
            refused += !h.session.RequestTab();
            break;
        case Ev::Login:
            refused += !h.session.OnLogin(s.text, PidOf(s.p));
            break;
        case Ev::Window:
            h.windows->existing.insert(WindowOf(s.p));
            h.session.OnGameWindow(WindowOf(s.p), false, PidOf(s.p));
            break;
        case Ev::Hall:
            h.windows->existing.insert(kHall);
            h.windows->mapped.insert(kHall);
            h.session.OnGameWindow(kHall, true, 0);
            break;
        case Ev::HallGone:
            h.windows->existing.erase(kHall);
            break;
        case Ev::End:
        case Ev::Crash:
            h.windows->existing.erase(WindowOf(s.p));
            h.processes->End(PidOf(s.p), s.ev == Ev::Crash ? TabProcessEnd{true, SIGSEGV} : TabProcessEnd{});
            break;
        case Ev::CancelLogin:
            asked += !h.session.OnCloseRequest(true, PidOf(s.p));
            break;
        case Ev::CloseWindow:
            asked += !h.session.OnCloseRequest(false);
            break;
        case Ev::Ask:
            question = h.session.BeginClose(s.p);
            break;
        case Ev::Yes:
        case Ev::No:
            h.session.EndClose(*question, s.ev == Ev::Yes);
            break;
        case Ev::Tick:
            h.session.DropDeadTabs();
            break;
        }
    }
    const GameTabs& tabs = h.session.Tabs();
    std::string out = "tabs";
    for (const auto& t : tabs.Tabs()) {
        out += " " + (t.label.empty() ? std::string("?") : t.label);
        if (t.stage != GameTabs::Stage::Announced) out += "(closing)";
    }
    out += " | current " + std::to_string(tabs.Current());
    auto list = [&](const char* name, auto pids) {
        if (pids.empty()) return;
        out += std::string(" | ") + name;
        for (Pid pid : pids)
            out += " " + std::to_string(pid - FakeTabProcesses::kFirstPid + 1);
    };
    list("pending", tabs.Pending());
    std::vector<Pid> closed;
    for (W w : h.windows->Closed())
        closed.push_back(PidOf(static_cast<int>(w - 1000)));
    list("closed", closed);
    list("killed", h.processes->terminated);
    auto count = [&](const char* name, int n) {
        if (n) out += std::string(" | ") + name + " " + std::to_string(n);
    };
    count("quit", h.quits);
    count("refused", refused);
    count("failed", h.failures);
    count("asked", asked);
    return out;
}

TEST(TabSession, CrossingsEndInTheTabsSelectionAndProcessesTheyMust) {
    const std::vector<Step> oneTab = {{Ev::Launch}, {Ev::Login, 1, kA}, {Ev::Window, 1}};
    const std::vector<Step> threeTabs = {{Ev::Launch},  {Ev::Login, 1, kA}, {Ev::Window, 1},
                                         {Ev::Request}, {Ev::Login, 2, kB}, {Ev::Window, 2},
                                         {Ev::Request}, {Ev::Login, 3, kC}, {Ev::Window, 3}};
    auto then = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::string outcome;
    } cases[] = {
        {"two tabs, each login followed by its window",
         then(oneTab, {{Ev::Request}, {Ev::Login, 2, kB}, {Ev::Window, 2}}),
         "tabs s1-amber s1-birch | current 1"},
        {"logins finishing in one order, their windows coming in the other",
         then(oneTab, {{Ev::Request},
                       {Ev::Request},
                       {Ev::Login, 3, kC},
                       {Ev::Login, 2, kB},
                       {Ev::Window, 3},
                       {Ev::Window, 2}}),
         "tabs s1-amber s2-cedar s1-birch | current 2"},
        {"a window before its own login: the tab gets the login's label",
         then(oneTab, {{Ev::Request}, {Ev::Window, 2}, {Ev::Login, 2, kB}}),
         "tabs s1-amber s1-birch | current 1"},
        {"the same account again, while under way and once a tab",
         {{Ev::Launch},
          {Ev::Login, 1, kA},
          {Ev::Request},
          {Ev::Login, 2, kA},
          {Ev::Window, 1},
          {Ev::Request},
          {Ev::Login, 3, kA}},
         "tabs s1-amber | current 0 | pending 2 3 | refused 2"},
        {"three tabs counting logins under way; a login left makes room",
         then(oneTab, {{Ev::Request}, {Ev::Request}, {Ev::Request}, {Ev::End, 3}, {Ev::Request}}),
         "tabs s1-amber | current 0 | pending 2 4 | refused 1"},
        {"a tab process dying before its window is told and frees its account",
         then(oneTab, {{Ev::Request}, {Ev::Login, 2, kB}, {Ev::Crash, 2}, {Ev::Request}, {Ev::Login, 3, kB}}),
         "tabs s1-amber | current 0 | pending 3 | failed 1"},
        {"a login cancelled while a game plays forgets that login only",
         then(oneTab,
              {{Ev::Request}, {Ev::Login, 2, kB}, {Ev::CancelLogin, 2}, {Ev::Request}, {Ev::Login, 3, kB}}),
         "tabs s1-amber | current 0 | pending 3"},
        {"a tab ending while another login is under way: the login becomes the tab",
         then(oneTab, {{Ev::Request}, {Ev::Login, 2, kB}, {Ev::End, 1}, {Ev::Window, 2}}),
         "tabs s1-birch | current 0"},
        {"the question open: another tab ends, yes closes the tab asked about",
         then(threeTabs, {{Ev::Ask, 2}, {Ev::End, 1}, {Ev::Yes}}), "tabs s1-birch | current 0 | closed 3"},
        {"the question open: the tab asked about ends, yes closes nothing",
         then(threeTabs, {{Ev::Ask, 1}, {Ev::End, 2}, {Ev::Yes}}), "tabs s1-amber s2-cedar | current 1"},
        {"the question open", then(threeTabs, {{Ev::Ask, 0}}),
         "tabs s1-amber(closing) s1-birch s2-cedar | current 2"},
        {"no keeps the tab", then(threeTabs, {{Ev::Ask, 0}, {Ev::No}}),
         "tabs s1-amber s1-birch s2-cedar | current 2"},
        {"the login page's process leaving before any tab ends the launcher",
         {{Ev::Launch}, {Ev::End, 1}},
         "tabs | current 0 | quit 1"},
        {"the login page's process crashing before any tab: told, then the end",
         {{Ev::Launch}, {Ev::Crash, 1}},
         "tabs | current 0 | quit 1 | failed 1"},
        {"the close button without a tab ends the logins under way",
         {{Ev::Launch}, {Ev::Request}, {Ev::CloseWindow}},
         "tabs | current 0 | killed 1 2 | quit 1"},
        {"the close button with a tab asks", then(oneTab, {{Ev::CloseWindow}}),
         "tabs s1-amber | current 0 | asked 1"},
        {"a login cancel with no login under way asks", then(oneTab, {{Ev::CancelLogin, 1}}),
         "tabs s1-amber | current 0 | asked 1"},
        {"the hall keeps the launcher after the last tab",
         {{Ev::Launch}, {Ev::Hall}, {Ev::Login, 1, kA}, {Ev::Window, 1}, {Ev::End, 1}, {Ev::Tick}},
         "tabs | current 0"},
        {"the hall's end after the last tab ends the launcher",
         {{Ev::Launch},
          {Ev::Hall},
          {Ev::Login, 1, kA},
          {Ev::Window, 1},
          {Ev::End, 1},
          {Ev::HallGone},
          {Ev::Tick}},
         "tabs | current 0 | quit 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Play(c.steps), c.outcome) << c.what;
}

TEST(TabSession, TheSelectedGameShowsInTheGameAreaAndTakesTheKeyboardOnlyWhenTheWindowShows) {
    Harness h;
    h.session.LaunchTab();
    EXPECT_EQ(h.processes->started.at(0),
              (std::vector<std::string>{"/opt/quillet3", "/newgm", "/900", "/0"}));
    for (int p : {1, 2, 3}) {
        if (p > 1) {
            ASSERT_TRUE(h.session.RequestTab());
        }
        h.windows->existing.insert(WindowOf(p));
        h.session.OnGameWindow(WindowOf(p), false, PidOf(p));
        // Each game maps itself once its page is there.
        h.windows->mapped.insert(WindowOf(p));
        EXPECT_EQ(h.windows->placed.at(WindowOf(p)), kArea);
    }
    EXPECT_EQ(h.processes->started.at(2).back(), "/2");

    h.session.SelectTab(0);
    EXPECT_EQ(h.windows->mapped, std::set<W>{WindowOf(1)});
    EXPECT_EQ(h.windows->focused.back(), WindowOf(1));

    // Hidden or minimised: the switch key does nothing, a press shows without focus.
    h.shown = false;
    h.session.NextTab();
    EXPECT_EQ(h.session.Tabs().Current(), 0);
    const auto focusCount = h.windows->focused.size();
    h.session.SelectTab(2);
    EXPECT_EQ(h.windows->mapped, std::set<W>{WindowOf(3)});
    EXPECT_EQ(h.windows->focused.size(), focusCount);

    h.shown = true;
    h.session.NextTab();
    EXPECT_EQ(h.session.Tabs().Current(), 0) << "around the end";
    EXPECT_EQ(h.windows->mapped, std::set<W>{WindowOf(1)});

    // A refresh goes to the game shown, else to the visible hall, else nowhere.
    h.windows->existing.insert(kHall);
    h.session.OnGameWindow(kHall, true, 0);
    h.session.RefreshShownGame();
    ASSERT_EQ(h.windows->posted.size(), 1u);
    EXPECT_EQ(h.windows->posted.back().first, WindowOf(1));
    h.windows->mapped = {kHall};
    h.session.RefreshShownGame();
    EXPECT_EQ(h.windows->posted.back().first, kHall);
    // The switch key while the hall shows brings the selected game back over it.
    h.session.NextTab();
    EXPECT_EQ(h.session.Tabs().Current(), 0);
    EXPECT_EQ(h.windows->mapped, std::set<W>{WindowOf(1)});
    h.windows->mapped.clear();
    const auto posts = h.windows->posted.size();
    h.session.RefreshShownGame();
    EXPECT_EQ(h.windows->posted.size(), posts);
}

TEST(TabSession, OnlyAnotherProcesssExistingNewWindowBecomesATab) {
    Harness h;
    h.session.LaunchTab();
    h.windows->existing = {WindowOf(1), kMainWindow};
    h.session.OnGameWindow(WindowOf(1), false, PidOf(1));
    h.session.OnGameWindow(WindowOf(1), false, PidOf(1)); // again
    h.session.OnGameWindow(kMainWindow, false, 0);        // the main window itself
    h.session.OnGameWindow(WindowOf(7), false, PidOf(1)); // no such window
    h.session.OnGameWindow(0, false, PidOf(1));
    EXPECT_EQ(h.session.Tabs().Count(), 1);
    EXPECT_EQ(h.tabChanges, 1);
}

TEST(TabSession, AfterTheEndNothingIsDecidedAndEveryGameIsAskedToClose) {
    Harness h;
    h.session.LaunchTab();
    h.session.OnLogin(kA, PidOf(1));
    h.windows->existing.insert(WindowOf(1));
    h.session.OnGameWindow(WindowOf(1), false, PidOf(1));
    ASSERT_TRUE(h.session.RequestTab());
    h.session.EndAll();
    EXPECT_EQ(h.processes->terminated, std::vector<Pid>{PidOf(2)});
    EXPECT_EQ(h.windows->Closed(), std::set<W>{WindowOf(1)});
    EXPECT_EQ(h.windows->detached, std::set<W>{WindowOf(1)});
    EXPECT_GT(h.windows->flushes, 0);
    // The processes end as asked: no failure, no second end.
    h.processes->End(PidOf(2), {true, SIGKILL});
    h.processes->End(PidOf(1), {true, SIGSEGV});
    EXPECT_EQ(h.failures, 0);
    EXPECT_EQ(h.quits, 0);
}

TEST(TabSession, AProcessThatCannotStartIsNoTabUnderWay) {
    Harness h;
    h.processes->refuseStarts = true;
    EXPECT_FALSE(h.session.LaunchTab());
    EXPECT_TRUE(h.session.RequestTab()) << "the limit is not what refused it";
    EXPECT_TRUE(h.session.Tabs().Pending().empty());
}

} // namespace
