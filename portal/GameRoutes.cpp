/*
 * Serves the game page, built from the server and account query parameters (empty text when a
 * parameter is absent), and the fixed game-hall page.
 */
#include "Pages.h"
#include "Routes.h"

void AddGameRoutes(httplib::Server& server) {
    server.Get("/game.htm", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(GamePage(req.get_param_value("server"), req.get_param_value("account")),
                        "text/html; charset=utf-8");
    });
    server.Get("/webgame.htm", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(GameHallPage(), "text/html; charset=utf-8");
    });
}
