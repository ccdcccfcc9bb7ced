#include "Pages.h"
#include "Routes.h"

#include <atomic>
#include <memory>

// "/__control/loginpage?size=small" serves a small login page from then on: one
// coloured panel, no pictures or scripts, so that a benchmark sees the fixed
// costs of showing a page; "size=full" brings the portal's page back.
void AddLoginRoutes(httplib::Server& server) {
    auto small = std::make_shared<std::atomic<bool>>(false);
    server.Get("/yxorvn/wd", [page = LoginPage(), small](const httplib::Request&, httplib::Response& res) {
        static const std::string kSmall =
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>login</title></head>"
            "<body style=\"margin:0\"><div style=\"width:520px;height:360px;background:#f0f\"></div>"
            "</body></html>";
        res.set_content(small->load() ? kSmall : page, "text/html; charset=utf-8");
    });
    server.Get("/__control/loginpage", [small](const httplib::Request& req, httplib::Response& res) {
        const std::string size = req.get_param_value("size");
        if (size != "small" && size != "full") {
            res.status = 400;
            res.set_content("size=small or size=full\n", "text/plain");
            return;
        }
        small->store(size == "small");
        res.set_content("ok\n", "text/plain");
    });
}
