#pragma once
// A clock that stands still at the time a test sets.
#include "platform/Clock.h"

#include <atomic>
#include <cstdint>

class TestClock final : public platform::Clock {
public:
    explicit TestClock(std::int64_t ms = 0) : m_ms(ms) {}
    void Set(std::int64_t ms) { m_ms = ms; }
    std::int64_t NowMs() const override { return m_ms; }

private:
    std::atomic<std::int64_t> m_ms;
};
