/*
 * Hosts a portal page in a widget. The constructor builds the view and a HtmDlgPage on the process
 * profile, and turns the page's load results into OnNavigateComplete calls and LastLoadFailure.
 * Navigate installs the page script once, before the first load, from the subclass's EventMap.
 * UsePlainBrowserSettings must come before that, since it makes InstallPageScript do nothing.
 * Subclasses override the virtual hooks to filter navigation, handle message boxes and react to
 * loads.
 */
#include "web/DHtmDlgEx.h"
#include "web/HtmDlgBridge.h"
#include "web/HtmDlgPage.h"
#include "web/HtmDlgScript.h"
#include "web/Log.h"
#include "web/RenderWatch.h"
#include "web/WebProfile.h"

#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// Maps the engine's error domain onto LoadFailureDomain; any domain without a counterpart becomes
// Other.
LoadFailureDomain FailureDomain(QWebEngineLoadingInfo::ErrorDomain domain) {
    switch (domain) {
    case QWebEngineLoadingInfo::NoErrorDomain:
        return LoadFailureDomain::None;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        return LoadFailureDomain::Connection;
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return LoadFailureDomain::Dns;
    case QWebEngineLoadingInfo::HttpErrorDomain:
        return LoadFailureDomain::Http;
    default:
        return LoadFailureDomain::Other;
    }
}
} // namespace

CDHtmDlgEx::CDHtmDlgEx(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    m_view = new QWebEngineView(this);
    m_page = new HtmDlgPage(this, ProcessProfile());
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // Silent: a failed load leaves the page empty instead of showing the engine's
    // error page; script errors only ever reach the console.
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Only succeeded and failed loads reach OnNavigateComplete; started and stopped loads are only
    // logged.
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        qCDebug(lcWeb) << "loading" << info.status() << info.url();
        // A navigation the filter cancelled ends as "stopped": the page stays as it was.
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            OnNavigateComplete(true);
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
            // Stored before the hook runs, so an override can read it through LastLoadFailure.
            m_lastFailure = {FailureDomain(info.errorDomain()), info.errorCode(), info.errorString()};
            qCDebug(lcWeb) << "load failed" << info.errorDomain() << info.errorCode() << info.errorString();
            OnNavigateComplete(false);
        }
    });
}

CDHtmDlgEx::~CDHtmDlgEx() {
    // The page goes before its view.
    delete m_page;
}

void CDHtmDlgEx::Navigate(const QUrl& url) {
    InstallPageScript();
    qCDebug(lcWeb) << "navigate" << url;
    m_page->load(url);
}

// The default filter; an override drops the "app:" rule unless it calls this one.
bool CDHtmDlgEx::OnPageNavigate(const QString& address, bool) {
    return !address.startsWith(QLatin1String("app:"));
}

std::optional<bool> CDHtmDlgEx::ShowMessage(PageMessage, const QString&) {
    return std::nullopt;
}

void CDHtmDlgEx::OnNavigateComplete(bool) {}

HtmEventMap CDHtmDlgEx::EventMap() const {
    return {};
}

// Passes true for the one reload by itself before the notice, which the game window passes only
// for the hall.
CRenderWatch* CDHtmDlgEx::WatchRenderProcess(const QString& what, const QString& text) {
    return new CRenderWatch(m_view, this, true, what, text);
}

// Undoes the constructor's silent settings and sets m_bPlain, which keeps InstallPageScript from
// adding the script and the bridge.
void CDHtmDlgEx::UsePlainBrowserSettings() {
    m_bPlain = true;
    m_view->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
}

void CDHtmDlgEx::InstallPageScript() {
    // Runs once; a plain page never gets the script, so EventMap is never read for it.
    if (m_bScriptInstalled || m_bPlain) return;
    m_bScriptInstalled = true;
    const HtmEventMap map = EventMap();
    // The channel and bridge exist only when dragging from the background is wanted; the bridge is
    // registered as "host" in the application world, the same world the script runs in.
    if (map.dragFromBackground) {
        m_bridge = new HtmDlgBridge(this);
        m_channel = new QWebChannel(this);
        m_channel->registerObject(QStringLiteral("host"), m_bridge);
        m_page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
    }
    QWebEngineScript script;
    script.setName(QStringLiteral("orvane-htmdlg"));
    script.setSourceCode(HtmDlgScript(map));
    // Injected at document creation into every frame, so the behaviours are in place before the
    // page's own scripts run.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    // Added to the page's script collection, so it applies to every later load, not only the
    // first.
    m_page->scripts().insert(script);
}
