/*
 * Seconds and a broken-down UTC time both come from NowMs, so a subclass supplies only
 * milliseconds.
 */
#include "platform/Clock.h"

#include <chrono>

namespace platform {

std::int64_t SystemClock::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t Clock::NowSeconds() const {
    const std::int64_t ms = NowMs();
    // This is floor division: −1 ms gives −((1 + 999) / 1000) = −1 s, where a plain / would give
    // 0.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

SystemTime Clock::UtcNow() const {
    const std::int64_t ms = NowMs();
    const std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // ((ms % 1000) + 1000) % 1000 keeps the field within 0..999 before 1970: −1 ms gives 999,
    // which pairs with second −1.
    return SystemTime{static_cast<std::uint16_t>(tm.tm_year + 1900),
                      static_cast<std::uint16_t>(tm.tm_mon + 1),
                      static_cast<std::uint16_t>(tm.tm_wday),
                      static_cast<std::uint16_t>(tm.tm_mday),
                      static_cast<std::uint16_t>(tm.tm_hour),
                      static_cast<std::uint16_t>(tm.tm_min),
                      static_cast<std::uint16_t>(tm.tm_sec),
                      static_cast<std::uint16_t>(((ms % 1000) + 1000) % 1000)};
}

} // namespace platform
