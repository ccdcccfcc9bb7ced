/*
 * Implements a frameless dialog that paints its own skinned frame and caption and moves, resizes
 * and maximises itself from its own mouse events. OnInitDialog runs once, on first show, and
 * derived dialogs extend it to call SetSkin. SetSkin stores the FrameStyle that painting, hit
 * testing, the window mask and the caption buttons all read. A drag keeps its start position and
 * rectangle and rebuilds the geometry from the pointer delta on each move. m_rcRestore follows the
 * geometry only during such drags, and ToggleMaximize swaps between it and the work area. Every
 * ending goes through done, whose m_bEnding flag closeEvent checks.
 */
#include "skin/DlgEx.h"

#include "skin/BtnEx.h"
#include "skin/SkinDraw.h"
#include "skin/SkinFont.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
// The widget's screen, else the primary screen, else a fixed 1440×900 rectangle when there is no
// screen at all.
QRect WorkArea(const QWidget* widget) {
    QScreen* screen = widget->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
}

// Each edge gets its axis cursor and opposite corners share a diagonal; caption, client and any
// other code get the arrow.
Qt::CursorShape CursorFor(HitCode hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM:
        return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}
} // namespace

CDlgEx::CDlgEx(QWidget* parent) : QDialog(parent) {
    // No system frame, but still a minimisable window.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    setFont(SkinFont(12));
    setMouseTracking(true);
}

CDlgEx::~CDlgEx() = default;

// The work area seen at first show bounds the maximised size, and the first restore rectangle is
// derived from it.
bool CDlgEx::OnInitDialog() {
    const QRect work = WorkArea(this);
    m_nMaxWidth = work.width();
    m_nMaxHeight = work.height();
    m_rcRestore = InitialRestoreRect(work);
    return true;
}

// The flag is set before the call, so reaching this again from inside OnInitDialog does nothing.
void CDlgEx::EnsureInitialised() {
    if (m_bInitialised) return;
    m_bInitialised = true;
    OnInitDialog();
}

// Initialising before the base shows the window puts the skin and size in place before the first
// paint.
void CDlgEx::setVisible(bool visible) {
    if (visible) EnsureInitialised();
    QDialog::setVisible(visible);
}

void CDlgEx::SetTitle(const QString& title) {
    setWindowTitle(title);
    const bool icon = m_bShowIcon && testAttribute(Qt::WA_SetWindowIcon);
    const QPoint at = CaptionTitlePos(m_frame.border, m_frame.captionHeight, icon);
    const QFontMetrics fm(SkinFont(12, m_nTitleWeight));
    // Repaints only the title strip: from the title's x to the right edge, one line of the title
    // font high. max(0, …) keeps the width from going negative when the title starts past the
    // right edge.
    update(QRect(at.x(), at.y(), std::max(0, width() - at.x()), fm.height()));
}

CBtnEx* CDlgEx::MakeCaptionButton(const QImage& strip, int right, const QString& tooltip) {
    auto* button = new CBtnEx(this);
    button->setFocusPolicy(Qt::NoFocus);
    // Right-aligns the button on right: a 64-pixel strip holds four 16-pixel states, so the button
    // is 16 wide and starts at right − 16.
    button->setGeometry(right - strip.width() / 4, m_frame.buttonTop, strip.width() / 4, strip.height());
    button->SetImage(strip, false);
    button->SetTooltip(tooltip);
    button->show();
    return button;
}

// Buttons are placed right to left from the right margin. Close comes first, then maximise to its
// left plus the gap, then minimise left of maximise, or of close when there is no maximise. A
// button that is replaced is deleted together with its connection.
bool CDlgEx::SetSkin(const FrameStyle& frame) {
    // Strips not given keep the buttons made before, and the maximise button its images.
    const QImage maximize = m_frame.maximize, restore = m_frame.restore;
    m_frame = frame;
    // Maximise and restore travel as a pair: without a new maximise strip, the previous pair is
    // put back over the frame just copied.
    if (frame.maximize.isNull()) {
        m_frame.maximize = maximize;
        m_frame.restore = restore;
    }
    QRect r = rect();
    if (!frame.skin.isNull()) {
        // With fit, the dialog and the rectangle used to place the buttons both take the skin's
        // size first.
        if (frame.fit) {
            resize(frame.skin.size());
            r = QRect(QPoint(0, 0), frame.skin.size());
        }
        UpdateWindowRegion();
    }
    int x = r.x() + r.width() - frame.buttonRightMargin;
    if (!frame.close.isNull()) {
        delete m_btnClose;
        m_btnClose = MakeCaptionButton(frame.close, x, QStringLiteral("关闭"));
        connect(m_btnClose, &QAbstractButton::clicked, this, [this] { OnCloseButton(); });
    }
    if (!frame.maximize.isNull()) {
        x -= (m_btnClose ? m_btnClose->width() : 0) + frame.buttonGap;
        delete m_btnMax;
        m_btnMax = MakeCaptionButton(frame.maximize, x, QStringLiteral("最大化"));
        connect(m_btnMax, &QAbstractButton::clicked, this, [this] { ToggleMaximize(); });
    }
    if (!frame.minimize.isNull()) {
        const CBtnEx* right = m_btnMax ? m_btnMax : m_btnClose;
        x -= (right ? right->width() : 0) + frame.buttonGap;
        delete m_btnMin;
        m_btnMin = MakeCaptionButton(frame.minimize, x, QStringLiteral("最小化"));
        connect(m_btnMin, &QAbstractButton::clicked, this, [this] { OnMinimizeButton(); });
    }
    update();
    return true;
}

