/*
 * Connects a view's page to a RenderRecovery and a CPageStoppedNotice. Each abnormal render end
 * goes through OnTerminated and then to Reload or ShowNotice. Each load end goes through
 * OnLoadFinished, and the notice's button resets the recovery before reloading. The watch is a
 * child of the view, so Qt deletes it with the view.
 */
#include "web/RenderWatch.h"

#include "web/Log.h"
#include "web/PageStoppedNotice.h"

#include <QWebEnginePage>
#include <QWebEngineView>

namespace {
std::chrono::milliseconds SteadyNow() {
    // Steady-clock readings, so the settle-time comparison does not move when the wall clock is
    // changed.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}
} // namespace

CRenderWatch::CRenderWatch(QWebEngineView* view, QWidget* noticeParent, bool autoReload, const QString& what,
                           const QString& text)
    : QObject(view), m_view(view), m_notice(new CPageStoppedNotice(text, noticeParent)),
      m_recovery(autoReload), m_strWhat(what) {
    QWebEnginePage* page = view->page();
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                // A normal end is the process's own end (or the page's), not a failure.
                if (status == QWebEnginePage::NormalTerminationStatus) {
                    qCDebug(lcWeb) << "render process of the" << m_strWhat << "ended normally";
                    return;
                }
                const RenderEndAction action = m_recovery.OnTerminated(SteadyNow());
                qCWarning(lcWeb).nospace()
                    << "render process of the " << m_strWhat << " ended: " << status << ", exit code "
                    << exitCode << "; " << (action == RenderEndAction::Reload ? "reloading" : "notice shown");
                // Emitted before Reload or ShowNotice runs, so listeners learn of the end before
                // either action.
                emit pageEnded();
                if (action == RenderEndAction::Reload)
                    Reload();
                else
                    ShowNotice();
            });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (m_recovery.OnLoadFinished(ok)) {
            qCWarning(lcWeb) << "the" << m_strWhat << "did not load again after its render process ended";
            ShowNotice();
        } else if (ok && m_notice->isVisible()) {
            qCDebug(lcWeb) << "the" << m_strWhat << "is back";
            m_notice->hide();
        }
    });
    connect(m_notice, &CPageStoppedNotice::reloadRequested, this, [this] {
        qCDebug(lcWeb) << "the" << m_strWhat << "is reloaded from its notice";
        m_recovery.OnUserReload();
        Reload();
    });
}

bool CRenderWatch::NoticeShown() const {
    return m_notice->isVisible();
}

QRect CRenderWatch::NoticePanel() const {
    return m_notice->PanelRect();
}

void CRenderWatch::ShowNotice() {
    m_notice->ShowOver();
    emit noticeShown();
}

void CRenderWatch::Reload() {
    // A page that never had an address of its own has nothing to reload.
    if (m_view->url().isEmpty()) return;
    m_view->reload();
}
