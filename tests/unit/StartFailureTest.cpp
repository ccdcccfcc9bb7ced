// What the main window says when a tab process could not show its page, and how
// often it starts a new launcher.
#include "mainwnd/LauncherStartGate.h"
#include "mainwnd/TabStartFailure.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;

TEST(TabStartFailure, ANormalEndSaysNothingAFailedOneSaysWhy) {
    struct Case {
        TabProcessEnd end;
        bool root;
        const char* reason; // nullptr: no message
    };
    const std::vector<Case> cases = {
        {{false, 0}, false, nullptr},        {{false, 0}, true, nullptr}, // a login left, even as root
        {{true, SIGTERM}, false, nullptr},                                // asked to end
        {{true, SIGHUP}, true, nullptr},     {{true, SIGKILL}, false, "内存不足"},
        {{true, SIGSEGV}, false, "信号 11"}, {{true, SIGABRT}, false, "信号 6"},
        {{false, 133}, false, "退出码 133"}, {{true, SIGTRAP}, true, "root 身份"},
    };
    for (const Case& c : cases) {
        const auto text = TabStartFailureText(c.end, c.root);
        if (!c.reason) {
            EXPECT_FALSE(text) << c.end.code;
            continue;
        }
        ASSERT_TRUE(text) << c.end.code;
        EXPECT_TRUE(text->contains(QStringLiteral("无法启动网页组件"))) << text->toStdString();
        EXPECT_TRUE(text->contains(QString::fromUtf8(c.reason))) << text->toStdString();
    }
}

TEST(LauncherStartGate, OneAtATimeAndOneASecond) {
    LauncherStartGate gate;
    EXPECT_TRUE(gate.Allow(10s, false));
    gate.Started(10s);
    // Within the second: never, whether it has its window or not.
    EXPECT_FALSE(gate.Allow(10s + 999ms, false));
    // Later: only once the first has its window (or ended), or took too long.
    EXPECT_FALSE(gate.Allow(12s, true));
    EXPECT_TRUE(gate.Allow(12s, false));
    EXPECT_TRUE(gate.Allow(10s + LauncherStartGate::kStartLimit, true));
}

} // namespace
