#include "mainwnd/Quillet3Dlg.h"

#include "core/Constants.h"
#include "core/Reports.h"
#include "dialogs/AddAccDlg.h"
#include "ipc/Link.h"
#include "mainwnd/MainWndLog.h"
#include "mainwnd/TabStrip.h"
#include "platform/StartProcess.h"
#include "platform/X11Window.h"
#include "skin/BtnEx.h"
#include "skin/MessageBox.h"
#include "skin/SkinFont.h"
#include "skin/SkinImage.h"
#include "skin/StaticEx.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolTip>

namespace {

QRect ToQRect(const StripRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_F5 = 116;

} // namespace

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
    // Practically invisible until the first game window registers.
    setGeometry(0, 0, 1, 1);

    m_btnHide = new CBtnEx(this);
    m_btnHide->SetImage(LoadSkinImage(138), true);
    m_btnHide->SetTooltip(QStringLiteral("隐藏"));
    connect(m_btnHide, &QAbstractButton::clicked, this, [this] { ToggleVisible(); });
    m_soundOn = LoadSkinImage(149);
    m_soundOff = LoadSkinImage(148);
    m_btnSound = new CBtnEx(this);
    m_btnSound->SetImage(m_soundOn, true);
    connect(m_btnSound, &QAbstractButton::clicked, this, [this] {
        m_bMuted = m_bMuted ? 0 : 1;
        m_btnSound->SetImage(m_bMuted ? m_soundOff : m_soundOn, true);
        m_btnSound->update();
    });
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
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnHide, m_btnSound, m_btnSystem})
        w->setFocusPolicy(Qt::NoFocus);

    m_tabImages = SplitStrip(LoadSkinImage(140), 3);
    m_closeImages = SplitStrip(LoadSkinImage(141), 3);

    m_timer3 = new QTimer(this);
    m_timer3->setInterval(400);
    connect(m_timer3, &QTimer::timeout, this, [this] { OnTimer3(); });
    m_tipTimer = new QTimer(this);
    m_tipTimer->setSingleShot(true);
    m_tipTimer->setInterval(500);
    connect(m_tipTimer, &QTimer::timeout, this, [this] { ShowTabTip(); });
    m_pendingWatch = new QTimer(this);
    m_pendingWatch->setInterval(300);
    connect(m_pendingWatch, &QTimer::timeout, this, [this] { CheckPendingTab(); });

    m_nativeId = static_cast<WindowId>(winId());
    m_endpoint = std::make_unique<ipc::Endpoint>(
        m_nativeId, [this](const ipc::Message& m) { return OnMessage(m); }, this);
    qCDebug(lcMainWnd) << "main window" << m_nativeId << "listening" << m_endpoint->IsListening();
    if (!m_endpoint->IsListening()) {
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

    LaunchTabProcess();
    LoadHotKeys();
    return true;
}

void CQuillet3Dlg::LaunchTabProcess() {
    const std::vector<std::string> argv = {platform::ProgramPath(), "/newgm",
                                           "/" + std::to_string(m_nativeId),
                                           "/" + std::to_string(m_tabWnds.size())};
    auto child = platform::StartChild(argv);
    if (!child) return;
    qCDebug(lcMainWnd) << "tab process" << child->Pid() << "for tab" << m_tabWnds.size();
    m_pendingTabs.push_back(std::move(child));
    m_pendingWatch->start();
}

void CQuillet3Dlg::LoadHotKeys() {
    m_hotKeys = ReadHotKeys();
    PostToTabs({UM_LOADHOTKEYS, 0, 0, {}}, true);
}

void CQuillet3Dlg::PostToTabs(const ipc::Message& m, bool withHall) {
    for (WindowId w : m_tabWnds)
        ipc::PostMessage(w, m);
    if (withHall && m_hHallWnd) ipc::PostMessage(m_hHallWnd, m);
}

