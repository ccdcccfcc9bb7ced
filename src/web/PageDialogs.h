#pragma once
// The message boxes of one page: its alert, confirm and prompt boxes and the
// engine's own question before the page is left, all in the launcher's skinned
// box titled "来自网页的消息" with Chinese buttons and texts. A page that has
// shown three boxes within ten seconds gets no more until it loads again: alert
// is dismissed, confirm cancelled, prompt left without text, and the question
// before leaving lets the page go (a page must not keep the user by flooding).
#include "webrules/PageDialogLimit.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class CMessageBox;
class QWebEnginePage;
class QWidget;
class QWindow;

class PageDialogs : public QObject {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("来自网页的消息");
    // What the box asks instead of the engine's English question before a page is left.
    static inline const QString kLeaveQuestion =
        QStringLiteral("确定要离开此页吗？\n您所做的更改可能不会保存。");

    // Counts the boxes of `page` (anew from each load it starts). The boxes belong
    // to `owner`, a window of this process, or, when it is null, to the native
    // window `foreignOwner` (of another process; 0: none).
    PageDialogs(QWebEnginePage* page, QWidget* owner, std::uintptr_t foreignOwner = 0);
    ~PageDialogs() override;

    void Alert(const QString& text);
    bool Confirm(const QString& text);
    bool Prompt(const QString& text, const QString& defaultText, QString* result);

    // From now on every box is answered at once (a confirm with yes, so that the
    // page lets go), and one that is open is closed: nothing the page asks holds
    // up the end of the process.
    void AnswerAtOnce();

    // The engine asks its question before a page is left as a confirm box with
    // this text.
    static bool IsLeaveQuestion(const QString& text);

private:
    // Runs a box of `type` (MsgBoxType); the box's result. `input` asks for a text
    // field holding it, and receives what it holds when the box closes.
    int Run(int type, const QString& text, QString* input);
    bool Shows();

    PageDialogLimit m_limit;
    QPointer<QWidget> m_owner;
    std::uintptr_t m_foreignOwner = 0;
    std::unique_ptr<QWindow> m_foreignWindow;
    QPointer<CMessageBox> m_box;
    bool m_bAnswerAtOnce = false;
};
