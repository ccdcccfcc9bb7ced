#pragma once
// The stand-in sign-in services of QQ, Weibo and Weixin: their addresses, pages
// and the "Pauth" cookie that the callbacks set.
#include <string>
#include <vector>

struct SignInService {
    std::string name;          // "qzone", "weibo", "weixin": the external-login server's folder
    std::string title;         // shown on its authorisation page
    std::string redirectPath;  // "/<name>/redirectToAuthorize.do"
    std::string authorizePath; // the service's authorisation page
    std::string callbackStart; // what the authorisation page sends the player to, before the account
    std::vector<std::string> callbackPaths;
};

const std::vector<SignInService>& SignInServices();

// Text percent-encoded as UTF-8 bytes for a query value or a cookie: everything
// but letters, digits and "-_.~".
std::string UrlEncode(const std::string& text);

// Set-Cookie values: "Pauth=<service>.<serial>.<account percent-encoded>; Path=/"
// (with serviceOnly "Path=/<service>/") and the one that removes it.
std::string PauthCookie(const std::string& service, int serial, const std::string& account, bool serviceOnly);
std::string PauthRemoval();

// The authorisation page: an account field ("account") and the button "授权并登录"
// ("authorize"), which sends the player to the callback. It takes the actions of
// /__control/next?page=signin.
std::string AuthorizePage(const SignInService& service);

// The callback's page: signed in as `account`, or not signed in when it is empty.
std::string CallbackPage(const SignInService& service, const std::string& account);
