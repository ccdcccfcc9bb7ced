#pragma once
// An HTTP server on 127.0.0.1 for pages of a test's own: one thread per
// connection (a web engine opens several and may leave some idle), one answer per
// connection, the request lines kept in order.
#include "support/RawHttpServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class PageServer {
public:
    PageServer() {
        m_fd = ListenOnLoopback(m_port, 64);
        m_thread = std::thread([this] { Accept(); });
    }
    ~PageServer() {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
        {
            // Connections the engine left open end now.
            std::lock_guard<std::mutex> l(m_mutex);
            for (int c : m_open)
                if (c >= 0) ::shutdown(c, SHUT_RDWR);
        }
        for (auto& t : m_connections)
            t.join();
    }
    int Port() const { return m_port; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The body served for a path (the part before "?"); other paths get an empty page.
    void Serve(const std::string& path, const std::string& html) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_pages[path] = html;
    }
    // While on, every connection is closed without an answer (a server that is
    // down as far as a browser can tell).
    void Refuse(bool on) { m_refuse = on; }
    // "GET /path?query" of every request so far.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_requests;
    }
    int Count(const std::string& prefix) {
        int n = 0;
        for (const auto& r : Requests())
            n += r.rfind(prefix, 0) == 0;
        return n;
    }

private:
    void Accept() {
        while (!m_stop) {
            int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::lock_guard<std::mutex> l(m_mutex);
            m_open.push_back(c);
            m_connections.emplace_back([this, c] { Answer(c); });
        }
    }
    void Answer(int c) {
        std::string req;
        char buf[4096];
        while (req.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<std::size_t>(n));
        }
        if (m_refuse) req.clear(); // nothing is sent
        std::string line = req.substr(0, req.find("\r\n"));
        std::string target = line.substr(line.find(' ') + 1);
        target = target.substr(0, target.find(' '));
        std::string body;
        if (!req.empty()) {
            std::lock_guard<std::mutex> l(m_mutex);
            m_requests.push_back("GET " + target);
            auto it = m_pages.find(target.substr(0, target.find('?')));
            if (it != m_pages.end()) body = it->second;
        }
        std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: "
                               "no-store\r\nConnection: close\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body;
        std::size_t off = 0;
        while (!req.empty() && off < response.size()) {
            ssize_t n = ::send(c, response.data() + off, response.size() - off, MSG_NOSIGNAL);
            if (n <= 0) break;
            off += static_cast<std::size_t>(n);
        }
        ::shutdown(c, SHUT_WR);
        while (::recv(c, buf, sizeof buf, 0) > 0) {
        }
        std::lock_guard<std::mutex> l(m_mutex);
        for (auto& o : m_open)
            if (o == c) o = -1;
        ::close(c);
    }

    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_refuse{false};
    std::mutex m_mutex;
    std::map<std::string, std::string> m_pages;
    std::vector<std::string> m_requests;
    std::vector<int> m_open;
    std::vector<std::thread> m_connections;
    std::thread m_thread;
};