std::int64_t CQuillet3Dlg::OnMessage(const ipc::Message& m) {
    switch (m.id) {
    case UM_GAMEWND:
        OnGameWnd(m.wParam, m.lParam != 0, m.senderPid);
        return 0;
    case WM_COPYDATA:
        return OnCopyData(m.text, m.senderPid) ? 1 : 0;
    case UM_HOTKEYSCHANGED:
        LoadHotKeys();
        return 0;
    case UM_ADDACCOUNT:
        OnAddAccount(m.wParam != 0);
        return 0;
    case WM_SYSCOMMAND:
        if (m.wParam == SC_CLOSE) {
            const std::int64_t lParam = m.lParam, pid = m.senderPid;
            // The close may ask a question: not from inside the link's delivery.
            QTimer::singleShot(0, this, [this, lParam, pid] {
                if (!OnSysClose(lParam, pid)) OnCancel();
            });
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // A key that a game window forwarded: matched with the modifiers of the
        // moment it was pressed.
        if (m.lParam == kLauncherMark) return 0;
        const int bits = ModifierSnapshot(m.lParam).value_or(CurrentModifierBits());
        qCDebug(lcMainWnd) << "forwarded key" << m.wParam << "bits" << bits;
        if (MatchesHotKey(m_hotKeys.altWnd, static_cast<int>(m.wParam), bits)) NextTab();
        return 0;
    }
    default:
        return 0;
    }
}

void CQuillet3Dlg::OnGameWnd(WindowId wnd, bool hall, std::int64_t pid) {
    // Only a window of another process that is to become a child: never this
    // window itself (it would shrink into its own game area), never one it holds
    // already, never an id that names no window.
    const bool held =
        wnd == m_hHallWnd || std::find(m_tabWnds.begin(), m_tabWnds.end(), wnd) != m_tabWnds.end();
    if (wnd == 0 || wnd == m_nativeId || held || !platform::IsNativeWindow(wnd)) {
        qCWarning(lcMainWnd) << "main window refuses game window" << wnd << "from process" << pid;
        return;
    }
    if (m_tabWnds.empty()) {
        // Maximised once: a game-hall window before the first tab must not have
        // the tab's arrival toggle the window back to its first 1x1 pixel.
        if (!m_bMaximized) ToggleMaximize();
        AddTrayIcon();
        m_timer3->start();
    }
    if (hall) {
        m_hHallWnd = wnd;
        return;
    }
    ShowTab(0);
    if (m_hHallWnd && platform::IsNativeWindowMapped(m_hHallWnd))
        platform::ShowNativeWindow(m_hHallWnd, false);
    m_tabWnds.push_back(wnd);
    m_nCurTab = static_cast<int>(m_tabWnds.size()) - 1;
    // The label is the login that the same process handed over: two logins may
    // finish in one order and their game windows come in the other.
    auto login = std::find_if(m_handedOver.begin(), m_handedOver.end(),
                              [&](const HandedOver& h) { return pid == 0 || h.pid == pid; });
    if (login != m_handedOver.end()) {
        m_tabLabels.push_back(login->label);
        m_handedOver.erase(login);
    } else {
        m_tabLabels.emplace_back(); // a tab without a label draws no text
    }
    auto pending = std::find_if(m_pendingTabs.begin(), m_pendingTabs.end(),
                                [&](const auto& p) { return p->Pid() == pid; });
    if (pending != m_pendingTabs.end())
        m_pendingTabs.erase(pending);
    else if (pid == 0 && !m_pendingTabs.empty())
        m_pendingTabs.pop_back();
    if (m_pendingTabs.empty()) m_pendingWatch->stop();
    setMinimumSize(MinimumWidth(static_cast<int>(m_tabWnds.size())), MinimumHeight(1));
    Invalidate(StripInvalidRect(static_cast<int>(m_tabWnds.size())));
    // The game window places and shows itself after its first page; it may have
    // done so already.
    MoveToGameArea(wnd);
}

bool CQuillet3Dlg::OnCopyData(const std::string& text, std::int64_t pid) {
    for (const auto& label : m_tabLabels)
        if (label == text) return false;
    for (const auto& login : m_handedOver)
        if (login.label == text) return false;
    m_handedOver.push_back({pid, text});
    SendLoginReport(UserIdOf(text), static_cast<int>(m_tabLabels.size() + m_handedOver.size()));
    return true;
}

