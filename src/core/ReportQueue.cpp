/*
 * Holds report texts in a capacity-limited deque under one mutex. Push starts a detached worker
 * only when none is running. Work drains the queue, calling the send function outside the lock,
 * and then clears m_working and wakes WaitIdle.
 */
#include "core/ReportQueue.h"

#include "core/Log.h"

#include <thread>

std::shared_ptr<ReportQueue> ReportQueue::Create(std::size_t capacity, Send send) {
    std::shared_ptr<ReportQueue> queue(new ReportQueue(capacity, std::move(send)));
    // The weak self-reference lets Push give the worker a shared owner without creating an
    // ownership cycle.
    queue->m_self = queue;
    return queue;
}

bool ReportQueue::Push(std::string text) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_waiting.size() >= m_capacity) {
        ++m_dropped;
        lock.unlock();
        qCWarning(lcCoreReports) << "report queue full; a report is dropped";
        return false;
    }
    m_waiting.push_back(std::move(text));
    // The running worker checks the queue again under this mutex before it stops, so it will send
    // this text too.
    if (m_working) return true;
    std::shared_ptr<ReportQueue> self = m_self.lock();
    if (!self) return false;
    m_working = true;
    try {
        std::thread(&ReportQueue::Work, std::move(self)).detach();
    } catch (const std::system_error&) {
        m_working = false;
        // The text just appended is at the back, so this rollback removes exactly that text.
        m_waiting.pop_back();
        ++m_dropped;
        qCWarning(lcCoreReports) << "no thread for reports; a report is dropped";
        return false;
    }
    return true;
}

void ReportQueue::Work(std::shared_ptr<ReportQueue> self) {
    std::unique_lock<std::mutex> lock(self->m_mutex);
    while (!self->m_waiting.empty()) {
        std::string text = std::move(self->m_waiting.front());
        self->m_waiting.pop_front();
        // The lock is released while sending, so Push is not blocked by a slow request.
        lock.unlock();
        self->m_send(text);
        lock.lock();
    }
    // m_working is cleared under the same lock as the emptiness check. A Push that comes in
    // between either sees m_working still set and queues its text for this worker, or sees it
    // false and starts a new worker.
    self->m_working = false;
    self->m_idle.notify_all();
}

bool ReportQueue::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return !m_working && m_waiting.empty(); });
}

std::size_t ReportQueue::Dropped() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}
