#pragma once
// Watches the render process of a view's page: when it ends, the end is logged
// with its status, and the page is reloaded or the notice shown as the
// RenderRecovery of the window decides. The notice's button, and any later
// load of the page that succeeds, take the notice away.
#include "web/RenderRecovery.h"

#include <QObject>
#include <QRect>
#include <QString>

class CPageStoppedNotice;
class QWebEngineView;
class QWidget;

class CRenderWatch : public QObject {
    Q_OBJECT
public:
    // `what` names the page in the log; the notice, with `text`, covers `noticeParent`.
    CRenderWatch(QWebEngineView* view, QWidget* noticeParent, bool autoReload, const QString& what,
                 const QString& text);

    bool NoticeShown() const;
    // The notice's panel, in the coordinates of the notice's parent.
    QRect NoticePanel() const;

signals:
    // The page's render process ended (before the reload or the notice).
    void pageEnded();
    void noticeShown();

private:
    void ShowNotice();
    void Reload();

    QWebEngineView* m_view;
    CPageStoppedNotice* m_notice;
    RenderRecovery m_recovery;
    QString m_strWhat;
};

// The notice of a game tab's page.
inline const QString kGamePageStopped = QStringLiteral("游戏页面意外停止，点击重新载入");
