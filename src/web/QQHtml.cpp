/*
 * Runs the external sign-in in a page of the process's profile and watches both its navigations
 * and the profile's cookie store. Callback addresses reached by the page or its frames are
 * collected, and the sign-in cookie is tracked by identity as the store adds and removes it.
 * CheckCompletion runs after each completed load and each added cookie, and it emits
 * SignInComplete when a collected callback would receive a usable cookie. Showing or hiding the
 * window loads the start address again, and requests for new windows load in this page.
 */
#include "web/QQHtml.h"

#include "core/PortalConfig.h"
#include "web/HtmDlgPage.h"
#include "web/Log.h"
#include "web/RenderWatch.h"
#include "web/WebProfile.h"
#include "webrules/AddressText.h"
#include "webrules/SignInRules.h"

#include <QWebEngineCookieStore>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

// Converts a host from the portal configuration into the UTF-16 text the address rules compare.
std::u16string Host(const std::string& host) {
    return QString::fromStdString(host).toStdU16String();
}

} // namespace

CQQHtml::CQQHtml(QWidget* frame) : CDHtmDlgEx(frame) {
    // The service's own pages in a plain browser window.
    UsePlainBrowserSettings();
    QWebEngineCookieStore* store = ProcessProfile()->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &CQQHtml::OnCookieAdded);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &CQQHtml::OnCookieRemoved);
    // Makes the store report the cookies it already holds through cookieAdded, so a sign-in cookie
    // that is present from earlier is tracked too.
    store->loadAllCookies();
    WatchRenderProcess(QStringLiteral("sign-in page"), QStringLiteral("登录页面意外停止，点击重新载入"));
    // A window the sign-in opens (window.open, a link with a target) is shown in
    // this page instead: the engine makes no window of its own for a request left
    // unanswered, and the address still passes the navigation filter.
    connect(Page(), &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        qCDebug(lcWeb) << "sign-in page opens" << request.requestedUrl() << "in place of a new window";
        // Invalid, empty or refused addresses are dropped; the request itself is never answered,
        // so no new window appears.
        if (request.requestedUrl().isValid() && !request.requestedUrl().isEmpty() &&
            !IsRefusedPageAddress(request.requestedUrl()))
            Page()->load(request.requestedUrl());
    });
}

void CQQHtml::showEvent(QShowEvent* event) {
    CDHtmDlgEx::showEvent(event);
    Navigate(QUrl(m_strUrl));
}

void CQQHtml::hideEvent(QHideEvent* event) {
    CDHtmDlgEx::hideEvent(event);
    // A hidden page starts the sign-in again; it stops before QQ's authorisation.
    Navigate(QUrl(m_strUrl));
}

bool CQQHtml::OnPageNavigate(const QString& address, bool isMainFrame) {
    const std::u16string u = address.toStdU16String();
    const PortalConfig& portal = Portal();
    // Checked before the base class's filter, so this step is refused while hidden whatever that
    // filter allows.
    if (IsQQAuthorizeAddress(u, Host(portal.qqOAuthHost)) && !isVisible()) {
        qCDebug(lcWeb) << "QQ authorisation refused while the sign-in page is hidden";
        return false;
    }
    if (!CDHtmDlgEx::OnPageNavigate(address, isMainFrame)) return false;
    // A new main-frame page drops the callbacks collected for the previous one; navigations in
    // frames add to the current list.
    if (isMainFrame) m_callbacks.clear();
    if (IsSignInCallback(u, Host(portal.extLoginHost))) {
        qCDebug(lcWeb) << "sign-in callback" << address << (isMainFrame ? "" : "(in a frame)");
        m_callbacks.append(QUrl(address));
    }
    return true;
}

void CQQHtml::OnNavigateComplete(bool) {
    CheckCompletion();
}

void CQQHtml::OnCookieAdded(const QNetworkCookie& cookie) {
    if (cookie.name() != QByteArray(kSignInCookie.data(), kSignInCookie.size())) return;
    // A cookie with the same name, domain and path is replaced, so the list holds only the latest
    // value of each.
    m_signInCookies.removeIf([&](const QNetworkCookie& c) { return c.hasSameIdentifier(cookie); });
    m_signInCookies.append(cookie);
    // A callback in a frame has no completed load of its own to wait for.
    CheckCompletion();
}

void CQQHtml::OnCookieRemoved(const QNetworkCookie& cookie) {
    m_signInCookies.removeIf([&](const QNetworkCookie& c) { return c.hasSameIdentifier(cookie); });
}

void CQQHtml::CheckCompletion() {
    for (const QUrl& callback : std::as_const(m_callbacks)) {
        for (const QNetworkCookie& cookie : std::as_const(m_signInCookies)) {
            // A cookie counts only when it has a value, its text passes CookieTextFits and it
            // would be sent to the callback address.
            if (cookie.value().isEmpty() || !CookieTextFits(cookie) || !CookieSentTo(cookie, callback))
                continue;
            qCDebug(lcWeb) << "sign-in complete at" << callback;
            // Clearing the callbacks and returning keeps one callback from completing the sign-in
            // twice.
            m_callbacks.clear();
            m_bCompleted = true;
            emit SignInComplete();
            return;
        }
    }
}

std::optional<bool> CQQHtml::ShowMessage(PageMessage kind, const QString& text) {
    // Prompts are always closed at once with false, before or after completion.
    if (kind == PageMessage::Prompt) {
        qCDebug(lcWeb) << "sign-in page's prompt closed:" << text;
        return false;
    }
    // Before completion, or after the one box already dismissed, the box is left to the usual
    // handling.
    if (!m_bCompleted || m_bBoxDismissed) return std::nullopt;
    m_bBoxDismissed = true;
    qCDebug(lcWeb) << "sign-in page's message after completion dismissed:" << text;
    // The dismissed box answers a confirm with no and an alert with yes.
    return kind == PageMessage::Confirm ? std::optional<bool>(false) : std::optional<bool>(true);
}
