#include "mainwnd/Quillet3Dlg.h"

#include "core/Constants.h"
#include "dialogs/AddAccDlg.h"
#include "ipc/Endpoint.h"
#include "ipc/Link.h"
#include "ipc/Messages.h"
#include "mainwnd/KeyboardHook.h"
#include "mainwnd/Log.h"
#include "mainwnd/SettingDlg.h"
#include "mainwnd/SoundSwitch.h"
#include "mainwnd/TabProcesses.h"
#include "mainwnd/TabStripGeometry.h"
#include "mainwnd/TabStrip.h"
#include "mainwnd/TrayIcon.h"
#include "platform/StartProcess.h"
#include "platform/X11Window.h"
#include "skin/BtnEx.h"
#include "skin/MessageBox.h"
#include "skin/SkinImage.h"
#include "skin/StaticEx.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QTimer>
#include <algorithm>
#include <chrono>

CQuillet3Dlg::CQuillet3Dlg(QWidget* parent) : CDlgEx(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_NativeWindow);
    setWindowIcon(QIcon(QStringLiteral(":/icon/128.png")));
    qApp->installEventFilter(this);
}

CQuillet3Dlg::~CQuillet3Dlg() {
    qApp->removeEventFilter(this);
}

bool CQuillet3Dlg::OnInitDialog() {
    CDlgEx::OnInitDialog();
    // Practically invisible until the first game window registers.
    setGeometry(0, 0, 1, 1);
    // The login page's process first: it takes longest to come up and needs
    // only this window's id and its endpoint. The skin and the controls are
    // made while it starts.
    m_processes = new TabProcesses(this);
    connect(m_processes, &TabProcesses::ended, this, &CQuillet3Dlg::OnTabProcessEnded, Qt::QueuedConnection);
    m_nativeId = static_cast<WindowId>(winId());
    m_endpoint = std::make_unique<ipc::Endpoint>(
        m_nativeId, [this](const ipc::Message& m) { return OnMessage(m); }, this);
    const bool linked = m_endpoint->IsListening();
    qCDebug(lcMainWnd) << "main window" << m_nativeId << "listening" << linked;
    if (linked) LaunchTabProcess();

    InitSkinResources();
    m_nCaptionHeight = kCaptionBand;
    m_nBorder = 4;
    m_nBtnRightMargin = 0;
    m_nBtnTop = 0;
    m_nBtnGap = 0;
    m_nTitleWeight = 600;
    SetTitle(QString::fromUtf8(kAppTitle));
    SetSkin(LoadSkinImage(134), false, true, LoadSkinImage(136), LoadSkinImage(135), LoadSkinImage(137),
            LoadSkinImage(132));
    m_bResizable = true;

    m_btnHide = new CBtnEx(this);
    m_btnHide->SetImage(LoadSkinImage(138), true);
    m_btnHide->SetTooltip(QStringLiteral("隐藏"));
    connect(m_btnHide, &QAbstractButton::clicked, this, [this] { ToggleVisible(); });
    m_btnSound = new CBtnEx(this);
    m_soundSwitch = new SoundSwitch(m_btnSound, m_bMuted, this);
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
    connect(m_lnkOtherAccount, &CStaticEx::clicked, this, [this] { ShowAddAccount(); });
    connect(m_btnSystem, &QAbstractButton::clicked, this, &CQuillet3Dlg::ShowSystemMenu,
            Qt::QueuedConnection);
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnHide, m_btnSound, m_btnSystem})
        w->setFocusPolicy(Qt::NoFocus);

    m_strip = new TabStrip(m_tabs, this);
    connect(m_strip, &TabStrip::tabPressed, this, &CQuillet3Dlg::OnTabPressed);
    connect(m_strip, &TabStrip::closeRequested, this, &CQuillet3Dlg::CloseTab);
    m_tray = new TrayIcon(this);
    connect(m_tray, &TrayIcon::toggleRequested, this, &CQuillet3Dlg::ToggleVisible);
    connect(m_tray, &TrayIcon::menuRequested, this, &CQuillet3Dlg::ShowTrayMenu, Qt::QueuedConnection);

    m_timer3 = new QTimer(this);
    m_timer3->setInterval(400);
    connect(m_timer3, &QTimer::timeout, this, [this] { OnTimer3(); });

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

    m_keyboardHook =
        std::make_unique<KeyboardHook>([this](int vk, int bits) { KeyboardHookProc(vk, bits); });
    m_keyboardHook->Install();
    LoadHotKeys();
    return true;
}

void CQuillet3Dlg::LoadHotKeys() {
    m_hotKeys = ReadHotKeys();
    ForgetUnwatchedHotKeys();
    PostToTabs(ipc::LoadHotKeys{}.ToMessage(), true);
}

void CQuillet3Dlg::PostToTabs(const ipc::Message& m, bool withHall) {
    for (const GameTabs::Tab& t : m_tabs.Tabs())
        ipc::PostMessage(t.wnd, m);
    if (withHall && m_tabs.Hall()) ipc::PostMessage(m_tabs.Hall(), m);
}

