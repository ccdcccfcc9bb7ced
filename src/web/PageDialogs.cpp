/*
 * Turns a page's alert, confirm and prompt requests into modal skinned boxes, with a limit that
 * decides whether each box is shown or answered unseen. Each public call checks the answer-at-once
 * flag first, then the limit through Shows, then opens the box through Run. Run keeps the open box
 * in m_box so that AnswerAtOnce can close it. The limit starts afresh each time the page starts a
 * load.
 */
#include "web/PageDialogs.h"

#include "skin/DlgResult.h"
#include "skin/MessageBox.h"
#include "web/Log.h"

#include <QCoreApplication>
#include <QWebEnginePage>
#include <QWindow>
#include <chrono>

namespace {

// Milliseconds of the monotonic clock, the time base the limit counts in; changes to the wall
// clock cannot stretch or shrink its window.
std::chrono::milliseconds SteadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

PageDialogs::PageDialogs(QWebEnginePage* page, QWidget* owner, std::uintptr_t foreignOwner)
    : QObject(page), m_owner(owner), m_foreignOwner(foreignOwner) {
    // A page that loads again gets its full allowance of boxes back.
    connect(page, &QWebEnginePage::loadStarted, this, [this] { m_limit.Reset(); });
}

PageDialogs::~PageDialogs() = default;

// Compared with the translated text, so the check matches in whatever language the engine's
// strings are translated to.
bool PageDialogs::IsLeaveQuestion(const QString& text) {
    // The engine's own text, translated as the engine translates it.
    return text == QCoreApplication::translate(
                       "QWebEnginePage",
                       "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

void PageDialogs::AnswerAtOnce() {
    m_bAnswerAtOnce = true;
    // Rejecting the open box ends its exec inside Run, so the page's pending call returns.
    if (m_box) m_box->reject();
}

bool PageDialogs::Shows() {
    if (m_limit.Allow(SteadyNow())) return true;
    qCDebug(lcWeb) << "page box answered without showing it: too many in a row";
    return false;
}

void PageDialogs::Alert(const QString& text) {
    if (!m_bAnswerAtOnce && Shows()) Run(static_cast<int>(MsgBoxType::Ok), text, nullptr);
}

bool PageDialogs::Confirm(const QString& text) {
    // Yes, so that a question before leaving lets the page go.
    if (m_bAnswerAtOnce) return true;
    const bool leave = IsLeaveQuestion(text);
    // Unseen, only the leave question is answered yes; any other confirm is answered no.
    if (!Shows()) return leave;
    return Run(static_cast<int>(MsgBoxType::OkCancel), leave ? kLeaveQuestion : text, nullptr) ==
           static_cast<int>(DlgResult::Ok);
}

bool PageDialogs::Prompt(const QString& text, const QString& defaultText, QString* result) {
    // Unanswered prompts return false and leave *result untouched.
    if (m_bAnswerAtOnce || !Shows()) return false;
    QString input = defaultText;
    if (Run(static_cast<int>(MsgBoxType::OkCancel), text, &input) != static_cast<int>(DlgResult::Ok))
        return false;
    *result = input;
    return true;
}

int PageDialogs::Run(int type, const QString& text, QString* input) {
    CMessageBox box(m_owner);
    box.SetContent(type, text);
    box.SetBoxTitle(kTitle);
    if (input) box.SetInput(*input);
    // Without a widget owner in this process, the box is made transient for the other process's
    // window, which is wrapped once and kept in m_foreignWindow for later boxes.
    if (!m_owner && m_foreignOwner) {
        // Kept above the window of the other process that shows the page.
        box.winId();
        if (!m_foreignWindow) m_foreignWindow.reset(QWindow::fromWinId(static_cast<WId>(m_foreignOwner)));
        if (QWindow* w = box.windowHandle()) w->setTransientParent(m_foreignWindow.get());
    }
    // The box lives on the stack, and m_box points to it only while exec runs.
    m_box = &box;
    const int result = box.exec();
    m_box = nullptr;
    // Read back whatever the result; Prompt uses the text only on Ok.
    if (input) *input = box.InputText();
    return result;
}
