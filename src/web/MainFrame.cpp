#include "web/MainFrame.h"

#include "core/GameArea.h"
#include "core/KeyRecording.h"
#include "core/VirtualKeys.h"
#include "dialogs/FavDlg.h"
#include "ipc/Link.h"
#include "ipc/Messages.h"
#include "platform/DevicePixels.h"
#include "platform/X11Window.h"
#include "web/GmWndView.h"
#include "web/Log.h"
#include "web/WebProfile.h"
#include "webrules/StartUrl.h"

#include <QCoreApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>

CMainFrame::CMainFrame(std::uintptr_t mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
      m_hParentWnd(mainWindow) {
    setWindowTitle(QStringLiteral("6182Orvane"));
    resize(10, 10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new CGmWndView(IsGameHallStart(), m_hParentWnd, this);
    layout->addWidget(m_view);
    m_view->setFocus();
    connect(m_view, &CGmWndView::navigateComplete, this, [this] { OnNavigateComplete(); });

    m_timer2.setInterval(800);
    connect(&m_timer2, &QTimer::timeout, this, [this] { OnTimer2(); });
    // A main window that died took its X window with it, and this game window's
    // too: one cheap question to the X server every 100 ms ends the game within a
    // fraction of timer 2's 800 ms, without asking the main window's endpoint.
    m_parentWatch.setInterval(100);
    connect(&m_parentWatch, &QTimer::timeout, this, [this] {
        if (!platform::IsNativeWindow(m_hParentWnd)) EndProcess();
    });
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
}

bool CMainFrame::Create() {
    if (!m_doc.OnNewDocument()) return false;
    // The page first: the view replaces the window's native window when its page
    // starts, and the id announced must stay the window's id for good.
    m_view->OnInitialUpdate();
    m_id = static_cast<ipc::WindowId>(winId());
    if (!m_id) return false;
    m_endpoint =
        std::make_unique<ipc::Endpoint>(m_id, [this](const ipc::Message& m) { return OnMessage(m); });
    if (!m_endpoint->IsListening())
        qCWarning(lcWeb) << "game window" << m_id << "cannot listen";
    else
        NoteProfileEndpoint(m_id);

    if (ParentAlive()) {
        m_embedded = platform::ReparentNativeWindow(m_id, m_hParentWnd, DevicePixels(kGameAreaLeft),
                                                    DevicePixels(kGameAreaTop));
        ipc::PostMessage(m_hParentWnd, ipc::GameWindowAnnounced{m_id, IsGameHallStart()}.ToMessage());
        qCDebug(lcWeb) << "game window" << m_id << "in main window" << m_hParentWnd << "embedded"
                       << m_embedded;
    }
    LoadHotKeys();
    qApp->installEventFilter(this);
    m_timer2.start();
    m_parentWatch.start();
    return true;
}

bool CMainFrame::event(QEvent* e) {
    if (e->type() == QEvent::WinIdChange && m_embedded && winId() != m_id) {
        // Still inside the main window, though the main window knows the old id.
        qCWarning(lcWeb) << "game window" << m_id << "got a new native window" << winId();
        platform::ReparentNativeWindow(winId(), m_hParentWnd, DevicePixels(kGameAreaLeft),
                                       DevicePixels(kGameAreaTop));
    }
    return QWidget::event(e);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e) {
    // Input reaches the frame's window first, before any of its widgets.
    if (watched == windowHandle() && !m_ending) {
        if (lcWebInput().isDebugEnabled() &&
            (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)) {
            // The X server stamps events with its monotonic clock in milliseconds.
            const auto now = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::steady_clock::now().time_since_epoch())
                                                            .count());
            const auto stamp = static_cast<std::uint32_t>(static_cast<QInputEvent*>(e)->timestamp());
            qCDebug(lcWebInput) << (e->type() == QEvent::KeyPress ? "key" : "click") << "reached the game window"
                                << static_cast<std::int32_t>(now - stamp) << "ms after the X server's stamp";
        }
        if (e->type() == QEvent::KeyPress) return OnKeyPress(*static_cast<QKeyEvent*>(e));
        if (e->type() == QEvent::MouseButtonPress) OnClicked();
    }
    return QWidget::eventFilter(watched, e);
}

std::int64_t CMainFrame::OnMessage(const ipc::Message& m) {
    if (const auto sound = ipc::SoundState::From(m)) {
        if (m_sound.Changes(sound->muted)) m_view->SetMuted(sound->muted);
    } else if (ipc::LoadHotKeys::From(m)) {
        LoadHotKeys();
    } else if (ipc::CloseRequest::From(m)) {
        EndProcess();
    } else if (const auto key = ipc::ForwardedKey::From(m)) {
        const int bits = key->modifiers.value_or(0);
        Act(FilterGameKey(*key, bits, m_hotKeys), *key, bits);
    } else if (const auto clear = ipc::ClearBrowserData::From(m)) {
        qCDebug(lcWeb) << "game window" << m_id << "asked to clear its profile";
        ClearProfileData(clear->what == ipc::ClearBrowserData::What::Cookies);
    }
    return 0;
}

