#include "web/LoginBkDlg.h"

#include "core/PortalConfig.h"
#include "platform/X11Window.h"
#include "skin/DlgResult.h"
#include "web/Log.h"
#include "web/LoginBackground.h"
#include "web/LoginDlg.h"
#include "web/ProfileEndpoint.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

QString LoginPageAddress() {
    return QStringLiteral("http://") + QString::fromStdString(Portal().userHost) +
           QStringLiteral("/yxorvn/wd");
}

} // namespace

CLoginBkDlg::CLoginBkDlg(std::uint64_t owner, int ownerTabs)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint), m_owner(owner),
      m_ownerTabs(ownerTabs) {
    OnInitDialog();
}

CLoginBkDlg::~CLoginBkDlg() {
    delete m_loginDlg;
}

void CLoginBkDlg::OnInitDialog() {
    setWindowTitle(QStringLiteral("6182Orvane"));
    // The login page first: it loads while the background (prepared on a thread
    // since the engine started) is put in place.
    m_loginDlg = new CLoginDlg(LoginPageAddress(), this, m_owner, m_ownerTabs);
    m_loginDlg->Create();
    LoginBackground background = TakeLoginBackground();
    m_pBkImage = background.picture;
    m_nBkWidth = m_pBkImage.width();
    m_nBkHeight = m_pBkImage.height();
    if (m_pBkImage.isNull()) qCWarning(lcWeb) << "login background image 129 is missing";

    // Per-pixel transparency needs a compositing manager; without one the window
    // takes the shape of the image's opaque part.
    m_bTranslucent = platform::HasCompositingManager();
    if (m_bTranslucent)
        setAttribute(Qt::WA_TranslucentBackground);
    else if (!m_pBkImage.isNull())
        setMask(background.shape);
    setFixedSize(qMax(m_nBkWidth, 1), qMax(m_nBkHeight, 1));

    // Centred on the screen, its top-left corner kept inside the work area.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        QPoint at = area.center() - QPoint(width() / 2, height() / 2);
        at.setX(qMax(at.x(), area.left()));
        at.setY(qMax(at.y(), area.top()));
        move(at);
    }

    PlaceLoginPage();
    qCDebug(lcWeb) << "login background ready";

    // A login page whose main window is gone (closed, crashed, killed) has nobody
    // to hand its login to: it ends, as the game window does.
    if (m_owner != 0) {
        m_ownerWatch.setInterval(800);
        connect(&m_ownerWatch, &QTimer::timeout, this, &CLoginBkDlg::CheckOwner);
        m_ownerWatch.start();
    }
}

void CLoginBkDlg::CheckOwner() {
    // Its X window, not its endpoint: a stopped or hung launcher still has it.
    if (platform::IsNativeWindow(m_owner)) return;
    m_ownerWatch.stop();
    qCDebug(lcWeb) << "main window" << m_owner << "is gone; the login ends";
    // Leaves every loop, a message box of the page included; the login counts as given up.
    QCoreApplication::exit(0);
}

void CLoginBkDlg::reject() {
    done(static_cast<int>(DlgResult::Cancel));
}

void CLoginBkDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PlaceLoginPage();
    if (!m_profileEndpoint) m_profileEndpoint = new ProfileEndpoint(this);
    // The window manager keeps the background with the main window (above it,
    // minimised with it). Qt sets its own owner when it maps the window, so this
    // comes once it is mapped.
    if (m_owner != 0)
        QTimer::singleShot(0, this, [this] {
            if (!platform::IsNativeWindow(m_owner)) return;
            platform::SetNativeTransientFor(winId(), m_owner);
            // The manager restacks the background with its new owner; the page stays on top.
            RaiseLoginPage();
        });
}

void CLoginBkDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_bTranslucent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    } else {
        painter.fillRect(rect(), Qt::black);
    }
    painter.drawImage(0, 0, m_pBkImage);
}

void CLoginBkDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    PlaceLoginPage();
}

void CLoginBkDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceLoginPage();
}

void CLoginBkDlg::RaiseLoginPage() {
    if (m_loginDlg && m_loginDlg->isVisible()) m_loginDlg->raise();
}

void CLoginBkDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Raised with a click or on activation, the background must not cover its page.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) RaiseLoginPage();
}

void CLoginBkDlg::PlaceLoginPage() {
    if (m_loginDlg) m_loginDlg->setGeometry(geometry());
}

void CLoginBkDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept(); // Enter does nothing here
        return;
    }
    QDialog::keyPressEvent(event);
}

void CLoginBkDlg::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (QWindow* handle = windowHandle(); handle && handle->startSystemMove()) return;
    m_bOwnMove = true;
    m_grabOffset = event->globalPosition().toPoint() - pos();
}

void CLoginBkDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_bOwnMove) move(event->globalPosition().toPoint() - m_grabOffset);
    QDialog::mouseMoveEvent(event);
}

void CLoginBkDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_bOwnMove = false;
    QDialog::mouseReleaseEvent(event);
}
