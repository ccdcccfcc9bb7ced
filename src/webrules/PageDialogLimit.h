#pragma once
// How many message boxes a page may show: once three of them were asked for
// within ten seconds, the page shows no more until it loads again (its further
// boxes are answered without being shown, as a browser lets its user choose).
#include <chrono>
#include <deque>

class PageDialogLimit {
public:
    static constexpr int kBoxes = 3;
    static constexpr std::chrono::milliseconds kWindow{10000};

    // Whether a box asked for at `now` (a steady clock's reading) is shown; a
    // shown box counts from then on.
    bool Allow(std::chrono::milliseconds now);
    // The page loaded anew: it starts again with no box counted.
    void Reset();
    bool Silenced() const { return m_bSilenced; }

private:
    std::deque<std::chrono::milliseconds> m_shown; // the last boxes shown, oldest first
    bool m_bSilenced = false;
};
