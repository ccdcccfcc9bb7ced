/*
 * Runs the launcher's main window from start to quit. OnInitDialog shrinks it to one pixel, builds
 * the TabSession on callbacks into this window and opens the message endpoint; when that listens,
 * it launches the first tab. CreateControls then wires the buttons, strip, tray, menus and hot
 * keys to the session, and the hot keys start only with a listening endpoint. OnMessage routes
 * decoded link messages, close requests pass through the session before OnCancel's question, and
 * QuitAll, guarded by m_bQuitting, ends everything once.
 */
#include "mainwnd/Quillet3Dlg.h"

#include "core/Constants.h"
#include "core/Reports.h"
#include "ipc/Endpoint.h"
#include "ipc/Messages.h"
#include "mainwnd/AccountAdder.h"
#include "mainwnd/Log.h"
#include "mainwnd/MainHotKeys.h"
#include "mainwnd/MainKeyFilter.h"
#include "mainwnd/SoundSwitch.h"
#include "mainwnd/SystemMenu.h"
#include "mainwnd/TabProcesses.h"
#include "mainwnd/TabSession.h"
#include "mainwnd/TabStrip.h"
#include "mainwnd/TabStripGeometry.h"
#include "mainwnd/TrayIcon.h"
#include "mainwnd/X11GameWindows.h"
#include "platform/DevicePixels.h"
#include "platform/StartProcess.h"
#include "platform/X11Window.h"
#include "skin/BtnEx.h"
#include "skin/MessageBox.h"
#include "skin/SkinImage.h"
#include "skin/StaticEx.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QTimer>

namespace {
// Merges the given lambdas into one visitor, so the std::visit in OnMessage calls the one matching
// the decoded message's type.
template <typename... F> struct Overloaded : F... { using F::operator()...; };
} // namespace

CQuillet3Dlg::CQuillet3Dlg(QWidget* parent) : CDlgEx(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_NativeWindow);
    setWindowIcon(QIcon(QStringLiteral(":/icon/128.png")));
}

CQuillet3Dlg::~CQuillet3Dlg() = default;

bool CQuillet3Dlg::OnInitDialog() {
    CDlgEx::OnInitDialog();
    // Practically invisible until the first game window registers.
    setGeometry(0, 0, 1, 1);
    // The login page's process first: it takes longest to come up and needs
    // only this window's id and its endpoint. The skin and the controls are
    // made while it starts.
    m_nativeId = static_cast<WindowId>(winId());
    // The session reads the window through these callbacks at each call: its native id, the
    // program to start tabs from, whether it is shown and not minimised, and the game area.
    TabSession::Host host{
        m_nativeId, platform::ProgramPath(), [this] { return isVisible() && !isMinimized(); },
        [this] {
            // The current game area in logical pixels, scaled by the device pixel ratio for the
            // native-window calls.
            const StripRect a = GameArea(width(), height());
            return platform::ToDevicePixels(a.left, a.top, a.Width(), a.Height(), devicePixelRatioF());
        }};
    m_session = new TabSession(std::move(host), std::make_unique<X11GameWindows>(),
                               std::make_unique<TabProcesses>(), this);
    m_endpoint = std::make_unique<ipc::Endpoint>(
        m_nativeId, [this](const ipc::Message& m) { return OnMessage(m); }, this);
    const bool linked = m_endpoint->IsListening();
    qCDebug(lcMainWnd) << "main window" << m_nativeId << "listening" << linked;
    if (linked) m_session->LaunchTab();

    CreateControls();
    if (!linked) {
        // No tab could ever reach this window: say so instead of a login page
        // whose login goes nowhere.
        QTimer::singleShot(0, this, [this] {
            AppMessageBox(
                nullptr, MsgBoxType::Ok,
                QStringLiteral("登录器无法建立窗口间的通信，\n请检查临时文件夹和缓存文件夹的权限。"));
            done(IDCANCEL);
        });
        return true;
    }
    m_hotKeys->Start();
    m_session->PostToTabs(ipc::LoadHotKeys{}.ToMessage(), true);
    return true;
}

