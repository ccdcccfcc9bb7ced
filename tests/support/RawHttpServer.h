#pragma once
// A one-thread HTTP server on 127.0.0.1 that records the raw bytes of each
// request and answers with a canned response, written byte for byte as given
// (so a test can leave out Content-Length or send a short body). SetPace sends
// the body in pieces with a pause between them.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A listening TCP socket on 127.0.0.1 at a port the system chooses, with room for
// backlog waiting connections; its port in port.
inline int ListenOnLoopback(int& port, int backlog = 16) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, backlog);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

class RawHttpServer {
public:
    explicit RawHttpServer(
        std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
        : m_response(std::move(response)) {
        m_fd = ListenOnLoopback(m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~RawHttpServer() {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    int Port() const { return m_port; }
    void SetResponse(std::string r) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_response = std::move(r);
    }
    // The body (what follows the header block) goes out `bytes` at a time, `every`
    // apart; 0 bytes sends it at once.
    void SetPace(std::size_t bytes, std::chrono::milliseconds every) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_paceBytes = bytes;
        m_paceEvery = every;
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_requests;
    }

private:
    void Serve() {
        while (!m_stop) {
            int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) continue;
            std::string req;
            char buf[4096];
            while (req.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<std::size_t>(n));
            }
            std::string response;
            std::size_t paceBytes = 0;
            std::chrono::milliseconds paceEvery{0};
            {
                std::lock_guard<std::mutex> l(m_mutex);
                m_requests.push_back(req);
                response = m_response;
                paceBytes = m_paceBytes;
                paceEvery = m_paceEvery;
            }
            std::size_t headEnd = response.find("\r\n\r\n");
            std::size_t off = 0;
            while (off < response.size() && !m_stop) {
                std::size_t end = response.size();
                if (paceBytes > 0 && headEnd != std::string::npos) {
                    std::size_t bodyStart = headEnd + 4;
                    end = off < bodyStart ? bodyStart : std::min(response.size(), off + paceBytes);
                    if (off >= bodyStart) std::this_thread::sleep_for(paceEvery);
                }
                ssize_t n = ::send(c, response.data() + off, end - off, MSG_NOSIGNAL);
                if (n <= 0) break;
                off += static_cast<std::size_t>(n);
            }
            ::shutdown(c, SHUT_WR);
            while (::recv(c, buf, sizeof buf, 0) > 0) {
            }
            ::close(c);
        }
    }

    std::string m_response;
    std::size_t m_paceBytes = 0;
    std::chrono::milliseconds m_paceEvery{0};
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};
