/*
 * Sends the engine's navigation requests and script message boxes to the owning dialog. Addresses
 * that IsRefusedPageAddress rejects stop here, the dialog decides the rest, and PageDialogs shows
 * the boxes the dialog leaves to the page.
 */
#include "web/HtmDlgPage.h"
#include "web/DHtmDlgEx.h"
#include "web/Log.h"
#include "webrules/AddressText.h"

HtmDlgPage::HtmDlgPage(CDHtmDlgEx* dialog, QWebEngineProfile* profile)
    : QWebEnginePage(profile, dialog), m_dialog(dialog), m_boxes(new PageDialogs(this, dialog)) {}

bool HtmDlgPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (IsRefusedPageAddress(url)) {
        // Only the scheme goes to the log, never the whole address.
        qCWarning(lcWeb) << "navigation refused:" << url.scheme() << "address";
        return false;
    }
    return m_dialog->OnPageNavigate(AddressText(url), isMainFrame);
}

void HtmDlgPage::javaScriptAlert(const QUrl&, const QString& msg) {
    // An empty answer from ShowMessage leaves the box to PageDialogs; for confirm and prompt a
    // given answer is the result.
    if (!m_dialog->ShowMessage(PageMessage::Alert, msg)) m_boxes->Alert(msg);
}

bool HtmDlgPage::javaScriptConfirm(const QUrl&, const QString& msg) {
    if (auto answer = m_dialog->ShowMessage(PageMessage::Confirm, msg)) return *answer;
    return m_boxes->Confirm(msg);
}

bool HtmDlgPage::javaScriptPrompt(const QUrl&, const QString& msg, const QString& defaultValue,
                                  QString* result) {
    if (auto answer = m_dialog->ShowMessage(PageMessage::Prompt, msg)) return *answer;
    return m_boxes->Prompt(msg, defaultValue, result);
}
