// Control addresses for tests and the demo:
//   /__control/log       the request log (one JSON object a line)
//   /__control/reset     empty the log and the action queue
//   /__control/quit      stop the portal
//   /__control/queue     queue an action for the login page (below), or
//                        action=authorize&account=A[&cookie=0|service] for the authorisation pages:
//                        fill in A and submit; cookie=0 makes the callback set no cookie,
//                        cookie=service one for the service's folder only (the login page
//                        does not see it);
//                        action=popup&url=ADDRESS: the authorisation page opens ADDRESS with window.open
//   /__control/next      the next action, taken by the login page (204 when none);
//                        with page=signin the next one of the authorisation pages
//   /__control/pending   how many actions wait (page=signin: of the authorisation pages)
#include "ControlQueue.h"
#include "JsonText.h"
#include "RequestLog.h"
#include "Routes.h"

#include <optional>

namespace {

std::string Field(const std::string& name, const std::string& value) {
    return "," + JsonString(name) + ":" + JsonString(value);
}

// The queued form of /__control/queue?action=..., or nullopt with the reason in
// error.
std::optional<std::string> Action(const httplib::Request& req, std::string& error) {
    const std::string action = req.get_param_value("action");
    std::string fields;
    if (action == "login") {
        if (!req.has_param("text")) {
            error = "login needs text=<server>-<account>";
            return std::nullopt;
        }
        fields = Field("text", req.get_param_value("text"));
    } else if (action == "openurls") {
        if (req.has_param("url")) fields = Field("url", req.get_param_value("url"));
    } else if (action == "raw") {
        if (!req.has_param("url")) {
            error = "raw needs url=<address>";
            return std::nullopt;
        }
        fields = Field("url", req.get_param_value("url"));
    } else if (action == "signin") {
        const std::string service = req.get_param_value("service");
        if (service != "qq" && service != "weibo" && service != "weixin") {
            error = "signin needs service=qq, weibo or weixin";
            return std::nullopt;
        }
        fields = Field("service", service);
    } else if (action == "authorize") {
        if (req.get_param_value("account").empty()) {
            error = "authorize needs account=<account>";
            return std::nullopt;
        }
        fields = Field("account", req.get_param_value("account"));
        const std::string cookie = req.get_param_value("cookie");
        if (cookie == "0" || cookie == "service") fields += Field("cookie", cookie);
    } else if (action == "popup") {
        if (!req.has_param("url")) {
            error = "popup needs url=<address>";
            return std::nullopt;
        }
        fields = Field("url", req.get_param_value("url"));
    } else if (action != "exitgame" && action != "minimize") {
        error = "unknown action \"" + action +
                "\" (login, exitgame, minimize, openurls, signin, raw, authorize, popup)";
        return std::nullopt;
    }
    return "{\"action\":" + JsonString(action) + fields + "}";
}

// The queue that an action or a page's request names.
ControlQueue& QueueOf(const httplib::Request& req, ControlQueue& queue, ControlQueue& signInQueue) {
    const std::string action = req.get_param_value("action");
    const bool signIn = req.get_param_value("page") == "signin" || action == "authorize" || action == "popup";
    return signIn ? signInQueue : queue;
}

} // namespace

void AddControlRoutes(httplib::Server& server, RequestLog& log, ControlQueue& queue,
                      ControlQueue& signInQueue) {
    server.Get("/__control/log", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(log.Read(), "application/x-ndjson");
    });
    server.Get("/__control/reset", [&](const httplib::Request&, httplib::Response& res) {
        log.Clear();
        queue.Clear();
        signInQueue.Clear();
        res.set_content("ok", "text/plain");
    });
    server.Get("/__control/quit", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("bye", "text/plain");
        server.stop();
    });
    server.Get("/__control/queue", [&](const httplib::Request& req, httplib::Response& res) {
        std::string error;
        std::optional<std::string> action = Action(req, error);
        if (!action) {
            res.status = 400;
            res.set_content(error + "\n", "text/plain; charset=utf-8");
        } else if (!QueueOf(req, queue, signInQueue).Push(*action)) {
            res.status = 503;
            res.set_content("queue full: no page is taking actions\n", "text/plain");
        } else {
            res.set_content("ok", "text/plain");
        }
    });
    server.Get("/__control/next", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        if (std::optional<std::string> next = QueueOf(req, queue, signInQueue).TakeNext())
            res.set_content(*next, "application/json");
        else
            res.status = 204;
    });
    server.Get("/__control/pending", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::to_string(QueueOf(req, queue, signInQueue).Waiting()), "text/plain");
    });
}
