/*
 * Keeps shown boxes in a sliding ten-second window; a fourth request inside it silences the page
 * until Reset.
 */
#include "webrules/PageDialogLimit.h"

bool PageDialogLimit::Allow(std::chrono::milliseconds now) {
    if (m_bSilenced) return false;
    // A box exactly kWindow old drops out.
    while (!m_shown.empty() && now - m_shown.front() >= kWindow)
        m_shown.pop_front();
    if (static_cast<int>(m_shown.size()) >= kBoxes) {
        m_bSilenced = true;
        return false;
    }
    m_shown.push_back(now);
    return true;
}

void PageDialogLimit::Reset() {
    m_shown.clear();
    m_bSilenced = false;
}
