#include "web/LoginDlg.h"

#include "core/PortalConfig.h"
#include "ipc/Link.h"
#include "ipc/Messages.h"
#include "platform/OpenAddress.h"
#include "platform/X11Window.h"
#include "skin/MessageBox.h"
#include "web/ExternalLogin.h"
#include "web/Log.h"
#include "web/RenderWatch.h"
#include "webrules/PageCommand.h"
#include "webrules/PictureRegion.h"
#include "webrules/StartUrl.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

namespace {

// A shape that leaves nothing of the window visible (an empty region would
// remove the shape instead).
const QRegion kNothingVisible(-1, -1, 1, 1);

// How often the picture is read while a page settles after a load, and how soon
// after the page repaints.
constexpr int kFastGrabMs = 200;
constexpr int kFastGrabs = 15;
constexpr int kRepaintGrabMs = 400;
// Reading the picture costs the page's thread tens of milliseconds. Repaints that
// change nothing of it (a blinking caret in the account field) are read less and
// less often, down to one read in 400 ms << 3 = 3.2 s; a changed picture, a load
// or a click brings the next read back to 400 ms.
constexpr int kMaxQuietShift = 3;
// A login page that could not be loaded (the user centre down or out of reach) is
// asked for again this often, until it comes: the background alone offers nothing.
constexpr int kReloadMs = 3000;
// After this many failed loads in a row the user learns why; the retries go on.
constexpr int kFailuresBeforeMessage = 3;

QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The address when it is a web address with a host; nullopt for anything else.
std::optional<QUrl> WebAddress(std::u16string_view text) {
    if (!IsOpenableAddress(text)) return std::nullopt;
    QUrl url(ToQString(text));
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return url;
}

std::chrono::milliseconds SteadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

CLoginDlg::CLoginDlg(const QString& url, QWidget* owner, std::uintptr_t mainWindow, int mainWindowTabs)
    : CDHtmDlgEx(owner, Qt::Tool | Qt::FramelessWindowHint), m_strUrl(url), m_hMainWnd(mainWindow),
      m_nMainWndTabs(mainWindowTabs) {
    setWindowTitle(QStringLiteral("6182Orvane"));
    m_maskTimer = new QTimer(this);
    connect(m_maskTimer, &QTimer::timeout, this, [this] {
        const bool changed = RenewColourKeyMask();
        if (m_nFastGrabs > 0 && --m_nFastGrabs > 0) return;
        m_maskTimer->stop();
        m_nQuietGrabs = changed ? 0 : std::min(m_nQuietGrabs + 1, kMaxQuietShift);
    });
    qApp->installEventFilter(this);
    // A page whose render process ended is blank: nothing of it stays visible
    // until it is back, or until the notice shows in the middle of the window.
    CRenderWatch* watch =
        WatchRenderProcess(QStringLiteral("login page"), QStringLiteral("登录页面意外停止，点击重新载入"));
    connect(watch, &CRenderWatch::pageEnded, this, [this] {
        m_bPageEnded = true;
        m_maskTimer->stop();
        m_lastPicture = QImage();
        setMask(kNothingVisible);
    });
    connect(watch, &CRenderWatch::noticeShown, this, [this, watch] {
        setMask(QRegion(watch->NoticePanel()));
        if (!isVisible()) show();
        raise();
    });
}

CLoginDlg::~CLoginDlg() {
    qApp->removeEventFilter(this);
    if (m_failureBox) m_failureBox->close();
}

void CLoginDlg::Create() {
    setMask(kNothingVisible);
    Navigate(QUrl(m_strUrl));
}

HtmEventMap CLoginDlg::EventMap() const {
    // No image buttons and no dragging on this page; presses, releases and moves
    // on body, cells and divs still lose their default action.
    HtmEventMap map;
    map.imageButtons = false;
    map.dragFromBackground = false;
    return map;
}

bool CLoginDlg::OnPageNavigate(const QString& address, bool) {
    const std::u16string u = address.toStdU16String();
    if (IsCommandAddress(u)) {
        // Carried out once the engine has its answer: the command may wait for the
        // main window or show a message box.
        QMetaObject::invokeMethod(
            this, [this, u] { RunCommand(u); }, Qt::QueuedConnection);
        return false;
    }
    const std::u16string extHost = QString::fromStdString(Portal().extLoginHost).toStdU16String();
    if (SignInAddressService(u, extHost) != SignInService::None) {
        const QString title = ToQString(SignInTitle(u));
        QMetaObject::invokeMethod(
            this, [this, address, title] { OpenExternalLogin(this, address, title); }, Qt::QueuedConnection);
        return false;
    }
    return true;
}

void CLoginDlg::RunCommand(const std::u16string& address) {
    if (m_bEnded || m_bBusy) {
        qCDebug(lcWeb) << "command ignored:" << ToQString(address);
        return;
    }
    m_bBusy = true;
    qCDebug(lcWeb) << "command" << ToQString(address);
    switch (ParseCommand(address)) {
    case PageCommandKind::LoadGame:
        LoadGame(address);
        break;
    case PageCommandKind::ExitGame:
        EndOwner(DlgResult::Cancel);
        break;
    case PageCommandKind::Minimize:
        Minimize();
        break;
    case PageCommandKind::OpenUrls:
        OpenUrls(address);
        break;
    case PageCommandKind::NotACommand:
    case PageCommandKind::Unknown:
        break;
    }
    m_bBusy = false;
}

void CLoginDlg::LoadGame(std::u16string_view address) {
    const LoadGameArgs args = ParseLoadGame(address);
    if (!LoadGameOpensGame(address) || !WebAddress(args.gameAddress)) {
        // No game opens at a local file, a script or no address at all: nothing
        // is handed over, and the page stays for another try.
        qCWarning(lcWeb) << "login refused: no web address to open the game at:"
                         << ToQString(args.gameAddress);
        return;
    }
    const std::optional<std::u16string> text = DecodeLoginText(args.loginText);
    if (!text) {
        qCWarning(lcWeb) << "login text of" << args.loginText.size() << "characters is too long; refused";
        return;
    }
    const LoginName name = SplitLoginText(*text);
    const std::u16string server = ShortServerName(name.server);
    const ipc::Message handOff = ipc::LoginHandOff{ToQString(*text).toStdString()}.ToMessage();
    const std::int64_t accepted = ipc::SendMessage(m_hMainWnd, handOff);
    qCDebug(lcWeb) << "login" << ToQString(*text) << (accepted ? "accepted" : "refused");
    if (accepted) {
        g_strStartUrl = ToQString(args.gameAddress);
        EndOwner(DlgResult::Ok);
        return;
    }
    const QString message = ToQString(RefusalMessage(name.account, server));
    qCDebug(lcWeb) << "refusal:" << message;
    AppMessageBox(nullptr, MsgBoxType::Ok, message);
    EndOwner(DlgResult::Cancel);
}

void CLoginDlg::Minimize() {
    if (m_nMainWndTabs > 0) {
        EndOwner(DlgResult::Cancel);
        return;
    }
    // The first tab minimises the main window (this system has no User Account
    // Control, under which the background would be minimised instead).
    platform::IconifyNativeWindow(m_hMainWnd);
}

void CLoginDlg::OpenUrls(std::u16string_view address) {
    const std::u16string target = OpenUrlsTarget(address);
    const std::optional<QUrl> url = WebAddress(target);
    if (!url) {
        qCDebug(lcWeb) << "openurls refused:" << ToQString(target);
        return;
    }
    // A page (or any frame in it) asking again and again starts the browser once a second at most.
    if (!m_openThrottle.Allow(SteadyNow())) {
        qCDebug(lcWeb) << "openurls dropped, too soon after the last:" << ToQString(target);
        return;
    }
    platform::OpenAddress(url->toString(QUrl::FullyEncoded).toStdString());
}

void CLoginDlg::EndOwner(DlgResult result) {
    m_bEnded = true;
    if (auto* owner = qobject_cast<QDialog*>(parentWidget())) owner->done(static_cast<int>(result));
}

void CLoginDlg::OnNavigateComplete(bool ok) {
    if (ok) m_bPageEnded = false;
    if (!ok && !m_bShown && !m_bEnded) {
        qCDebug(lcWeb) << "login page failed to load; again in" << kReloadMs << "ms";
        if (++m_nLoadFailures == kFailuresBeforeMessage) ShowLoadFailure();
        QTimer::singleShot(kReloadMs, this, [this] {
            if (!m_bShown && !m_bEnded) Navigate(QUrl(m_strUrl));
        });
        return;
    }
    if (ok) {
        m_nLoadFailures = 0;
        if (m_failureBox) m_failureBox->close();
    }
    if (ok && !m_bShown) {
        m_bShown = true;
        qCDebug(lcWeb) << "login page loaded";
        show();
        activateWindow(); // the page's fields take the account
        m_bRaisePending = true;
    }
    WatchPicture(kFastGrabs);
}

void CLoginDlg::ShowLoadFailure() {
    const QString text = LoginLoadFailureText(LastLoadFailure());
    qCWarning(lcWeb) << "login page failed to load" << m_nLoadFailures
                     << "times in a row:" << LastLoadFailure().description << LastLoadFailure().code;
    // Not modal: the page is asked for again behind the box, and the box goes
    // when the page comes.
    auto* box = new CMessageBox(nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->SetContent(static_cast<int>(MsgBoxType::Ok), text);
    m_failureBox = box;
    box->show();
}

void CLoginDlg::WatchPicture(int fastGrabs) {
    if (!m_bShown) return;
    if (fastGrabs > 0) {
        m_nFastGrabs = fastGrabs;
        m_nQuietGrabs = 0;
        m_maskTimer->start(kFastGrabMs);
    } else if (!m_maskTimer->isActive()) {
        m_nFastGrabs = 0;
        m_maskTimer->start(kRepaintGrabMs << m_nQuietGrabs);
    }
}

bool CLoginDlg::RenewColourKeyMask() {
    // Reading the picture repaints the view; those paints are not news.
    if (m_bPageEnded) return false;
    m_bGrabbing = true;
    QImage picture = View()->grab().toImage();
    m_bGrabbing = false;
    if (picture.isNull()) return false;
    if (picture.size() != size()) picture = picture.scaled(size());
    if (picture == m_lastPicture) return false;
    m_lastPicture = picture;
    const QRegion visible = NonKeyRegion(picture, kColourKey);
    qCDebug(lcWeb) << "colour key mask" << visible.boundingRect() << visible.rectCount();
    setMask(visible.isEmpty() ? kNothingVisible : visible);
    // The newly visible parts are drawn anew: the exposure alone does not bring
    // the page's picture back.
    View()->update();
    if (QWidget* content = View()->focusProxy()) content->update();
    return true;
}

bool CLoginDlg::IsOwnWidget(QObject* object) const {
    return object->isWidgetType() && static_cast<QWidget*>(object)->window() == this;
}

bool CLoginDlg::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        // Escape and F5 never reach the page: no closing, no reloading.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Escape || key == Qt::Key_F5) && IsOwnWidget(watched)) return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // A click may open or move something on the page.
        if (IsOwnWidget(watched)) m_nQuietGrabs = 0;
        break;
    case QEvent::Paint:
        if (m_bRaisePending && IsOwnWidget(watched)) {
            // Now that the window manager has mapped the page, it goes above its
            // background: a manager places a window that did not take the focus
            // below the focused one.
            m_bRaisePending = false;
            QTimer::singleShot(0, this, [this] { raise(); });
        }
        // The page drew something new: its colour key may have moved.
        if (!m_bGrabbing && watched != this && IsOwnWidget(watched)) WatchPicture(0);
        break;
    default:
        break;
    }
    return CDHtmDlgEx::eventFilter(watched, event);
}
