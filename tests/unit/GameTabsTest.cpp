// The main window's tab model: logins and windows crossing, the three-tab limit,
// closes and dead tabs, without a window.
#include "mainwnd/GameTabs.h"

#include <gtest/gtest.h>

namespace {

using W = GameTabs::WindowId;

std::vector<std::string> Labels(const GameTabs& tabs) {
    std::vector<std::string> out;
    for (const auto& t : tabs.Tabs())
        out.push_back(t.label);
    return out;
}

TEST(GameTabs, LoginsFinishingInOneOrderAndWindowsComingInTheOther) {
    GameTabs tabs;
    tabs.AddPending(10);
    tabs.AddPending(20);
    EXPECT_TRUE(tabs.HandOver("电信1区-甲", 10));
    EXPECT_TRUE(tabs.HandOver("电信1区-乙", 20));
    EXPECT_EQ(tabs.LoginIndex(), 2);
    // The same account again, while handed over and once it is a tab: refused.
    EXPECT_FALSE(tabs.HandOver("电信1区-甲", 30));
    tabs.Arrive(200, 20);
    tabs.Arrive(100, 10);
    EXPECT_EQ(Labels(tabs), (std::vector<std::string>{"电信1区-乙", "电信1区-甲"}));
    EXPECT_EQ(tabs.Tabs()[0].pid, 20);
    EXPECT_TRUE(tabs.Pending().empty());
    EXPECT_EQ(tabs.HandedOverCount(), 0u);
    EXPECT_EQ(tabs.Current(), 1);
    EXPECT_EQ(tabs.CurrentWindow(), W{100});
    EXPECT_FALSE(tabs.HandOver("电信1区-乙", 40));

    // A process not known (0): the oldest login handed over, the newest process.
    tabs.AddPending(50);
    tabs.AddPending(60);
    EXPECT_TRUE(tabs.HandOver("网通1区-丙", 60));
    tabs.Arrive(300, 0);
    EXPECT_EQ(tabs.LabelOf(2), "网通1区-丙");
    EXPECT_EQ(tabs.Pending(), std::vector<GameTabs::Pid>{50});
    // A window without a login: a tab without a label.
    GameTabs bare;
    bare.Arrive(7, 99);
    EXPECT_EQ(bare.LabelOf(0), "");
}

TEST(GameTabs, ThreeTabsCountLoginsStillUnderWay) {
    GameTabs tabs;
    tabs.AddPending(10);
    tabs.Arrive(100, 10);
    tabs.AddPending(20);
    EXPECT_TRUE(tabs.CanAddTab());
    tabs.AddPending(30);
    EXPECT_FALSE(tabs.CanAddTab()) << "one tab and two logins under way are three";
    // The login of 30 is handed over, then its process ends before its window:
    // the account may log in again, and there is room again.
    EXPECT_TRUE(tabs.HandOver("电信1区-乙", 30));
    EXPECT_EQ(tabs.ForgetPending(30), 30);
    EXPECT_TRUE(tabs.CanAddTab());
    EXPECT_TRUE(tabs.HandOver("电信1区-乙", 20));
    // Forgetting "the newest" takes 20; nothing pending is forgotten as 0.
    EXPECT_EQ(tabs.ForgetPending(0), 20);
    EXPECT_EQ(tabs.ForgetPending(0), 0);
    EXPECT_EQ(tabs.HandedOverCount(), 0u);
    tabs.AddPending(40);
    tabs.HandOver("电信1区-丁", 40);
    tabs.ClearPending();
    EXPECT_TRUE(tabs.Pending().empty());
    EXPECT_EQ(tabs.HandedOverCount(), 0u);
}

TEST(GameTabs, OnlyAnotherProcessesNewWindowIsAdmitted) {
    GameTabs tabs;
    tabs.Arrive(100, 1);
    tabs.SetHall(500);
    const W self = 900;
    EXPECT_TRUE(tabs.Admissible(101, self));
    for (W w : {W{0}, self, W{100}, W{500}})
        EXPECT_FALSE(tabs.Admissible(w, self)) << w;
}

TEST(GameTabs, RemovingATabMovesTheSelectionOnlyWhenItMust) {
    struct Case {
        const char* what;
        int current, removed;
        bool closedByUser;
        int currentAfter;
        std::optional<W> shown;
    };
    // Tabs 100, 200, 300.
    const Case cases[] = {
        {"closing the selected middle tab selects its successor", 1, 1, true, 1, W{300}},
        {"closing the selected last tab selects the one before", 2, 2, true, 1, W{200}},
        {"closing another tab selects the one in its place", 2, 0, true, 0, W{200}},
        {"a tab dying before the selected one keeps the game in view", 2, 0, false, 1, std::nullopt},
        {"a tab dying after the selected one changes nothing", 0, 2, false, 0, std::nullopt},
        {"the selected tab dying shows its successor", 0, 0, false, 0, W{200}},
    };
    for (const Case& c : cases) {
        GameTabs tabs;
        for (W w : {W{100}, W{200}, W{300}})
            tabs.Arrive(w, static_cast<GameTabs::Pid>(w));
        tabs.Select(c.current);
        const auto r = tabs.Remove(c.removed, c.closedByUser);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->wnd, W{100} * (c.removed + 1)) << c.what;
        EXPECT_EQ(tabs.Current(), c.currentAfter) << c.what;
        EXPECT_EQ(r->show, c.shown) << c.what;
    }
    GameTabs one;
    one.Arrive(100, 1);
    EXPECT_FALSE(one.Remove(1, true));
    EXPECT_EQ(one.Remove(0, true)->show, std::nullopt);
    EXPECT_TRUE(one.Empty());
}

TEST(GameTabs, ACloseQuestionFollowsItsTabWhenAnotherGoesMeanwhile) {
    GameTabs tabs;
    for (W w : {W{100}, W{200}, W{300}})
        tabs.Arrive(w, static_cast<GameTabs::Pid>(w));
    const W asked = tabs.Tabs()[2].wnd; // the question names the third tab
    tabs.Remove(0, false);              // the first one dies while it is open
    EXPECT_EQ(tabs.IndexOf(asked), 1);
    tabs.Remove(tabs.IndexOf(asked), true);
    EXPECT_EQ(tabs.IndexOf(asked), -1);
    EXPECT_EQ(tabs.CurrentWindow(), W{200});
}

TEST(GameTabs, TheSwitchKeyGoesRoundUnlessTheHallIsShown) {
    GameTabs tabs;
    EXPECT_EQ(tabs.Next(false), std::nullopt);
    for (W w : {W{100}, W{200}, W{300}})
        tabs.Arrive(w, static_cast<GameTabs::Pid>(w));
    EXPECT_EQ(tabs.Next(false), W{100});
    EXPECT_EQ(tabs.Next(false), W{200});
    EXPECT_EQ(tabs.Next(true), W{200});
}

} // namespace