void CDlgEx::InvalidateCaptionButtons() {
    for (CBtnEx* b : {m_btnClose, m_btnMax, m_btnMin})
        if (b) b->update();
}

void CDlgEx::OnCloseButton() {
    // Queued, so the close runs after the button's click handling has returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CDlgEx::OnMinimizeButton() {
    QMetaObject::invokeMethod(this, &QWidget::showMinimized, Qt::QueuedConnection);
}

// m_bInToggle keeps the move and resize events from this setGeometry out of m_rcRestore.
// m_bMaximized flips only afterwards, which is why UpdateMaximizeButton is passed the new state.
void CDlgEx::ToggleMaximize() {
    m_bInToggle = true;
    if (m_bMaximized) {
        setGeometry(m_rcRestore);
        UpdateMaximizeButton(false);
    } else {
        setGeometry(MaximizedRect(WorkArea(this), m_nMaxWidth, m_nMaxHeight));
        UpdateMaximizeButton(true);
    }
    if (m_btnMax) m_btnMax->ResetHover();
    m_bMaximized = !m_bMaximized;
    m_bTrackRestore = false;
    m_bInToggle = false;
}

void CDlgEx::UpdateMaximizeButton(bool maximized) {
    if (!m_btnMax) return;
    // A null strip keeps the current images; only the tooltip changes.
    const QImage& strip = maximized ? m_frame.restore : m_frame.maximize;
    if (!strip.isNull()) m_btnMax->SetImage(strip, false);
    m_btnMax->SetTooltip(maximized ? QStringLiteral("还原") : QStringLiteral("最大化"));
}

void CDlgEx::DrawSkin(QPainter& painter) const {
    PaintSkin(painter, m_frame.skin,
              SkinDrawPlan(size(), m_frame.skin.size(), m_frame.border, m_frame.captionHeight, m_frame.stretch));
}

bool CDlgEx::OnEraseBkgnd(QPainter& p) {
    if (m_frame.skin.isNull()) return false;
    DrawSkin(p);
    // The icon needs to be enabled, set on the window and not null. Its presence shifts the
    // title's x in the same way SetTitle computes it.
    const bool icon = m_bShowIcon && testAttribute(Qt::WA_SetWindowIcon) && !windowIcon().isNull();
    if (icon)
        p.drawPixmap(QRect(CaptionIconPos(m_frame.border, m_frame.captionHeight), QSize(16, 16)),
                     windowIcon().pixmap(16, 16));
    if (m_bShowTitle) {
        p.save();
        const QFont font = SkinFont(12, m_nTitleWeight);
        p.setFont(font);
        p.setPen(m_clrTitle);
        const QPoint at = CaptionTitlePos(m_frame.border, m_frame.captionHeight, icon);
        // drawText takes a baseline, so adding the ascent puts the text's top at the title
        // position.
        p.drawText(at + QPoint(0, QFontMetrics(font).ascent()), windowTitle());
        p.restore();
    }
    return true;
}

void CDlgEx::PaintContent(QPainter&) {}

void CDlgEx::paintEvent(QPaintEvent*) {
    // Without a skin this paints nothing at all.
    if (m_frame.skin.isNull()) return;
    QImage buffer = PaintBuffer(*this, size());
    {
        QPainter p(&buffer);
        OnEraseBkgnd(p);
        PaintContent(p);
    }
    QPainter(this).drawImage(0, 0, buffer);
}

QRegion CDlgEx::SkinRegion() const {
    return SkinWindowRegion(m_frame.skin, size());
}

void CDlgEx::UpdateWindowRegion() {
    if (m_frame.skin.isNull()) return;
    setMask(SkinRegion());
}

void CDlgEx::LayoutCaptionButtons() {
    // Re-places the buttons right to left after a resize and keeps each one's y. Unlike SetSkin,
    // it adds no buttonGap between them.
    int x = width() - m_frame.buttonRightMargin;
    for (CBtnEx* b : {m_btnClose, m_btnMax, m_btnMin}) {
        if (!b) continue;
        x -= b->width();
        b->move(x, b->y());
    }
}

