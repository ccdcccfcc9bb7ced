/*
 * Shows a skinned sign-in dialog that makes its page on the first show, keeps the page filling the
 * area inside caption and border on each resize, and calls done(IDCANCEL) when the page emits
 * SignInComplete. An application-wide event filter, installed in the constructor and removed in
 * the destructor, drops Enter and Esc aimed at any widget of this window. The close button and a
 * window-manager close both hide the dialog and schedule its deletion. OnOK and OnCancel are left
 * empty.
 */
#include "web/QQLogin.h"

#include "skin/SkinImage.h"
#include "web/Log.h"
#include "web/QQHtml.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

namespace {

constexpr int kCaption = 30;
constexpr int kBorder = 4;

} // namespace

CQQLogin::CQQLogin(QWidget* parent) : CDlgEx(parent) {
    // The filter sits on the application rather than on this widget, so key events sent to the
    // page's own child widgets pass through eventFilter too.
    qApp->installEventFilter(this);
}

CQQLogin::~CQQLogin() {
    qApp->removeEventFilter(this);
}

bool CQQLogin::OnInitDialog() {
    CDlgEx::OnInitDialog();
    SetTitle(QStringLiteral("QQ账号安全登录"));
    FrameStyle frame = SmallDialogFrame(LoadSkinImage(134), LoadSkinImage(132));
    frame.captionHeight = kCaption;
    frame.border = kBorder;
    SetSkin(frame);
    resize(790, 525);
    return true;
}

void CQQLogin::showEvent(QShowEvent* event) {
    CDlgEx::showEvent(event);
    // The page is made only once; later shows reuse it with the address it got then.
    if (!m_page) {
        m_page = new CQQHtml(this);
        m_page->m_strUrl = m_strUrl;
        connect(m_page, &CQQHtml::SignInComplete, this, [this] {
            // Frame and page hide; what follows is the login page's business.
            done(IDCANCEL);
        });
        PlacePage();
        m_page->show();
    }
}

void CQQLogin::resizeEvent(QResizeEvent* event) {
    CDlgEx::resizeEvent(event);
    PlacePage();
}

void CQQLogin::PlacePage() {
    // Example: at 790 x 525 the page is placed at x 4, y 30, with a size of 782 x 491.
    if (m_page) m_page->setGeometry(kBorder, kCaption, width() - 2 * kBorder, height() - kCaption - kBorder);
}

void CQQLogin::OnCloseButton() {
    qCDebug(lcWeb) << "sign-in window closed";
    hide();
    deleteLater();
}

void CQQLogin::closeEvent(QCloseEvent* event) {
    // A dialog already hidden by the close button is not visible here, so OnCloseButton and its
    // deleteLater do not run a second time.
    if (isVisible()) OnCloseButton();
    event->accept();
}

void CQQLogin::OnOK() {}

void CQQLogin::OnCancel() {}

bool CQQLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only widgets whose top-level window is this dialog are affected; ShortcutOverride is
        // caught as well as KeyPress, so a shortcut cannot take the key first.
        const bool ours = watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this;
        // Enter and Esc reach neither the frame nor the page: no ending, no submitting.
        if (ours && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) return true;
    }
    return CDlgEx::eventFilter(watched, event);
}
