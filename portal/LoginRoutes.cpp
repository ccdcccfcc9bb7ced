#include "Pages.h"
#include "Routes.h"

void AddLoginRoutes(httplib::Server& server) {
    server.Get("/yxorvn/wd", [page = LoginPage()](const httplib::Request&, httplib::Response& res) {
        res.set_content(page, "text/html; charset=utf-8");
    });
}
