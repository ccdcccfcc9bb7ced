// orvane-portal: the local stand-in for the portal's services on 127.0.0.1.
//   orvane-portal [--port N] [--port-file FILE] [--log FILE] [--qq-oauth-host HOST[:PORT]]
// --port 0 (the default) lets the system choose; the chosen port is printed and
// written to the port file once the server listens. QQ's sign-in step sends the
// player on to --qq-oauth-host (the QQOAuthHost the launcher is configured with),
// by default to the host the request named.
#include "ControlQueue.h"
#include "RequestLog.h"
#include "Routes.h"
#include "ServerLimits.h"
#include "UpdateRoutes.h"

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

namespace {

struct Options {
    int port = 0;
    std::string portFile;
    std::string logFile = "portal-requests.log";
    std::string qqOAuthHost;  // empty: the host each request names
};

std::optional<int> ParsePort(const std::string& text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int port = std::stoi(text);
    return port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; i += 2) {
        std::string k = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "orvane-portal: " << k << " needs a value\n";
            return std::nullopt;
        }
        std::string v = argv[i + 1];
        if (k == "--port") {
            std::optional<int> port = ParsePort(v);
            if (!port) {
                std::cerr << "orvane-portal: not a port number: " << v << "\n";
                return std::nullopt;
            }
            o.port = *port;
        } else if (k == "--port-file") {
            o.portFile = v;
        } else if (k == "--publish" || k == "--download-host" || k == "--publish-version") {
            // the update server's options (UpdateRoutes.h)
        } else if (k == "--log") {
            o.logFile = v;
        } else if (k == "--qq-oauth-host") {
            o.qqOAuthHost = v;
        } else {
            std::cerr << "orvane-portal: unknown option " << k << "\n";
            return std::nullopt;
        }
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> opt = Parse(argc, argv);
    if (!opt) {
        std::cerr << "usage: orvane-portal [--port N] [--port-file FILE] [--log FILE] [--qq-oauth-host HOST] "
                     "[--publish FILE] "
                     "[--download-host NAME] [--publish-version V]\n";
        return 2;
    }
    RequestLog log(opt->logFile);
    ControlQueue queue;
    ControlQueue signInQueue;
    httplib::Server server;
    ApplyServerLimits(server);

    // Every request but the control addresses goes to the log.
    server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response&) {
        if (req.path.rfind("/__control/", 0) != 0) log.Append(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    AddReportRoutes(server);
    AddLoginRoutes(server);
    AddGameRoutes(server);
    AddSignInRoutes(server, opt->qqOAuthHost);
    AddControlRoutes(server, log, queue, signInQueue);
    AddUpdateRoutes(server, argc, argv);

    int port = opt->port > 0 ? (server.bind_to_port("127.0.0.1", opt->port) ? opt->port : -1)
                             : server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::cerr << "orvane-portal: cannot listen on 127.0.0.1:" << opt->port << "\n";
        return 1;
    }
    if (!opt->portFile.empty()) {
        std::string tmp = opt->portFile + ".tmp";
        std::ofstream(tmp) << port << "\n";
        std::rename(tmp.c_str(), opt->portFile.c_str());
    }
    std::cout << "orvane-portal listening on http://127.0.0.1:" << port << "/" << std::endl;
    server.listen_after_bind();
    return 0;
}
