#include "web/LoadFailure.h"

#include <algorithm>
#include <array>

namespace {
// The network layer's numbers for a network that is out of reach.
constexpr std::array kNetworkErrors = {
    -7,   // timed out
    -21,  // network changed
    -104, // connection failed
    -105, // name not resolved
    -106, // internet disconnected
    -109, // address unreachable
    -118, // connection timed out
    -130, // proxy connection failed
    -137, // name resolution failed
};
} // namespace

bool IsNetworkFailure(const LoadFailure& failure) {
    if (failure.domain == LoadFailureDomain::Dns) return true;
    if (failure.domain != LoadFailureDomain::Connection) return false;
    return std::find(kNetworkErrors.begin(), kNetworkErrors.end(), failure.code) != kNetworkErrors.end();
}

QString LoginLoadFailureText(const LoadFailure& failure) {
    if (IsNetworkFailure(failure)) return QStringLiteral("当前网络不可用，请检查网络连接是否正常！");
    QString what;
    if (failure.domain == LoadFailureDomain::Http && failure.code > 0)
        what = QStringLiteral("服务器回答 HTTP %1").arg(failure.code);
    else if (!failure.description.isEmpty())
        what = failure.description.left(120);
    else
        what = QStringLiteral("错误 %1").arg(failure.code);
    return QStringLiteral("登录页面无法打开（%1）。\n正在自动重试，请稍候。").arg(what);
}
