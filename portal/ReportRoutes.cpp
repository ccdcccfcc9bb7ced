/*
 * Serves the home page at "/" and answers the launcher's four report addresses with a plain "ok",
 * whatever their query or headers hold.
 */
#include "Pages.h"
#include "Routes.h"

void AddReportRoutes(httplib::Server& server) {
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(HomePage(), "text/html; charset=utf-8");
    });
    // The launcher never reads the answer to a report.
    for (const char* path : {"/install.htm", "/active.htm", "/uninstall.htm", "/login.htm"}) {
        server.Get(path, [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
    }
}
