// The external-login server's sign-in services and the stand-in authorisation
// pages of QQ, Weibo and Weixin:
//   /<service>/redirectToAuthorize.do?params=...  redirects to the service's page
//   /oauth2.0/authorize, /weibo/authorize, /weixin/authorize  the page the player fills in
//   /qzone/callback.do?code=, /qzone/extAutoBind.do, /weibo/callback.do?state=...,
//   /weixin/callback.do?code=  the callbacks: they set the "Pauth" cookie for this host
#include "Pages.h"
#include "Routes.h"
#include "SignIn.h"

#include <atomic>

namespace {

std::atomic<int> g_signIns{0};

// The page the player ends on; a callback with nocookie=1 signs nobody in and
// takes an earlier sign-in's cookie away.
void Callback(const SignInService& service, const httplib::Request& req, httplib::Response& res) {
    const std::string account = req.get_param_value("code");
    const bool withCookie = req.get_param_value("nocookie") != "1" && !account.empty();
    res.set_header("Set-Cookie",
                   withCookie ? PauthCookie(service.name, ++g_signIns, account) : PauthRemoval());
    res.set_header("Cache-Control", "no-store");
    res.set_content(CallbackPage(service, withCookie ? account : std::string()), "text/html; charset=utf-8");
}

} // namespace

void AddSignInRoutes(httplib::Server& server) {
    for (const SignInService& service : SignInServices()) {
        server.Get(service.redirectPath, [&service](const httplib::Request& req, httplib::Response& res) {
            // The real services send the player elsewhere; here every host is this server.
            const std::string host = req.get_header_value("Host");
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
