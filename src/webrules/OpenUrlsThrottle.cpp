/*
 * Lets an opening through only when kInterval has passed since the last accepted reading.
 */
#include "webrules/OpenUrlsThrottle.h"

bool OpenUrlsThrottle::Allow(std::chrono::milliseconds now) {
    if (m_lastOpened && now - *m_lastOpened < kInterval) return false;
    m_lastOpened = now;
    return true;
}
