#pragma once
// Reports sent one after another by a single worker thread from a bounded queue:
// however many come at once (a flood of forged logins, say), they cost one thread
// and a bounded amount of memory.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class ReportQueue {
public:
    using Send = std::function<void(const std::string& text)>;

    // At most `capacity` reports wait while one is being sent; `send` runs on the worker.
    static std::shared_ptr<ReportQueue> Create(std::size_t capacity, Send send);

    // Queues the report; false, and logged, when the queue is full: the report is dropped.
    bool Push(std::string text);
    // Waits at most timeout until nothing waits and nothing is being sent.
    bool WaitIdle(std::chrono::milliseconds timeout);
    std::size_t Dropped() const;

private:
    ReportQueue(std::size_t capacity, Send send) : m_capacity(capacity), m_send(std::move(send)) {}
    // The worker: it holds the queue while it runs and ends once the queue is empty,
    // so an idle process keeps no thread and nothing runs past the queue's owner.
    static void Work(std::shared_ptr<ReportQueue> self);

    const std::size_t m_capacity;
    const Send m_send;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<std::string> m_waiting;
    bool m_working = false;
    std::size_t m_dropped = 0;
    std::weak_ptr<ReportQueue> m_self;
};