void CDlgEx::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_frame.skin.isNull()) return;
    UpdateWindowRegion();
    update();
    LayoutCaptionButtons();
    RecordRestoreRect();
}

void CDlgEx::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    RecordRestoreRect();
}

void CDlgEx::RecordRestoreRect() {
    // The restore rectangle follows the geometry only during a user drag or resize, never during
    // ToggleMaximize's own setGeometry, and never while maximised.
    if (m_bTrackRestore && !m_bInToggle && !m_bMaximized) m_rcRestore = geometry();
}

HitCode CDlgEx::OnNcHitTest(QPoint client) const {
    return DlgHitTest(client, size(), m_frame.border, m_frame.captionHeight, m_bResizable, m_bMaximized);
}

bool CDlgEx::InCaptionBand(int y) const {
    // A captionHeight of −1 makes every y part of the caption, so the whole dialog drags.
    return (0 <= y && y < m_frame.captionHeight) || m_frame.captionHeight == -1;
}

void CDlgEx::OnNcLButtonDown(HitCode hit, QPoint globalPos) {
    m_bDragging = true;
    m_dragHit = hit;
    m_dragStartPos = globalPos;
    m_dragStartRect = geometry();
    m_bTrackRestore = true;
    // Records the starting geometry, so a click on the caption with no movement still sets
    // m_rcRestore.
    RecordRestoreRect();
}

void CDlgEx::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const HitCode hit = OnNcHitTest(event->position().toPoint());
        // Presses on the caption or an edge start a drag and never reach QDialog. Any other left
        // press ends restore tracking.
        if (hit == HTCAPTION || IsSizingHit(hit)) {
            OnNcLButtonDown(hit, event->globalPosition().toPoint());
            event->accept();
            return;
        }
        m_bTrackRestore = false;
    }
    QDialog::mousePressEvent(event);
}

void CDlgEx::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
        // The dialog moves and resizes itself from its own mouse events (the pointer
        // stays grabbed while the button is down). This works with and without a window
        // manager; QWindow::startSystemMove() misplaced a frameless window under openbox.
        const QPoint delta = global - m_dragStartPos;
        if (m_dragHit == HTCAPTION) {
            move(m_dragStartRect.topLeft() + delta);
        } else {
            // Each step applies the delta to the start rectangle, not to the current geometry. A
            // skinned dialog's minimum is raised to the skin's size, so it never shrinks below its
            // bitmap.
            QSize minimum = minimumSize();
            if (!m_frame.skin.isNull()) minimum = minimum.expandedTo(m_frame.skin.size());
            setGeometry(ResizedRect(m_dragStartRect, m_dragHit, delta, minimum));
        }
        event->accept();
        return;
    }
    // With no button held, the cursor follows the hit test, showing resize cursors over the edges.
    if (!(event->buttons() & Qt::LeftButton)) setCursor(CursorFor(OnNcHitTest(event->position().toPoint())));
    QDialog::mouseMoveEvent(event);
}

void CDlgEx::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_bDragging) {
        m_bDragging = false;
        // The final geometry is recorded before tracking stops.
        RecordRestoreRect();
        m_bTrackRestore = false;
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void CDlgEx::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        const HitCode hit = OnNcHitTest(at);
        // While maximised, a double click anywhere in the caption band restores, whatever the hit
        // test returns. Otherwise only a resizable dialog maximises, and only on a caption hit.
        if (m_bMaximized && InCaptionBand(at.y())) {
            ToggleMaximize();
            event->accept();
            return;
        }
        if (!m_bMaximized && m_bResizable && hit == HTCAPTION) {
            ToggleMaximize();
            event->accept();
            return;
        }
    }
    // Anything else is a second press.
    mousePressEvent(event);
}

void CDlgEx::keyPressEvent(QKeyEvent* event) {
    // Only bare keys, or keys with just the keypad modifier (as the keypad's Enter has), are
    // taken.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            OnCancel();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnOK();
            event->accept();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void CDlgEx::OnOK() {
    done(IDOK);
}

void CDlgEx::OnCancel() {
    done(IDCANCEL);
}

void CDlgEx::done(int result) {
    // Only the outermost call clears m_bEnding. A close that arrives while a done is running
    // therefore finds the flag set, and closeEvent does not end the dialog again.
    const bool outer = !m_bEnding;
    m_bEnding = true;
    QDialog::done(result);
    if (outer) m_bEnding = false;
}

void CDlgEx::closeEvent(QCloseEvent* event) {
    // Closing the window (close button, Alt+F4, the window manager) ends it as
    // cancelled, unless it is closing because it ended with a result already.
    if (isVisible() && !m_bEnding) done(IDCANCEL);
    // Always accepted, so the window closes whether or not it was ended here.
    event->accept();
}