std::int64_t CQuillet3Dlg::OnMessage(const ipc::Message& m) {
    if (const auto game = ipc::GameWindowAnnounced::From(m)) {
        OnGameWnd(game->wnd, game->hall, m.senderPid);
    } else if (const auto login = ipc::LoginHandOff::From(m)) {
        return OnCopyData(login->text, m.senderPid) ? 1 : 0;
    } else if (ipc::HotKeysChanged::From(m)) {
        LoadHotKeys();
    } else if (const auto add = ipc::AddAccount::From(m)) {
        OnAddAccount(add->newTab);
    } else if (const auto close = ipc::CloseRequest::From(m)) {
        const bool fromLauncher = close->fromLauncher;
        const std::int64_t pid = m.senderPid;
        // The close may ask a question: not from inside the link's delivery.
        QTimer::singleShot(0, this, [this, fromLauncher, pid] {
            if (!OnSysClose(fromLauncher, pid)) OnCancel();
        });
    } else if (const auto key = ipc::ForwardedKey::From(m); key && key->message != WM_CHAR) {
        // A key that a game window forwarded: matched with the modifiers of the
        // moment it was pressed.
        if (key->fromLauncher) return 0;
        const int bits = key->modifiers.value_or(CurrentModifierBits());
        qCDebug(lcMainWnd) << "forwarded key" << key->vk << "bits" << bits;
        if (MatchesHotKey(m_hotKeys.altWnd, static_cast<int>(key->vk), bits)) NextTab();
    }
    return 0;
}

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
    if (HallVisible())
        MoveToGameArea(m_tabs.Hall());
    else if (!m_tabs.Empty() && !isMinimized())
        MoveToGameArea(m_tabs.CurrentWindow());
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
    if (isVisible()) {
        hide();
        if (m_addAccDlg) m_addAccDlg->hide();
        if (m_settingDlg && m_settingDlg->isVisible()) m_settingDlg->done(IDCANCEL);
        return;
    }
    showNormal();
    BringToFront();
}

void CQuillet3Dlg::ShowAddAccount() {
    if (!m_addAccDlg) {
        m_addAccDlg = new CAddAccDlg(this);
        m_addAccDlg->EnsureInitialised();
        connect(m_addAccDlg, &CAddAccDlg::addAccount, this, &CQuillet3Dlg::OnAddAccount,
                Qt::QueuedConnection);
    }
    const QRect link(m_lnkOtherAccount->mapToGlobal(QPoint(0, 0)), m_lnkOtherAccount->size());
    m_addAccDlg->move(link.right() + 1 - m_addAccDlg->width(), link.bottom() + 1);
    m_addAccDlg->show();
    m_addAccDlg->raise();
    m_addAccDlg->activateWindow();
}

void CQuillet3Dlg::OnAddAccount(bool newTab) {
    if (!newTab) {
        StartNewLauncher();
        return;
    }
    // Logins still under way count: each of them becomes a tab.
    if (m_tabs.CanAddTab()) {
        LaunchTabProcess();
    } else if (!m_bTabLimitBoxOpen) {
        // One box answers every request that comes while it is open. It runs from
        // the event loop, not inside the request's delivery, so that the message
        // link goes on handing requests over meanwhile.
        m_bTabLimitBoxOpen = true;
        QTimer::singleShot(0, this, [this] {
            AppMessageBox(nullptr, MsgBoxType::Ok, QStringLiteral("当前窗体只支持3个游戏页"));
            m_bTabLimitBoxOpen = false;
        });
    } else {
        qCDebug(lcMainWnd) << "another tab asked for while the tab limit's box is open";
    }
}

void CQuillet3Dlg::StartNewLauncher() {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The launcher started last is still starting while it runs without a main
    // window: no endpoint has come since it was started.
    bool starting = false;
    if (m_newLauncher && m_newLauncher->Running()) {
        starting = true;
        for (WindowId id : ipc::EndpointsInFolder())
            if (!std::binary_search(m_endpointsBeforeLauncher.begin(), m_endpointsBeforeLauncher.end(), id) &&
                ipc::EndpointListens(id)) {
                starting = false;
                break;
            }
    }
    if (!m_launcherGate.Allow(now, starting)) {
        qCWarning(lcMainWnd) << "new launcher not started: another one"
                             << (starting ? "is starting" : "just started");
        return;
    }
    m_endpointsBeforeLauncher = ipc::EndpointsInFolder();
    m_newLauncher = platform::StartChild(std::vector<std::string>{platform::ProgramPath()});
    m_launcherGate.Started(now);
    qCDebug(lcMainWnd) << "new launcher started:" << (m_newLauncher ? m_newLauncher->Pid() : 0);
}

bool CQuillet3Dlg::OnSysClose(bool fromLauncher, std::int64_t pid) {
    if (fromLauncher) {
        if (m_tabs.Empty()) {
            QuitAll();
            return true;
        }
        if (!m_tabs.Pending().empty()) {
            ForgetPendingTab(pid);
            return true;
        }
        return false;
    }
    if (m_tabs.Empty()) {
        TerminatePendingTabs();
        QuitAll();
        return true;
    }
    return false;
}

void CQuillet3Dlg::OnOK() {}

void CQuillet3Dlg::OnCancel() {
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
    QTimer::singleShot(0, this, [this] {
        if (!OnSysClose(false)) OnCancel();
    });
}

void CQuillet3Dlg::QuitAll() {
    if (m_bQuitting) return;
    m_bQuitting = true;
    TerminatePendingTabs();
    if (m_keyboardHook) m_keyboardHook->Uninstall();
    for (const GameTabs::Tab& t : m_tabs.Tabs()) {
        platform::DetachNativeWindow(t.wnd);
        ipc::PostMessage(t.wnd, ipc::CloseRequest{}.ToMessage());
    }
    platform::FlushNativeWindows();
    m_tray->Hide();
    m_timer3->stop();
    done(IDCANCEL);
}