void CQuillet3Dlg::MoveToGameArea(WindowId wnd) {
    const StripRect a = GameArea(width(), height());
    platform::MoveNativeWindow(wnd, a.left, a.top, a.Width(), a.Height());
}

bool CQuillet3Dlg::HallVisible() const {
    return m_hHallWnd && platform::IsNativeWindowMapped(m_hHallWnd);
}

void CQuillet3Dlg::ShowTab(WindowId wnd, bool takeFocus) {
    for (WindowId w : m_tabWnds) {
        if (w != wnd) {
            platform::ShowNativeWindow(w, false);
            continue;
        }
        MoveToGameArea(w);
        platform::ShowNativeWindow(w, true);
        if (takeFocus && isVisible() && !isMinimized()) platform::FocusNativeWindow(w);
        if (HallVisible()) platform::ShowNativeWindow(m_hHallWnd, false);
    }
}

void CQuillet3Dlg::Invalidate(const StripRect& r) {
    update(ToQRect(r));
}

void CQuillet3Dlg::PaintContent(QPainter& p) {
    QFont font = SkinFont(12);
    font.setPixelSize(12);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int n = static_cast<int>(m_tabWnds.size());
    for (int i = 0; i < n; ++i) {
        const int x = 296 + 189 * i;
        const int frame = i == m_nCurTab ? 2 : (i == m_nHotTab ? 1 : 0);
        if (frame < m_tabImages.size())
            DrawKeyed(p, QRect(x - 176, 3, 189, 22), m_tabImages[frame], m_tabImages[frame].rect());
        if (i == m_nHotTab && m_nCloseState >= 0 && m_nCloseState < m_closeImages.size())
            DrawKeyed(p, QRect(x, 3, 13, 13), m_closeImages[m_nCloseState],
                      m_closeImages[m_nCloseState].rect());
        if (i < static_cast<int>(m_tabLabels.size())) {
            const std::string label = DrawnLabel(m_tabLabels[i], [&](const std::string& s) {
                return fm.horizontalAdvance(QString::fromStdString(s));
            });
            p.setPen(Qt::black);
            p.drawText(QRect(x - 160, 8, 160, 14), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       QString::fromStdString(label));
        }
    }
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
        MoveToGameArea(m_hHallWnd);
    else if (!m_tabWnds.empty() && !isMinimized() && m_nCurTab < static_cast<int>(m_tabWnds.size()))
        MoveToGameArea(m_tabWnds[m_nCurTab]);
    CDlgEx::resizeEvent(event);
    if (width() != m_nLastWidth) LayoutControls();
    m_nLastWidth = width();
}

void CQuillet3Dlg::SelectTabAt(QPoint at) {
    const int n = static_cast<int>(m_tabWnds.size());
    const int t = TabAt(at.x(), at.y(), n);
    if (t < 0) return;
    if (t != m_nCurTab) {
        const int old = m_nCurTab;
        m_nCurTab = t;
        ShowTab(m_tabWnds[t]);
        Invalidate(TabInvalidRect(old));
        Invalidate(TabInvalidRect(t));
    } else if (HallVisible()) {
        ShowTab(m_tabWnds[t]);
    }
    if (OnCloseGlyph(at.x(), at.y(), t)) {
        m_nCloseState = 2;
        m_nHotTab = t;
        Invalidate(CloseGlyphRect(t));
    }
}

void CQuillet3Dlg::UpdateHot(QPoint at, bool buttonDown) {
    const int n = static_cast<int>(m_tabWnds.size());
    const int t = TabAt(at.x(), at.y(), n);
    if (t < 0) {
        ClearHot();
        return;
    }
    int s = 0;
    if (OnCloseGlyph(at.x(), at.y(), t)) s = buttonDown ? 2 : 1;
    const int p = m_nHotTab;
    // The label's tip goes on the close glyph and on the way to another tab, and
    // comes 500 ms after the pointer reached a tab's label part.
    if (s != 0 || (p != -1 && t != p)) {
        QToolTip::hideText();
        m_tipTimer->stop();
    }
    if (s == 0 && (t != p || m_nCloseState != 0)) m_tipTimer->start();
    if (t == p && s == m_nCloseState) return;
    m_nHotTab = t;
    m_nCloseState = s;
    if (p != -1) Invalidate(t == p ? CloseGlyphRect(p) : TabInvalidRect(p));
    if (t != p) Invalidate(TabInvalidRect(t));
}

