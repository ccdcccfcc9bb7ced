#pragma once
// How often a page may have the desktop's browser open an address: once a second
// at most. An address asked for within a second of the last one opened is
// dropped (and does not push the next opening further away).
#include <chrono>
#include <optional>

class OpenUrlsThrottle {
public:
    static constexpr std::chrono::milliseconds kInterval{1000};

    // Whether an address asked for at `now` (a steady clock's reading) opens; an
    // opening counts from then on.
    bool Allow(std::chrono::milliseconds now);

private:
    std::optional<std::chrono::milliseconds> m_lastOpened;
};
