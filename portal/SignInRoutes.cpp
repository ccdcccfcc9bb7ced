// The external-login server's sign-in services and the stand-in authorisation
// pages of QQ, Weibo and Weixin:
//   /<service>/redirectToAuthorize.do?params=...  redirects to the service's page (QQ's
//                          on the configured QQ OAuth host, the others on this host)
//   /oauth2.0/authorize, /weibo/authorize, /weixin/authorize  the page the player fills in
//   /qzone/callback.do?code=, /qzone/extAutoBind.do, /weibo/callback.do?state=...,
//   /weixin/callback.do?code=  the callbacks: they set the "Pauth" cookie for this host
//   /__control/qqauthorize?url=ADDRESS  where QQ's sign-in sends the player from now on
//                          instead of this server's page (no url: this server's page again)
#include "Pages.h"
#include "Routes.h"
#include "SignIn.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<int> g_signIns{0};

// Where QQ's sign-in redirects to, when a test has named an address.
std::mutex g_qqMutex;
std::string g_qqAuthorize;

std::string QQAuthorizeAddress() {
    std::lock_guard<std::mutex> lock(g_qqMutex);
    return g_qqAuthorize;
}

// The page the player ends on; a callback with nocookie=1 signs nobody in and
// takes an earlier sign-in's cookie away; with cookiepath=1 the cookie is the
// service folder's only.
void Callback(const SignInService& service, const httplib::Request& req, httplib::Response& res) {
    const std::string account = req.get_param_value("code");
    const bool withCookie = req.get_param_value("nocookie") != "1" && !account.empty();
    res.set_header("Set-Cookie", withCookie ? PauthCookie(service.name, ++g_signIns, account,
                                                          req.get_param_value("cookiepath") == "1")
                                            : PauthRemoval());
    res.set_header("Cache-Control", "no-store");
    res.set_content(CallbackPage(service, withCookie ? account : std::string()), "text/html; charset=utf-8");
}

} // namespace

void AddSignInRoutes(httplib::Server& server, const std::string& qqOAuthHost) {
    server.Get("/__control/qqauthorize", [](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(g_qqMutex);
        g_qqAuthorize = req.get_param_value("url");
        res.set_content("ok", "text/plain");
    });
    for (const SignInService& service : SignInServices()) {
        server.Get(service.redirectPath, [&service, qqOAuthHost](const httplib::Request& req,
                                                                 httplib::Response& res) {
            // The real services send the player elsewhere; here every host is this
            // server, but QQ's under the name the launcher knows it by.
            const bool qq = service.name == "qzone";
            const std::string host = qq && !qqOAuthHost.empty() ? qqOAuthHost : req.get_header_value("Host");
            const std::string elsewhere = qq ? QQAuthorizeAddress() : std::string();
            if (!elsewhere.empty()) {
                res.set_redirect(elsewhere);
                return;
            }
            res.set_redirect("http://" + host + service.authorizePath + "?service=" + service.name +
                             "&params=" + UrlEncode(req.get_param_value("params")));
        });
        server.Get(service.authorizePath, [&service](const httplib::Request&, httplib::Response& res) {
            res.set_header("Cache-Control", "no-store");
            res.set_content(AuthorizePage(service), "text/html; charset=utf-8");
        });
        for (const std::string& path : service.callbackPaths)
            server.Get(path, [&service](const httplib::Request& req, httplib::Response& res) {
                Callback(service, req, res);
            });
    }
}
