/*
 * Serves one HTML page to every HTTP request on a loopback port the kernel picks. The constructor
 * starts an accept thread, and that thread starts one worker per connection. Each worker reads up
 * to the end of the header block, copies the current page, sends it with Content-Length and
 * Connection: close, then half-closes and drains. The mutex guards the page, the open-socket list
 * and the worker list. The destructor stops accepting before it shuts down the connections still
 * open.
 */
#pragma once
// A web server on 127.0.0.1 that answers every request with one HTML page, each
// connection on a thread of its own: a web engine opens idle connections ahead
// of its requests, which would stall a server that serves one at a time.
#include <arpa/inet.h>
#include <atomic>
#include <memory>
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
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 64);
        // The address still holds port 0 from its value-initialisation, so getsockname fills in
        // the port bind chose.
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Accept(); });
    }
    ~PageServer() {
        // Set before the shutdown so that the failing accept4 ends the loop instead of retrying.
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
        std::lock_guard<std::mutex> l(m_mutex);
        for (int c : m_open)
            ::shutdown(c, SHUT_RDWR);
        for (auto& t : m_workers)
            t.join();
    }
    int Port() const { return m_port; }
    // A worker copies the page before it sends, so a response already under way keeps the old
    // page.
    void SetPage(const std::string& html) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_page = html;
    }

private:
    void Accept() {
        while (!m_stop) {
            int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::lock_guard<std::mutex> l(m_mutex);
            // Recorded so the destructor can shut down connections that are still being served.
            m_open.push_back(c);
            m_workers.emplace_back([this, c] { Serve(c); });
        }
    }
    void Serve(int c) {
        std::string req;
        char buf[4096];
        // Only the header block is read, so any request body is ignored. If the peer closes first,
        // no header end is found and nothing is sent.
        while (req.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<std::size_t>(n));
        }
        if (req.find("\r\n\r\n") != std::string::npos) {
            std::string page;
            {
                std::lock_guard<std::mutex> l(m_mutex);
                page = m_page;
            }
            std::string response =
                "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
            std::size_t off = 0;
            while (off < response.size()) {
                // MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE; partial
                // sends continue from off.
                ssize_t n = ::send(c, response.data() + off, response.size() - off, MSG_NOSIGNAL);
                if (n <= 0) break;
                off += static_cast<std::size_t>(n);
            }
        }
        ::shutdown(c, SHUT_WR);
        // Draining until the peer closes avoids closing with unread data, which would reset the
        // connection and could drop the response.
        while (::recv(c, buf, sizeof buf, 0) > 0) {
        }
        std::lock_guard<std::mutex> l(m_mutex);
        // The erase and the close both happen under the lock, so the destructor never shuts down a
        // descriptor number already closed and possibly reused.
        std::erase(m_open, c);
        ::close(c);
    }

    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_page;
    std::vector<int> m_open;
    std::vector<std::thread> m_workers;
};
