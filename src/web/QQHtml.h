#pragma once
// The page of the external sign-in window: the QQ, Weibo or Weixin sign-in that
// the login page asked for, in this process's web profile, so the cookie the
// sign-in leaves reaches the login page. It loads m_strUrl whenever it is shown
// or hidden, refuses QQ's authorisation step while hidden, and announces
// completion once the external-login server's callback address has been reached
// and the "Pauth" cookie is there for it.
#include "web/DHtmDlgEx.h"

#include <QList>
#include <QNetworkCookie>
#include <QUrl>

class CQQHtml : public CDHtmDlgEx {
    Q_OBJECT
public:
    explicit CQQHtml(QWidget* frame);

    bool OnPageNavigate(const QString& address, bool isMainFrame) override;
    // After completion the page's first message box is dismissed unseen: the
    // window it would belong to is hidden. A prompt box, which stands for the
    // browser's own dialog frames, is closed at once, without text.
    std::optional<bool> ShowMessage(PageMessage kind, const QString& text) override;

    QString m_strUrl;

signals:
    void SignInComplete();

protected:
    void OnNavigateComplete(bool ok) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnCookieAdded(const QNetworkCookie& cookie);
    void OnCookieRemoved(const QNetworkCookie& cookie);
    // Completes when a callback address has been reached and the cookie is there for it.
    void CheckCompletion();

    QList<QNetworkCookie> m_signInCookies; // the store's "Pauth" cookies
    QList<QUrl> m_callbacks;               // callback addresses reached (any frame) since the last page
    bool m_bCompleted = false;
    bool m_bBoxDismissed = false; // the one box after completion
};
