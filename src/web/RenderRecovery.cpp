/*
 * Holds the reload state that OnTerminated, OnLoadFinished and OnUserReload share.
 */
#include "web/RenderRecovery.h"

RenderEndAction RenderRecovery::OnTerminated(std::chrono::milliseconds now) {
    if (!m_bAutoReload) return RenderEndAction::ShowNotice;
    // Example: a reload at 10000 ms and an end at 25000 ms differ by 15000, under 30000, so the
    // notice is shown.
    if (m_bReloading || (m_bReloaded && now - m_reloadedAt < kSettleTime)) {
        m_bReloading = false;
        return RenderEndAction::ShowNotice;
    }
    m_bReloading = true;
    m_bReloaded = true;
    m_reloadedAt = now;
    return RenderEndAction::Reload;
}

bool RenderRecovery::OnLoadFinished(bool ok) {
    if (!m_bReloading) return false;
    m_bReloading = false;
    return !ok;
}