// Needs m_session made already, as the adder, strip and key filter take it; makes the m_hotKeys
// that OnInitDialog then starts.
void CQuillet3Dlg::CreateControls() {
    InitSkinResources();
    m_nTitleWeight = 600;
    SetTitle(QString::fromUtf8(kAppTitle));
    FrameStyle frame = SmallDialogFrame(LoadSkinImage(134), LoadSkinImage(132));
    frame.captionHeight = kCaptionBand;
    frame.minimize = LoadSkinImage(136);
    frame.maximize = LoadSkinImage(135);
    frame.restore = LoadSkinImage(137);
    SetSkin(frame);
    m_bResizable = true;

    m_btnHide = new CBtnEx(this);
    m_btnHide->SetImage(LoadSkinImage(138), true);
    m_btnHide->SetTooltip(QStringLiteral("隐藏"));
    connect(m_btnHide, &QAbstractButton::clicked, this, [this] { ToggleVisible(); });
    m_btnSound = new CBtnEx(this);
    m_soundSwitch = new SoundSwitch(m_btnSound, this);
    m_btnSystem = new CBtnEx(QStringLiteral("系统"), this);
    m_btnSystem->SetImage(LoadSkinImage(139), true);
    m_btnSystem->m_clrText = QColor(255, 255, 255);
    m_lnkOtherAccount = new CStaticEx(QStringLiteral("登录其他账号"), this);
    m_lnkOtherAccount->SetNotify(true);
    m_lnkOtherAccount->SetImage(LoadSkinImage(142));
    m_lnkOtherAccount->m_clrText = QColor(255, 255, 255);
    m_lnkOtherAccount->m_clrHover = QColor(255, 255, 255);
    m_lnkOtherAccount->m_bHandCursor = true;
    m_lnkOtherAccount->m_bUnderline = true;
    m_lnkOtherAccount->resize(92, 16);
    m_accounts = new AccountAdder(this, *m_session);
    connect(m_lnkOtherAccount, &CStaticEx::clicked, this,
            [this] { m_accounts->ShowChooser(m_lnkOtherAccount); });
    // In order: refresh the shown game, show or hide, quit, the update check (false when none was
    // set), the boss key to name, whether keys are watched.
    m_menu = std::make_unique<SystemMenu>(
        this, SystemMenu::Actions{
                  [this] { m_session->RefreshShownGame(); }, [this] { ToggleVisible(); },
                  [this] { QuitAll(); }, [this] { return m_forcedUpdateCheck && m_forcedUpdateCheck(); },
                  [this] { return m_hotKeys->MenuBossKey(); }, [this] { return m_hotKeys->Watching(); }});
    connect(
        m_btnSystem, &QAbstractButton::clicked, this, [this] { m_menu->ShowUnder(m_btnSystem); },
        Qt::QueuedConnection);
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnHide, m_btnSound, m_btnSystem})
        w->setFocusPolicy(Qt::NoFocus);

    m_strip = new TabStrip(*m_session, this);
    // A pressed tab goes straight to the session; a close goes through CloseTab, which may ask
    // first.
    connect(m_strip, &TabStrip::tabPressed, m_session, &TabSession::SelectTab);
    connect(m_strip, &TabStrip::closeRequested, this, &CQuillet3Dlg::CloseTab);
    m_tray = new TrayIcon(this);
    connect(m_tray, &TrayIcon::toggleRequested, this, &CQuillet3Dlg::ToggleVisible);
    connect(
        m_tray, &TrayIcon::menuRequested, this, [this] { m_menu->ShowAtPointer(); }, Qt::QueuedConnection);
    m_timer3 = new QTimer(this);
    m_timer3->setInterval(400);
    connect(m_timer3, &QTimer::timeout, this, [this] { OnTimer3(); });

    m_hotKeys = new MainHotKeys(this);
    new MainKeyFilter(this, *m_hotKeys, *m_session);
    // The boss and sound keys act once the launcher has a game tab.
    connect(m_hotKeys, &MainHotKeys::bossKey, this, [this] {
        if (!m_session->Tabs().Empty()) ToggleVisible();
    });
    connect(m_hotKeys, &MainHotKeys::soundKey, this, [this] {
        if (!m_session->Tabs().Empty()) m_soundSwitch->Toggle();
    });
    // The smallest window follows the tabs.
    connect(m_session, &TabSession::tabsChanged, this, [this] {
        setMinimumSize(MinimumWidth(m_session->Tabs().Count()), MinimumHeight(m_session->Tabs().Count()));
    });
    connect(m_session, &TabSession::firstWindowCame, this, [this] {
        // Maximised once: a game-hall window before the first tab must not have the
        // tab's arrival toggle the window back to its first 1x1 pixel.
        if (!m_bMaximized) ToggleMaximize();
        m_tray->Show(windowIcon());
        m_timer3->start();
    });
    connect(m_session, &TabSession::lastTabGone, this, &CQuillet3Dlg::QuitAll);
    connect(m_session, &TabSession::tabStartFailed, this,
            [](const QString& text) { AppMessageBox(nullptr, MsgBoxType::Ok, text); });
}