void CMainFrame::OnNavigateComplete() {
    if (!m_embedded || m_ending) return;
    const auto size = platform::NativeWindowSize(m_hParentWnd);
    if (!size) {
        qCDebug(lcWeb) << size.error().what.c_str();
        return;
    }
    const int w = size->width, h = size->height;
    // The main window's logical size: it is laid out as this window is.
    const double ratio = devicePixelRatioF();
    const GameAreaRect a = GameAreaOf(platform::ToLogicalPixels(w, ratio), platform::ToLogicalPixels(h, ratio));
    const QRect area(a.x, a.y, a.width, a.height);
    if (!m_shown) {
        // Shown once: later pages of a tab that the main window hides stay hidden.
        m_shown = true;
        setGeometry(area);
        show();
    }
    // The position inside the main window, whatever Qt makes of a child window.
    const platform::DeviceRect d = platform::ToDevicePixels(a.x, a.y, a.width, a.height, ratio);
    platform::MoveNativeWindow(winId(), d.x, d.y, d.width, d.height);
}

int CMainFrame::DevicePixels(int logical) const {
    return platform::ToDevicePixels(logical, devicePixelRatioF());
}

void CMainFrame::LoadHotKeys() {
    m_hotKeys = ReadHotKeys();
}

bool CMainFrame::OnKeyPress(const QKeyEvent& key) {
    const int vk = RecordingKeyCode(key.key(), key.modifiers() & Qt::KeypadModifier, key.nativeScanCode());
    const int bits = ModifierBitsFromQt(static_cast<int>(key.modifiers()));
    const bool alt = bits & kModAlt;
    const int scan = key.nativeScanCode() >= 8 ? static_cast<int>(key.nativeScanCode()) - 8 : 0;
    const std::int64_t lParam = KeyMessageLParam(scan, alt, key.isAutoRepeat());
    const std::uint32_t message = alt || vk == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
    ipc::ForwardedKey pressed{message, static_cast<std::uint64_t>(vk), lParam, bits, false};
    GameKeyAction action = vk ? FilterGameKey(pressed, bits, m_hotKeys) : GameKeyAction::PassOn;
    // Ctrl+D also types the character 4.
    if (action == GameKeyAction::PassOn && key.key() == Qt::Key_D && (bits & kModCtrl) && !alt) {
        pressed.message = WM_CHAR;
        pressed.vk = 4;
        action = FilterGameKey(pressed, bits, m_hotKeys);
    }
    return Act(action, pressed, bits);
}

bool CMainFrame::Act(GameKeyAction action, const ipc::ForwardedKey& key, int bits) {
    switch (action) {
    case GameKeyAction::ForwardToMain: {
        // With the modifiers of the moment it went down, not of its arrival.
        ipc::ForwardedKey forwarded = key;
        forwarded.modifiers = bits;
        ipc::PostMessage(m_hParentWnd, forwarded.ToMessage());
        return true;
    }
    case GameKeyAction::Favorite:
        OpenFavorite();
        return true;
    case GameKeyAction::Refresh:
        m_view->Refresh();
        return true;
    case GameKeyAction::Swallow:
        return true;
    case GameKeyAction::PassOn:
        break;
    }
    return false;
}

void CMainFrame::OpenFavorite() {
    if (m_favOpen) return;
    m_favOpen = true;
    // Not from inside the key's or the message's delivery: the dialog runs its own loop.
    QTimer::singleShot(0, this, [this] {
        CFavDlg dlg(m_view->m_gameTitle, m_view->m_gameUrl, m_hParentWnd);
        dlg.DoModal();
        m_favOpen = false;
    });
}

void CMainFrame::OnClicked() {
    // Keys go to the game wherever the pointer is, as to a child window of the
    // main window; the main window comes to the top without being activated.
    platform::FocusNativeWindow(winId());
    QTimer::singleShot(10, this, [this] {
        if (m_hParentWnd) platform::RaiseNativeWindow(m_hParentWnd);
    });
}

void CMainFrame::OnTimer2() {
    if (!ParentAlive()) EndProcess();
}

bool CMainFrame::ParentAlive() const {
    // Its X window, not its endpoint: a launcher that is stopped, hung or too busy
    // to accept a connection still has its window, and its games live on.
    return m_hParentWnd != 0 && platform::IsNativeWindow(m_hParentWnd);
}

void CMainFrame::EndProcess() {
    if (m_ending) return;
    m_ending = true;
    m_timer2.stop();
    m_parentWatch.stop();
    qCDebug(lcWeb) << "game window" << m_id << "ends";
    // A message box of the page would hold up the end: it is closed, and further
    // ones are answered at once. The frame and its view go when the loop is left.
    m_view->DismissPageDialogs();
    QCoreApplication::exit(0);
}
