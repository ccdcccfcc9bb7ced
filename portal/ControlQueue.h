#pragma once
// The actions that tests and the demo queue for the login page: each one a JSON
// object, taken in order by the first page that asks for the next one.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

class ControlQueue {
public:
    // More than this many waiting actions means no page is taking them.
    static constexpr std::size_t kMaxWaiting = 256;

    // False (and nothing queued) when kMaxWaiting actions are already waiting.
    bool Push(std::string action);
    std::optional<std::string> TakeNext();
    void Clear();
    std::size_t Waiting() const;

private:
    mutable std::mutex m_mutex;
    std::deque<std::string> m_actions;
};
