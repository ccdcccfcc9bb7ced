/*
 * A FIFO of action strings, capped at kMaxWaiting, with one mutex held for the whole of each
 * method, so server threads pushing and taking never see a half-changed deque.
 */
#include "ControlQueue.h"

bool ControlQueue::Push(std::string action) {
    std::lock_guard<std::mutex> l(m_mutex);
    // A full queue refuses the new action and keeps the older ones.
    if (m_actions.size() >= kMaxWaiting) return false;
    m_actions.push_back(std::move(action));
    return true;
}

std::optional<std::string> ControlQueue::TakeNext() {
    std::lock_guard<std::mutex> l(m_mutex);
    if (m_actions.empty()) return std::nullopt;
    std::string next = std::move(m_actions.front());
    m_actions.pop_front();
    return next;
}

void ControlQueue::Clear() {
    std::lock_guard<std::mutex> l(m_mutex);
    m_actions.clear();
}

std::size_t ControlQueue::Waiting() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_actions.size();
}
