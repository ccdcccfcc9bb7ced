/*
 * Prefix tests that recognise sign-in callback and QQ authorisation addresses for a given host,
 * and browser-style matching of a cookie's domain, secure flag and path against an address, plus a
 * limit on the cookie's text length.
 */
#include "webrules/SignInRules.h"

#include <QNetworkCookie>
#include <QUrl>
#include <array>
#include <string>

namespace {

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

bool IsSignInCallback(std::u16string_view address, std::u16string_view extLoginHost) {
    static constexpr std::array<std::u16string_view, 4> kCallbackPaths = {
        u"/qzone/callback.do?code=", u"/weibo/callback.do?state", u"/qzone/extAutoBind.do",
        u"/weixin/callback.do?code="};
    std::u16string prefix = u"http://";
    prefix += extLoginHost;
    if (!StartsWith(address, prefix)) return false;
    const std::u16string_view rest = address.substr(prefix.size());
    for (std::u16string_view path : kCallbackPaths)
        if (StartsWith(rest, path)) return true;
    return false;
}

bool IsQQAuthorizeAddress(std::u16string_view address, std::u16string_view qqOAuthHost) {
    std::u16string prefix = u"https://";
    prefix += qqOAuthHost;
    prefix += u"/oauth2.0/authorize";
    return StartsWith(address, prefix);
}

bool CookieSentTo(const QNetworkCookie& cookie, const QUrl& address) {
    const QString host = address.host().toLower();
    const QString domain = cookie.domain().toLower();
    if (domain.isEmpty() || host.isEmpty()) return false;
    if (domain.startsWith(QLatin1Char('.'))) {
        // With domain ".a.com", host "a.com" matches through the first test and "b.a.com" through
        // the second.
        if (host != domain.mid(1) && !host.endsWith(domain)) return false;
    } else if (host != domain) {
        return false;
    }
    if (cookie.isSecure() && address.scheme() != QLatin1String("https")) return false;
    const QString cookiePath = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    const QString path = address.path().isEmpty() ? QStringLiteral("/") : address.path();
    if (!path.startsWith(cookiePath)) return false;
    // Cookie path "/a" matches "/a" and "/a/b" but not "/ab", where the next character is "b", not
    // "/".
    return path.size() == cookiePath.size() || cookiePath.endsWith(QLatin1Char('/')) ||
           path.at(cookiePath.size()) == QLatin1Char('/');
}

bool CookieTextFits(const QNetworkCookie& cookie) {
    const qsizetype characters =
        QString::fromUtf8(cookie.name()).size() + 1 + QString::fromUtf8(cookie.value()).size();
    // Name, "=" and value are counted in UTF-16 units: 255 passes, 256 fails.
    return characters < 256;
}