// This window's own hot keys are reloaded before the tabs are told to reload theirs;
// HotKeysChanged from the link arrives here.
void CQuillet3Dlg::LoadHotKeys() {
    m_hotKeys->Load();
    m_session->PostToTabs(ipc::LoadHotKeys{}.ToMessage(), true);
}

// A message that does not decode answers 0, as does everything but an accepted login hand-off.
std::int64_t CQuillet3Dlg::OnMessage(const ipc::Message& m) {
    const auto decoded = ipc::Decode(m);
    if (!decoded) return 0;
    const std::int64_t pid = m.senderPid;
    // The one message whose send is answered.
    if (const auto* login = std::get_if<ipc::LoginHandOff>(&*decoded))
        return OnCopyData(login->text, pid) ? 1 : 0;
    std::visit(
        Overloaded{
            [&](const ipc::GameWindowAnnounced& game) { m_session->OnGameWindow(game.wnd, game.hall, pid); },
            [&](const ipc::HotKeysChanged&) { LoadHotKeys(); },
            [&](const ipc::AddAccount& add) { m_accounts->OnAddAccount(add.newTab); },
            [&](const ipc::CloseRequest& close) {
                // The close may ask a question: not from inside the link's delivery.
                QTimer::singleShot(0, this, [this, fromLauncher = close.fromLauncher, pid] {
                    OnSysClose(fromLauncher, pid);
                });
            },
            [&](const ipc::ForwardedKey& key) {
                if (m_hotKeys->IsSwitchKey(key)) m_session->NextTab();
            },
            // The sound state, hot-key reloads and cache requests are for game windows.
            [](const auto&) {},
        },
        *decoded);
    return 0;
}

// A login the session refuses answers 0 and sends no login report; an accepted one reports the
// user id with the session's login index.
bool CQuillet3Dlg::OnCopyData(const std::string& text, std::int64_t pid) {
    if (!m_session->OnLogin(text, pid)) return false;
    SendLoginReport(UserIdOf(text), m_session->Tabs().LoginIndex());
    return true;
}

// Controls hang from the right edge and wait for CreateControls; at width 1000 hide sits at x 886,
// sound 859, system 815, the link at 715.
void CQuillet3Dlg::LayoutControls() {
    const int w = width();
    if (!m_btnHide) return;
    m_btnHide->move(w - 114, 0);
    m_btnSound->move(w - 141, 0);
    m_btnSystem->move(w - 185, 0);
    m_lnkOtherAccount->move(w - 285, 7);
    InvalidateCaptionButtons();
}

