#pragma once
// The time of day as the code that reads it is given it: the system clock in
// the program, another clock where a caller needs one.
#include <cstdint>
#include <ctime>

namespace platform {

struct SystemTime { // the fields of a Windows SYSTEMTIME, in UTC
    std::uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970.
    virtual std::int64_t NowMs() const = 0;
    // Whole seconds since 1970 (rounded down, also before 1970).
    std::int64_t NowSeconds() const;
    SystemTime UtcNow() const;
};

// The system's real-time clock.
class SystemClock final : public Clock {
public:
    std::int64_t NowMs() const override;
};

inline const SystemClock kSystemClock{};

} // namespace platform
