/*
 * Allows a start when there was none before, or kMinInterval has passed and the last launcher is
 * not still starting inside kStartLimit.
 */
#include "mainwnd/LauncherStartGate.h"

bool LauncherStartGate::Allow(std::chrono::milliseconds now, bool lastStarting) const {
    if (!m_last) return true;
    const auto since = now - *m_last;
    if (since < kMinInterval) return false;
    return !(lastStarting && since < kStartLimit);
}
