// Whatever a server answers to the launcher's one request form: the bytes of the
// input are the whole response of a local server, read through HttpGet with
// handlers as the downloads read it.
#include "platform/HttpClient.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::mutex g_mutex;
std::string g_response;
std::uint16_t g_port = 0;

// A server on 127.0.0.1 that reads a request's head, writes the current input
// and closes, for ever.
void Serve(int listener) {
    for (;;) {
        const int c = ::accept(listener, nullptr, nullptr);
        if (c < 0) continue;
        std::string head;
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            head.append(buf, static_cast<std::size_t>(n));
        }
        std::string response;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            response = g_response;
        }
        for (std::size_t at = 0; at < response.size();) {
            const ssize_t n = ::send(c, response.data() + at, response.size() - at, MSG_NOSIGNAL);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::shutdown(c, SHUT_WR);
        ::close(c);
    }
}

void StartServer() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        std::abort();
    g_port = ntohs(addr.sin_port);
    std::thread(Serve, fd).detach();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = (StartServer(), true);
    (void)started;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_response.assign(reinterpret_cast<const char*>(data), size);
    }
    platform::HttpHandlers handlers;
    platform::HttpResponseHead head;
    std::size_t body = 0;
    handlers.onHead = [&](const platform::HttpResponseHead& h) {
        head = h;
        return h.status == 200;
    };
    handlers.onBody = [&](const char*, std::size_t n) {
        body += n;
        return true;
    };
    (void)platform::HttpGet({"127.0.0.1", g_port, "update/ConfigOrvn.htm"}, {}, &handlers, nullptr, {1, 2});
    if (body > size) std::abort(); // no body out of nothing
    return 0;
}