void CQuillet3Dlg::ClearHot() {
    if (m_nHotTab >= 0) {
        Invalidate(TabInvalidRect(m_nHotTab));
        QToolTip::hideText();
    }
    if (m_tipTimer) m_tipTimer->stop();
    m_nHotTab = -1;
    m_nCloseState = -1;
}

void CQuillet3Dlg::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int n = static_cast<int>(m_tabWnds.size());
    if (event->button() == Qt::LeftButton && TabAt(at.x(), at.y(), n) >= 0) {
        // No caption drag starts from a tab.
        SelectTabAt(at);
        event->accept();
        return;
    }
    CDlgEx::mousePressEvent(event);
}

void CQuillet3Dlg::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int t = TabAt(at.x(), at.y(), static_cast<int>(m_tabWnds.size()));
    if (t >= 0 && event->button() == Qt::LeftButton && OnCloseGlyph(at.x(), at.y(), t)) {
        CloseTab(t);
        event->accept();
        return;
    }
    if (t >= 0 && event->button() == Qt::MiddleButton) {
        CloseTab(t);
        event->accept();
        return;
    }
    CDlgEx::mouseReleaseEvent(event);
}

void CQuillet3Dlg::mouseMoveEvent(QMouseEvent* event) {
    UpdateHot(event->position().toPoint(), event->buttons() & Qt::LeftButton);
    CDlgEx::mouseMoveEvent(event);
}

void CQuillet3Dlg::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (TabAt(at.x(), at.y(), static_cast<int>(m_tabWnds.size())) >= 0) {
        event->accept();
        return;
    }
    CDlgEx::mouseDoubleClickEvent(event);
}

void CQuillet3Dlg::leaveEvent(QEvent* event) {
    ClearHot();
    CDlgEx::leaveEvent(event);
}

bool CQuillet3Dlg::event(QEvent* e) {
    // The tabs' tips come from ShowTabTip, on a delay of their own.
    if (e->type() == QEvent::ToolTip) return true;
    return CDlgEx::event(e);
}

void CQuillet3Dlg::ShowTabTip() {
    const int t = m_nHotTab;
    if (t < 0 || m_nCloseState != 0 || t >= static_cast<int>(m_tabLabels.size())) return;
    // A tab without a label offers an empty tip: none.
    QToolTip::showText(QCursor::pos(), QString::fromStdString(m_tabLabels[t]), this, ToQRect(TabRect(t)));
}

void CQuillet3Dlg::CloseTab(int i) {
    const int n = static_cast<int>(m_tabWnds.size());
    if (n < 2) {
        m_nHotTab = -1;
        m_nCloseState = -1;
        if (n == 1) Invalidate(CloseGlyphRect(0));
        OnCancel();
        return;
    }
    if (i < 0 || i >= n) return;
    const QString label =
        i < static_cast<int>(m_tabLabels.size()) ? QString::fromStdString(m_tabLabels[i]) : QString();
    const WindowId wnd = m_tabWnds[i];
    const bool yes =
        AppMessageBox(nullptr, MsgBoxType::YesNo,
                      QStringLiteral("确定要退出账号：") + label + QStringLiteral(" ?")) == DlgResult::Yes;
    // While the question was open another tab may have gone: the answer is about
    // the tab it named, wherever that is now.
    const auto at = std::find(m_tabWnds.begin(), m_tabWnds.end(), wnd);
    if (at != m_tabWnds.end()) {
        const int now = static_cast<int>(at - m_tabWnds.begin());
        if (yes)
            RemoveTab(now, true);
        else
            Invalidate(TabInvalidRect(now));
    }
    m_nHotTab = -1;
    m_nCloseState = -1;
}

