#pragma once
// The page of a CDHtmDlgEx: its navigations and message boxes go to the dialog.
#include <QWebEnginePage>

class CDHtmDlgEx;

class HtmDlgPage : public QWebEnginePage {
    Q_OBJECT
public:
    HtmDlgPage(CDHtmDlgEx* dialog, QWebEngineProfile* profile);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;

private:
    CDHtmDlgEx* m_dialog;
};
