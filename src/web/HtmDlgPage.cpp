#include "web/HtmDlgPage.h"
#include "web/AddressText.h"
#include "web/DHtmDlgEx.h"

HtmDlgPage::HtmDlgPage(CDHtmDlgEx* dialog, QWebEngineProfile* profile)
    : QWebEnginePage(profile, dialog), m_dialog(dialog) {}

bool HtmDlgPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    return m_dialog->OnPageNavigate(AddressText(url), isMainFrame);
}

void HtmDlgPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
    if (!m_dialog->ShowMessage(PageMessage::Alert, msg)) QWebEnginePage::javaScriptAlert(securityOrigin, msg);
}

bool HtmDlgPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
    if (auto answer = m_dialog->ShowMessage(PageMessage::Confirm, msg)) return *answer;
    return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}
