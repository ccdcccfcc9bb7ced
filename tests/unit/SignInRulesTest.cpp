// The addresses and the cookie that the external sign-in window watches for.
#include "webrules/SignInRules.h"
#include "webrules/AddressText.h"

#include <gtest/gtest.h>

#include <QNetworkCookie>
#include <QUrl>

namespace {

// Converts UTF-8 test text to the UTF-16 strings the address rules take.
std::u16string U(const char* text) {
    return QString::fromUtf8(text).toStdU16String();
}

TEST(SignInRules, CallbackAddressesArePrefixesOnTheExternalLoginHost) {
    const std::u16string host = u"passport.6182.com";
    struct Case {
        const char* address;
        bool callback;
    } cases[] = {
        {"http://passport.6182.com/qzone/callback.do?code=ABC&state=1", true},
        {"http://passport.6182.com/weibo/callback.do?state=x&code=1", true},
        {"http://passport.6182.com/weibo/callback.do?stateless", true}, // "?state" is all it asks
        {"http://passport.6182.com/qzone/extAutoBind.do", true},
        {"http://passport.6182.com/qzone/extAutoBind.do?uid=1", true},
        {"http://passport.6182.com/weixin/callback.do?code=1", true},
        {"http://passport.6182.com/weixin/callback.do?state=1&code=1", false}, // code must come first
        {"http://passport.6182.com/qzone/callback.do", false},
        {"https://passport.6182.com/qzone/callback.do?code=1", false},
        {"http://passport.6182.com.evil.cn/qzone/callback.do?code=1", false},
        {"http://evil.cn/?r=http://passport.6182.com/qzone/callback.do?code=1",
         false}, // contained, not begun
        {"http://passport.6182.com/QZONE/callback.do?code=1", false},
        {"http://PASSPORT.6182.com/qzone/callback.do?code=1", false},
    };
    // The address is streamed on failure so the failing case is named.
    for (const Case& c : cases)
        EXPECT_EQ(IsSignInCallback(U(c.address), host), c.callback) << c.address;
}

// Only https with the oauth2.0/authorize path on the exact host matches, with or without a query.
TEST(SignInRules, QQAuthorisationAddress) {
    const std::u16string host = u"graph.qq.com";
    EXPECT_TRUE(IsQQAuthorizeAddress(u"https://graph.qq.com/oauth2.0/authorize?client_id=1", host));
    EXPECT_TRUE(IsQQAuthorizeAddress(u"https://graph.qq.com/oauth2.0/authorize", host));
    EXPECT_FALSE(IsQQAuthorizeAddress(u"http://graph.qq.com/oauth2.0/authorize", host));
    EXPECT_FALSE(IsQQAuthorizeAddress(u"https://graph.qq.com/oauth2.0/show?which=Login", host));
    EXPECT_FALSE(IsQQAuthorizeAddress(u"https://graph.qq.com.cn/oauth2.0/authorize", host));
    EXPECT_FALSE(IsQQAuthorizeAddress(u"https://x.cn/?u=https://graph.qq.com/oauth2.0/authorize", host));
}

// A leading dot in the domain admits the host and its subdomains but not a host that merely ends
// in the same text; without the dot the cookie is host-only. The path matches only at a segment
// boundary, so "/qzone" covers "/qzone/callback.do" but not "/qzonex/", and a secure cookie goes
// only to https. An IP host matches even with a port.
TEST(SignInRules, CookieIsSentToTheAddressesABrowserWouldSendItTo) {
    struct Case {
        const char* domain;
        const char* path;
        bool secure;
        const char* address;
        bool sent;
    } cases[] = {
        {"127.0.0.1", "/", false, "http://127.0.0.1:8080/qzone/callback.do?code=1", true},
        {"passport.6182.com", "/", false, "http://passport.6182.com/weibo/callback.do?state", true},
        {"passport.6182.com", "/", false, "http://u.6182.com/weibo/callback.do?state", false},
        {".6182.com", "/", false, "http://passport.6182.com/qzone/extAutoBind.do", true},
        {".6182.com", "/", false, "http://6182.com/qzone/extAutoBind.do", true},
        {".6182.com", "/", false, "http://evil6182.com/qzone/extAutoBind.do", false},
        {"6182.com", "/", false, "http://passport.6182.com/", false}, // host-only
        {"passport.6182.com", "/qzone", false, "http://passport.6182.com/qzone/callback.do?code=1", true},
        {"passport.6182.com", "/qzone", false, "http://passport.6182.com/qzonex/callback.do?code=1", false},
        {"passport.6182.com", "/weibo/", false, "http://passport.6182.com/qzone/callback.do?code=1", false},
        {"passport.6182.com", "/", true, "http://passport.6182.com/qzone/callback.do?code=1", false},
        {"passport.6182.com", "/", true, "https://passport.6182.com/qzone/callback.do?code=1", true},
    };
    for (const Case& c : cases) {
        // Name and value stay fixed; only domain, path and the secure flag vary per case.
        QNetworkCookie cookie("Pauth", "qzone.1.a");
        cookie.setDomain(QString::fromLatin1(c.domain));
        cookie.setPath(QString::fromLatin1(c.path));
        cookie.setSecure(c.secure);
        EXPECT_EQ(CookieSentTo(cookie, QUrl(QString::fromLatin1(c.address))), c.sent)
            << c.domain << " " << c.path << " " << c.address;
    }
}

TEST(SignInRules, CookieTextOfMoreThan255CharactersIsNoCompletion) {
    // "Pauth=" and the value: 6 + 249 = 255 fit, one more does not.
    EXPECT_TRUE(CookieTextFits(QNetworkCookie("Pauth", QByteArray(249, 'a'))));
    // One character over the limit is refused, and so is text far beyond it.
    EXPECT_FALSE(CookieTextFits(QNetworkCookie("Pauth", QByteArray(250, 'a'))));
    EXPECT_FALSE(CookieTextFits(QNetworkCookie("Pauth", QByteArray(100000, 'a'))));
}

// data: and qrc: addresses are refused in any letter case and with or without the authority
// slashes; the same text inside the path or host of another scheme, about:blank and other custom
// schemes are not.
TEST(RefusedPageAddress, DataAndResourceAddressesAreNeverShown) {
    for (const char* refused : {"data:text/html,<b>x</b>", "DATA:text/plain;base64,eA==", "qrc:/png/129.png",
                                "qrc:///png/129.png", "QRC:/bmp/1.bmp"})
        EXPECT_TRUE(IsRefusedPageAddress(QUrl(QString::fromUtf8(refused)))) << refused;
    for (const char* shown : {"http://127.0.0.1/data:x", "https://example.com/qrc:/a", "about:blank",
                              "http://data/", "app://loadgame/x"})
        EXPECT_FALSE(IsRefusedPageAddress(QUrl(QString::fromUtf8(shown)))) << shown;
}

} // namespace
