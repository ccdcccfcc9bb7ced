#include "web/GmWndView.h"

#include "web/StartUrl.h"
#include "web/WebLog.h"
#include "web/WebProfile.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWindow>

#include <memory>

namespace {

// The game page: its message boxes belong to the main window (another process),
// and a close answers them at once.
class GamePage : public QWebEnginePage {
public:
    GamePage(std::uintptr_t mainWindow, QObject* parent)
        : QWebEnginePage(ProcessProfile(), parent), m_mainWindow(mainWindow) {}

    void AnswerAtOnce() {
        m_answerAtOnce = true;
        if (m_dialog) m_dialog->reject();
    }

protected:
    void javaScriptAlert(const QUrl&, const QString& msg) override {
        if (m_answerAtOnce) return;
        QMessageBox box(QMessageBox::Warning, kTitle, msg, QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        Run(box);
    }
    bool javaScriptConfirm(const QUrl&, const QString& msg) override {
        if (m_answerAtOnce) return true;
        QMessageBox box(QMessageBox::Question, kTitle, msg, QMessageBox::Ok | QMessageBox::Cancel);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        return Run(box) == QMessageBox::Ok;
    }
    bool javaScriptPrompt(const QUrl&, const QString& msg, const QString& def, QString* result) override {
        if (m_answerAtOnce) return false;
        QInputDialog box;
        box.setWindowTitle(kTitle);
        box.setOkButtonText(QStringLiteral("确定"));
        box.setCancelButtonText(QStringLiteral("取消"));
        box.setLabelText(msg);
        box.setTextValue(def);
        if (Run(box) != QDialog::Accepted) return false;
        *result = box.textValue();
        return true;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override {
        qCDebug(lcWeb) << "game page" << static_cast<int>(level) << source << line << message;
    }

private:
    static inline const QString kTitle = QStringLiteral("来自网页的消息");

    int Run(QDialog& box) {
        box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
        if (m_mainWindow) {
            box.winId();
            if (!m_owner) m_owner.reset(QWindow::fromWinId(static_cast<WId>(m_mainWindow)));
            if (QWindow* w = box.windowHandle()) w->setTransientParent(m_owner.get());
        }
        m_dialog = &box;

        const int r = box.exec();
        m_dialog = nullptr;
        return r;
    }

    const std::uintptr_t m_mainWindow;
    bool m_answerAtOnce = false;
    QPointer<QDialog> m_dialog;
    std::unique_ptr<QWindow> m_owner;
};

} // namespace

CGmWndView::CGmWndView(bool hall, std::uintptr_t mainWindow, QWidget* parent) : QWebEngineView(parent) {
    auto* page = new GamePage(mainWindow, this);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, hall);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &QWebEnginePage::titleChanged, this, [this](const QString& title) { m_gameTitle = title; });
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        m_gameUrl = page->url().toString(QUrl::FullyEncoded);
        qCDebug(lcWeb) << "game page loaded" << ok << m_gameUrl;
        emit navigateComplete();
    });
}

CGmWndView::~CGmWndView() = default;

void CGmWndView::OnInitialUpdate() {
    setUrl(QUrl(g_strStartUrl));
}

void CGmWndView::Refresh() {
    reload();
}

void CGmWndView::SetMuted(bool muted) {
    page()->setAudioMuted(muted);
}

void CGmWndView::DismissPageDialogs() {
    static_cast<GamePage*>(page())->AnswerAtOnce();
}
