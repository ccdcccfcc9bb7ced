#pragma once
// A window whose whole client area is a web page, with what the portal's pages
// expect of their host: "app:" addresses never navigate, no context menu, no
// error page and no script error dialogs, the page's message boxes through
// ShowMessage, and the behaviours of EventMap() (image buttons, dragging the
// window from the page background, no text selection).
#include "web/HtmEventMap.h"
#include "web/LoadFailure.h"

#include <QWidget>
#include <optional>

class CRenderWatch;
class HtmDlgBridge;
class HtmDlgPage;
class QWebChannel;
class QWebEngineView;

enum class PageMessage { Alert, Confirm, Prompt };

class CDHtmDlgEx : public QWidget {
    Q_OBJECT
public:
    explicit CDHtmDlgEx(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~CDHtmDlgEx() override;

    // Opens the address in the page (the page's scripts are set up on the first call).
    void Navigate(const QUrl& url);
    QWebEngineView* View() const { return m_view; }
    HtmDlgPage* Page() const { return m_page; }

    // The navigation filter, for every navigation of any frame, with the address as
    // the page wrote it: an address that begins with "app:" (exactly) never
    // navigates; every other one does. True lets the navigation happen.
    virtual bool OnPageNavigate(const QString& address, bool isMainFrame);
    // Every alert, confirm or prompt box a page wants to show. nullopt lets the
    // page show it in the launcher's skinned page box (the default); a value means
    // the host dealt with it, and is the confirm's (the prompt's) answer.
    virtual std::optional<bool> ShowMessage(PageMessage kind, const QString& text);

protected:
    // After each completed load of the top-level page; ok is false when it failed
    // (the page then shows nothing of the engine's own).
    virtual void OnNavigateComplete(bool ok);
    // Why the last load that failed did.
    const LoadFailure& LastLoadFailure() const { return m_lastFailure; }
    // The behaviours of this dialog's pages; read once, before the first navigation.
    virtual HtmEventMap EventMap() const;
    // When the page's render process ends: reload once by itself, then the notice
    // with `text` over the dialog (see CRenderWatch). `what` names the page in the log.
    CRenderWatch* WatchRenderProcess(const QString& what, const QString& text);
    // A plain browser page instead of a portal page: the engine's error page on a
    // failed load, its context menu, text selection, none of EventMap()'s
    // behaviours. Before the first navigation.
    void UsePlainBrowserSettings();

private:
    void InstallPageScript();

    QWebEngineView* m_view = nullptr;
    HtmDlgPage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    HtmDlgBridge* m_bridge = nullptr;
    bool m_bScriptInstalled = false;
    bool m_bPlain = false;
    LoadFailure m_lastFailure;
};
