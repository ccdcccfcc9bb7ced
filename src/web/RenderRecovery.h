#pragma once
// What a window that shows pages does when its page's render process ends (a
// kill, an out-of-memory end, a crash): the view is left blank and only a reload
// starts a new one. A window that reloads by itself does so once; when the
// reloaded page ends again soon after, or cannot be loaded, the window shows its
// notice and waits for the user. A window without the automatic reload shows the
// notice at once.
#include <chrono>

enum class RenderEndAction { Reload, ShowNotice };

class RenderRecovery {
public:
    // A second end within this time of an automatic reload counts as the reload's failure.
    static constexpr std::chrono::milliseconds kSettleTime{30000};

    explicit RenderRecovery(bool autoReload) : m_bAutoReload(autoReload) {}

    RenderEndAction OnTerminated(std::chrono::milliseconds now);
    // A load of the top-level page ended; true when the notice is to be shown (the
    // automatic reload did not bring the page back).
    bool OnLoadFinished(bool ok);
    // The user asked for the page again (the notice's button, F5, the menu).
    void OnUserReload() { m_bReloading = false; }

private:
    bool m_bAutoReload;
    bool m_bReloading = false; // an automatic reload is loading
    bool m_bReloaded = false;  // an automatic reload happened at m_reloadedAt
    std::chrono::milliseconds m_reloadedAt{0};
};