void CQuillet3Dlg::resizeEvent(QResizeEvent* event) {
    // The session moves the shown game before the base class handles the resize; m_session is null
    // until OnInitDialog.
    if (m_session) m_session->PlaceShownGame(isMinimized());
    CDlgEx::resizeEvent(event);
    if (width() != m_nLastWidth) LayoutControls();
    m_nLastWidth = width();
}

void CQuillet3Dlg::BringToFront() {
    raise();
    activateWindow();
    platform::RaiseNativeWindow(m_nativeId);
}

void CQuillet3Dlg::ToggleVisible() {
    // Hiding also closes the account chooser and the settings dialog; showing restores the window
    // from hidden or minimised and raises it.
    if (isVisible()) {
        hide();
        m_accounts->HideChooser();
        m_menu->CloseSettings();
        return;
    }
    showNormal();
    BringToFront();
}

void CQuillet3Dlg::CloseTab(int i) {
    // With fewer than two tabs the close is the whole launcher's, asked by OnCancel.
    if (m_session->Tabs().Count() < 2) {
        m_strip->ClearHot();
        OnCancel();
        return;
    }
    // BeginClose names the tab's window, or nothing when there is no tab to close; EndClose is
    // given that window, not i, since the modal question lets tabs come and go meanwhile.
    const auto wnd = m_session->BeginClose(i);
    if (!wnd) return;
    const QString label = QString::fromStdString(m_session->Tabs().LabelOf(i));
    const bool yes =
        AppMessageBox(nullptr, MsgBoxType::YesNo,
                      QStringLiteral("确定要退出账号：") + label + QStringLiteral(" ?")) == DlgResult::Yes;
    m_session->EndClose(*wnd, yes);
    m_strip->ClearHot();
}

void CQuillet3Dlg::OnTimer3() {
    // Every 400 ms: tabs the session finds dead are dropped, the mute state is posted to the tabs,
    // and the sound switch ticks.
    m_session->DropDeadTabs();
    m_session->PostToTabs(ipc::SoundState{m_soundSwitch->Muted()}.ToMessage(), false);
    m_soundSwitch->OnTick();
    // A pointer that went straight from the strip into a game (another process's
    // window inside this one) brought no leave event: the hot tab cools here.
    if (m_strip->HotTab() >= 0) m_strip->CoolUnless(mapFromGlobal(QCursor::pos()));
}

void CQuillet3Dlg::OnSysClose(bool fromLauncher, std::int64_t pid) {
    // When the session does not take the close request, the whole launcher's close question
    // follows.
    if (!m_session->OnCloseRequest(fromLauncher, pid)) OnCancel();
}

void CQuillet3Dlg::OnOK() {}

void CQuillet3Dlg::OnCancel() {
    // Once quitting has begun, no question is asked.
    if (m_bQuitting) return;
    BringToFront();
    if (AppMessageBox(nullptr, MsgBoxType::YesNo, QStringLiteral("窗口即将关闭，确定要退出游戏？")) ==
        DlgResult::Yes)
        QuitAll();
}

void CQuillet3Dlg::closeEvent(QCloseEvent* event) {
    // The close button or the window manager: SC_CLOSE with lParam 0.
    event->ignore();
    if (m_bQuitting) {
        event->accept();
        return;
    }
    QTimer::singleShot(0, this, [this] { OnSysClose(false); });
}

void CQuillet3Dlg::QuitAll() {
    // Runs once; the flag also stops OnCancel and lets closeEvent accept. Stopping the timer ends
    // OnTimer3's work.
    if (m_bQuitting) return;
    m_bQuitting = true;
    m_session->EndAll();
    m_hotKeys->Stop();
    m_tray->Hide();
    m_timer3->stop();
    done(IDCANCEL);
}
