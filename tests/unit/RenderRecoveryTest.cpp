// What a window does when its page's render process ends, and what the login
// page says after failed loads.
#include "web/RenderRecovery.h"
#include "web/LoadFailure.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using A = RenderEndAction;

TEST(RenderRecovery, GameTabShowsTheNoticeAtOnceEveryTime) {
    RenderRecovery tab(false);
    EXPECT_EQ(tab.OnTerminated(1000ms), A::ShowNotice);
    EXPECT_FALSE(tab.OnLoadFinished(true));
    EXPECT_EQ(tab.OnTerminated(900000ms), A::ShowNotice);
}

TEST(RenderRecovery, AutomaticReloadHappensOnceThenTheNotice) {
    // The reloaded page ends again soon after it loaded.
    RenderRecovery page(true);
    EXPECT_EQ(page.OnTerminated(1000ms), A::Reload);
    EXPECT_FALSE(page.OnLoadFinished(true));
    EXPECT_EQ(page.OnTerminated(1000ms + RenderRecovery::kSettleTime - 1ms), A::ShowNotice);
    // Long after the last automatic reload, an end is reloaded again.
    page.OnUserReload();
    EXPECT_FALSE(page.OnLoadFinished(true));
    EXPECT_EQ(page.OnTerminated(1000ms + RenderRecovery::kSettleTime * 3), A::Reload);

    // The reload itself cannot load the page: the notice, once.
    RenderRecovery failing(true);
    EXPECT_EQ(failing.OnTerminated(5000ms), A::Reload);
    EXPECT_TRUE(failing.OnLoadFinished(false));
    EXPECT_FALSE(failing.OnLoadFinished(false));

    // It ends again before the reload finished loading.
    RenderRecovery again(true);
    EXPECT_EQ(again.OnTerminated(5000ms), A::Reload);
    EXPECT_EQ(again.OnTerminated(5000ms + RenderRecovery::kSettleTime * 2), A::ShowNotice);
}

TEST(LoginLoadFailure, NetworkCausesGiveTheNetworkMessageOthersNameTheFailure) {
    const QString network = QStringLiteral("当前网络不可用，请检查网络连接是否正常！");
    struct Case {
        LoadFailure failure;
        bool isNetwork;
        QString named; // a part of the message, for the others
    };
    const std::vector<Case> cases = {
        {{LoadFailureDomain::Connection, -106, "ERR_INTERNET_DISCONNECTED"}, true, {}},
        {{LoadFailureDomain::Connection, -105, "ERR_NAME_NOT_RESOLVED"}, true, {}},
        {{LoadFailureDomain::Connection, -118, "ERR_CONNECTION_TIMED_OUT"}, true, {}},
        {{LoadFailureDomain::Dns, -137, ""}, true, {}},
        {{LoadFailureDomain::Connection, -102, "ERR_CONNECTION_REFUSED"}, false, "ERR_CONNECTION_REFUSED"},
        {{LoadFailureDomain::Http, 502, "Bad Gateway"}, false, "HTTP 502"},
        {{LoadFailureDomain::Http, -312, "ERR_UNSAFE_PORT"}, false, "ERR_UNSAFE_PORT"},
        {{LoadFailureDomain::Other, -3, ""}, false, "错误 -3"},
        {{LoadFailureDomain::Other, -2, QString(5000, QLatin1Char('x'))},
         false,
         QString(120, QLatin1Char('x'))},
    };
    for (const Case& c : cases) {
        const QString text = LoginLoadFailureText(c.failure);
        EXPECT_EQ(IsNetworkFailure(c.failure), c.isNetwork) << c.failure.code;
        if (c.isNetwork) {
            EXPECT_EQ(text, network);
            continue;
        }
        EXPECT_TRUE(text.contains(c.named)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("重试")));
        EXPECT_LT(text.size(), 200);
    }
}

} // namespace
