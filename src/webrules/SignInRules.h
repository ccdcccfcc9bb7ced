#pragma once
// What the external sign-in window watches for in the addresses its page goes to.
#include <string_view>

class QNetworkCookie;
class QUrl;

// The sign-in is complete on an address that begins (case-sensitive) with
// "http://", the external-login host and one of "/qzone/callback.do?code=",
// "/weibo/callback.do?state", "/qzone/extAutoBind.do", "/weixin/callback.do?code=".
bool IsSignInCallback(std::u16string_view address, std::u16string_view extLoginHost);

// QQ's authorisation step: the address begins with "https://", the QQ OAuth host
// and "/oauth2.0/authorize".
bool IsQQAuthorizeAddress(std::u16string_view address, std::u16string_view qqOAuthHost);

// The name of the cookie that a completed sign-in leaves for its callback address.
inline constexpr std::string_view kSignInCookie = "Pauth";

// True when a browser would send `cookie` with a request for `address`: its domain
// is the address's host (or, with a leading ".", a parent of it; a host-only cookie
// matches its host alone), its path a prefix of the address's path on a "/"
// boundary, and a secure cookie only over https.
bool CookieSentTo(const QNetworkCookie& cookie, const QUrl& address);

// The cookie's text, "name=value", fits the 255 characters (and its end) that a
// completion reads; a longer one is not a completion.
bool CookieTextFits(const QNetworkCookie& cookie);