void CQuillet3Dlg::RemoveTab(int i, bool closeWindow) {
    if (i < 0 || i >= static_cast<int>(m_tabWnds.size())) return;
    const WindowId wnd = m_tabWnds[i];
    m_tabWnds.erase(m_tabWnds.begin() + i);
    if (i < static_cast<int>(m_tabLabels.size())) m_tabLabels.erase(m_tabLabels.begin() + i);
    const int n = static_cast<int>(m_tabWnds.size());
    if (closeWindow || i == m_nCurTab) {
        const int next = SelectionAfterClose(i, n);
        // A tab whose process ended goes without taking the keyboard from where the
        // user is (the chooser, another program's window).
        if (n > 0) ShowTab(m_tabWnds[next], closeWindow);
        m_nCurTab = next;
    } else if (i < m_nCurTab) {
        // A tab that ended out of sight leaves the game in view where it is.
        --m_nCurTab;
    }
    if (closeWindow) {
        platform::DetachNativeWindow(wnd);
        ipc::PostMessage(wnd, {WM_SYSCOMMAND, SC_CLOSE, 0, {}});
    }
    setMinimumSize(MinimumWidth(n), MinimumHeight(n));
    Invalidate({120, 3, 309 + 189 * n, 25});
}

void CQuillet3Dlg::NextTab() {
    const int n = static_cast<int>(m_tabWnds.size());
    if (n == 0 || !isVisible() || isMinimized()) return;
    const bool hall = HallVisible();
    const int next = NextTabIndex(m_nCurTab, n, hall);
    if (next != m_nCurTab) {
        Invalidate(TabInvalidRect(m_nCurTab));
        Invalidate(TabInvalidRect(next));
        m_nCurTab = next;
    }
    qCDebug(lcMainWnd) << "next tab" << m_nCurTab << "of" << n;
    if (m_nCurTab < n) ShowTab(m_tabWnds[m_nCurTab]);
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
        platform::StartProcess(std::vector<std::string>{platform::ProgramPath()});
        return;
    }
    // Logins still under way count: each of them becomes a tab.
    if (m_tabWnds.size() + m_pendingTabs.size() < static_cast<std::size_t>(kMaxTabs))
        LaunchTabProcess();
    else
        AppMessageBox(nullptr, MsgBoxType::Ok, QStringLiteral("当前窗体只支持3个游戏页"));
}

void CQuillet3Dlg::AddTrayIcon() {
    if (m_tray) return;
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(QString::fromUtf8(kAppTitle));
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) ToggleVisible();
        // The tray menu (UM_TRAYMENU) comes with the system menu.
    });
    m_tray->show();
}

void CQuillet3Dlg::OnTimer3() {
    DropDeadTabs();
    PostToTabs({UM_SOUNDSTATE, static_cast<std::uint64_t>(m_bMuted), 0, {}}, false);
    // A pointer that went straight from the strip into a game (another process's
    // window inside this one) brought no leave event: the hot tab cools here.
    if (m_nHotTab >= 0) {
        const QPoint at = mapFromGlobal(QCursor::pos());
        if (!rect().contains(at) || TabAt(at.x(), at.y(), static_cast<int>(m_tabWnds.size())) < 0) ClearHot();
    }
}

void CQuillet3Dlg::DropDeadTabs() {
    // A tab whose process ended (a crash, a kill) is removed as a confirmed close
    // would remove it, so its label does not keep the account from logging in again.
    for (int i = static_cast<int>(m_tabWnds.size()) - 1; i >= 0; --i) {
        if (platform::IsNativeWindow(m_tabWnds[i])) continue;
        qCDebug(lcMainWnd) << "tab" << i << "ended";
        RemoveTab(i, false);
    }
    if (m_hHallWnd && !platform::IsNativeWindow(m_hHallWnd)) m_hHallWnd = 0;
    if (m_tabWnds.empty() && m_pendingTabs.empty() && !m_hHallWnd) {
        // The last game is gone, as after the last tab's confirmed close.
        QuitAll();
    }
}

