#pragma once
// The page of a CDHtmDlgEx: its navigations and message boxes go to the dialog;
// the boxes the dialog leaves to the page are the launcher's skinned page boxes.
#include "web/PageDialogs.h"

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
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;

private:
    CDHtmDlgEx* m_dialog;
    PageDialogs* m_boxes;
};
