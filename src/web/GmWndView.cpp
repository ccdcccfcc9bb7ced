/*
 * Shows the game page in a web view. Its page routes alert, confirm and prompt through PageDialogs
 * tied to the main window, refuses addresses that IsRefusedPageAddress rejects, and logs console
 * output. The view records the page's title, and its address after each finished load, then emits
 * navigateComplete. DismissPageDialogs reaches the page through a cast that relies on the
 * constructor having installed a GamePage.
 */
#include "web/GmWndView.h"

#include "web/Log.h"
#include "web/PageDialogs.h"
#include "web/WebProfile.h"
#include "webrules/AddressText.h"
#include "webrules/StartUrl.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace {

// The game page: its message boxes belong to the main window (another process),
// and a close answers them at once.
class GamePage : public QWebEnginePage {
public:
    GamePage(std::uintptr_t mainWindow, QObject* parent)
        : QWebEnginePage(ProcessProfile(), parent), m_boxes(new PageDialogs(this, nullptr, mainWindow)) {}

    void AnswerAtOnce() { m_boxes->AnswerAtOnce(); }

protected:
    void javaScriptAlert(const QUrl&, const QString& msg) override { m_boxes->Alert(msg); }
    bool javaScriptConfirm(const QUrl&, const QString& msg) override { return m_boxes->Confirm(msg); }
    bool javaScriptPrompt(const QUrl&, const QString& msg, const QString& def, QString* result) override {
        return m_boxes->Prompt(msg, def, result);
    }
    // Refused addresses are rejected before the base class decides; every other navigation gets
    // the default answer. Only the scheme goes into the log.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (IsRefusedPageAddress(url)) {
            qCWarning(lcWeb) << "game page navigation refused:" << url.scheme() << "address";
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override {
        qCDebug(lcWeb) << "game page" << static_cast<int>(level) << source << line << message;
    }

private:
    PageDialogs* m_boxes;
};

} // namespace

CGmWndView::CGmWndView(bool hall, std::uintptr_t mainWindow, QWidget* parent) : QWebEngineView(parent) {
    auto* page = new GamePage(mainWindow, this);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, hall);
    // Lets the game start its audio without a click first.
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    // Focus follows navigation, so the loaded game page receives keys.
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &QWebEnginePage::titleChanged, this, [this](const QString& title) { m_gameTitle = title; });
    // Also runs for failed loads: m_gameUrl then takes the page's current address, fully
    // percent-encoded, all the same.
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        m_gameUrl = page->url().toString(QUrl::FullyEncoded);
        qCDebug(lcWeb) << "game page loaded" << ok << m_gameUrl;
        emit navigateComplete();
    });
}

CGmWndView::~CGmWndView() = default;

void CGmWndView::OnInitialUpdate() {
    // The start address is loaded only here; the constructor opens nothing.
    setUrl(QUrl(g_strStartUrl));
}

void CGmWndView::Refresh() {
    reload();
}

void CGmWndView::SetMuted(bool muted) {
    page()->setAudioMuted(muted);
}

void CGmWndView::DismissPageDialogs() {
    // Requires that page() is still the GamePage set in the constructor; a page set later with
    // setPage would not be one.
    static_cast<GamePage*>(page())->AnswerAtOnce();
}