void CQuillet3Dlg::ForgetPendingTab(std::int64_t pid) {
    auto it = std::find_if(m_pendingTabs.begin(), m_pendingTabs.end(),
                           [&](const auto& p) { return p->Pid() == pid; });
    if (it == m_pendingTabs.end() && pid == 0 && !m_pendingTabs.empty()) it = m_pendingTabs.end() - 1;
    if (it != m_pendingTabs.end()) {
        pid = (*it)->Pid();
        m_pendingTabs.erase(it);
    }
    if (m_pendingTabs.empty()) m_pendingWatch->stop();
    // A login handed over by a process that then ended before its game window came
    // must not keep its account from logging in again.
    std::erase_if(m_handedOver, [&](const HandedOver& h) { return h.pid == pid; });
}

void CQuillet3Dlg::TerminatePendingTabs() {
    for (auto& p : m_pendingTabs)
        p->Terminate();
    m_pendingTabs.clear();
    m_handedOver.clear();
    m_pendingWatch->stop();
}

void CQuillet3Dlg::CheckPendingTab() {
    std::vector<std::int64_t> ended;
    for (const auto& p : m_pendingTabs)
        if (!p->Running()) ended.push_back(p->Pid());
    for (std::int64_t pid : ended) {
        if (m_bQuitting) return;
        qCDebug(lcMainWnd) << "tab process" << pid << "ended before its game window";
        // As the login's cancel would have told us.
        if (!OnSysClose(kLauncherMark, pid)) ForgetPendingTab(pid);
    }
    if (m_pendingTabs.empty()) m_pendingWatch->stop();
}

bool CQuillet3Dlg::OnSysClose(std::int64_t lParam, std::int64_t pid) {
    if (lParam == kLauncherMark) {
        if (m_tabWnds.empty()) {
            QuitAll();
            return true;
        }
        if (!m_pendingTabs.empty()) {
            ForgetPendingTab(pid);
            return true;
        }
        return false;
    }
    if (lParam == 0 && m_tabWnds.empty()) {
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
        if (!OnSysClose(0)) OnCancel();
    });
}

void CQuillet3Dlg::QuitAll() {
    if (m_bQuitting) return;
    m_bQuitting = true;
    TerminatePendingTabs();
    for (WindowId w : m_tabWnds) {
        platform::DetachNativeWindow(w);
        ipc::PostMessage(w, {WM_SYSCOMMAND, SC_CLOSE, 0, {}});
    }
    platform::FlushNativeWindows();
    if (m_tray) m_tray->hide();
    m_timer3->stop();
    done(IDCANCEL);
}

bool CQuillet3Dlg::FilterKey(int vk, int bits, bool sys, std::int64_t lParam) {
    Q_UNUSED(sys);
    if (lParam != kLauncherMark && MatchesHotKey(m_hotKeys.altWnd, vk, bits)) {
        qCDebug(lcMainWnd) << "window-switch key in the main window";
        NextTab();
        return true;
    }
    if (!sys && (vk == VK_ESCAPE || vk == VK_SPACE)) return true;
    const bool ctrlD = vk == 'D' && bits == kModCtrl;
    if ((ctrlD || vk == VK_F5) && !m_tabWnds.empty()) {
        const ipc::Message m = ctrlD ? ipc::Message{WM_CHAR, 4, 0x00200001, {}}
                                     : ipc::Message{WM_KEYDOWN, VK_F5, 0x003F0001, {}};
        const WindowId sel = m_nCurTab < static_cast<int>(m_tabWnds.size()) ? m_tabWnds[m_nCurTab] : 0;
        if (sel && platform::IsNativeWindowMapped(sel))
            ipc::PostMessage(sel, m);
        else if (HallVisible())
            ipc::PostMessage(m_hHallWnd, m);
        return true;
    }
    return false;
}

bool CQuillet3Dlg::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return CDlgEx::eventFilter(watched, e);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this) return CDlgEx::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->isAutoRepeat() && key->key() == Qt::Key_D) return CDlgEx::eventFilter(watched, e);
    const int vk = VirtualKeyFromQtKey(key->key(), key->modifiers() & Qt::KeypadModifier);
    const int bits = ModifierBitsFromQt(static_cast<int>(key->modifiers()));
    if (vk && FilterKey(vk, bits, bits & kModAlt, 0)) return true;
    return CDlgEx::eventFilter(watched, e);
}
