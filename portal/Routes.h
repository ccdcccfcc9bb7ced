#pragma once
// The portal's services, each group added to the server by one function; main()
// calls them in turn.
#include <httplib.h>

class ControlQueue;
class RequestLog;

// The reachability root and home page "/", and the statistics server's reports.
void AddReportRoutes(httplib::Server& server);

// The game-login page "/yxorvn/wd" of the user centre.
void AddLoginRoutes(httplib::Server& server);

// The game page "/game.htm" and the game-hall page "/webgame.htm".
void AddGameRoutes(httplib::Server& server);

// The external-login server's sign-in addresses and callbacks, and the stand-in
// authorisation pages of QQ, Weibo and Weixin. QQ's step leads to qqOAuthHost
// (host[:port]; empty: the host each request names).
void AddSignInRoutes(httplib::Server& server, const std::string& qqOAuthHost);

// The control addresses under "/__control/" for tests and the demo: `queue` holds
// the login page's actions, `signInQueue` those of the authorisation pages.
void AddControlRoutes(httplib::Server& server, RequestLog& log, ControlQueue& queue,
                      ControlQueue& signInQueue);
