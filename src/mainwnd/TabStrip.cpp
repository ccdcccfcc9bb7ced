/*
 * Draws the session's tabs as a strip and turns presses on them into tabPressed and
 * closeRequested. The strip's rectangles from TabStripGeometry are in the main window's client
 * coordinates, so pointer positions pass through InParent and painting shifts by the strip's
 * position. Hover state lives in m_nHotTab and m_nCloseState (-1 nothing, 0 the label part, 1 the
 * close glyph, 2 the glyph with the left button down) and drives the frames drawn and a delayed
 * tip. Events off every tab are ignored so that the main window gets them.
 */
#include "mainwnd/TabStrip.h"

#include "mainwnd/TabSession.h"
#include "mainwnd/TabStripGeometry.h"
#include "skin/SkinFont.h"
#include "skin/SkinImage.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

namespace {

QRect ToQRect(const StripRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

constexpr int kTipDelayMs = 500;

} // namespace

TabStrip::TabStrip(const TabSession& session, QWidget* parent) : QWidget(parent), m_tabs(session.Tabs()) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Three frames each: the tab's normal, hot and current looks, and the close glyph's looks
    // indexed by m_nCloseState 0 to 2.
    m_tabImages = SplitStrip(LoadSkinImage(140), 3);
    m_closeImages = SplitStrip(LoadSkinImage(141), 3);
    m_tipTimer = new QTimer(this);
    m_tipTimer->setSingleShot(true);
    m_tipTimer->setInterval(kTipDelayMs);
    connect(m_tipTimer, &QTimer::timeout, this, &TabStrip::ShowTip);
    // A change of count needs new geometry; a change of selection only a repaint.
    connect(&session, &TabSession::tabsChanged, this, &TabStrip::Refresh);
    connect(&session, &TabSession::currentChanged, this, qOverload<>(&QWidget::update));
    Refresh();
}

void TabStrip::Refresh() {
    const int n = m_tabs.Count();
    // The widget covers the strip for n tabs and hides when there are none.
    const StripRect strip = StripInvalidRect(n);
    setGeometry(ToQRect(strip));
    setVisible(n > 0);
    // A hot tab that no longer exists is dropped, e.g. hot tab 2 after the count falls to 2.
    if (m_nHotTab >= n) ClearHot();
    update();
}

QPoint TabStrip::InParent(const QPointF& local) const {
    return local.toPoint() + pos();
}

void TabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.translate(-pos()); // the strip's rectangles are the main window's client coordinates
    QFont font = SkinFont(12);
    font.setPixelSize(12);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int n = m_tabs.Count();
    for (int i = 0; i < n; ++i) {
        // The current tab wins over the hot one: tab 1 current and hot draws frame 2.
        const int frame = i == m_tabs.Current() ? 2 : (i == m_nHotTab ? 1 : 0);
        // A frame index beyond the images split from the skin draws no tab background.
        if (frame < m_tabImages.size())
            DrawKeyed(p, ToQRect(TabRect(i)), m_tabImages[frame], m_tabImages[frame].rect());
        if (i == m_nHotTab && m_nCloseState >= 0 && m_nCloseState < m_closeImages.size())
            DrawKeyed(p, ToQRect(CloseGlyphRect(i)), m_closeImages[m_nCloseState],
                      m_closeImages[m_nCloseState].rect());
        // The label is fitted with the pixel widths of the 12-pixel font set above.
        const std::string label = DrawnLabel(m_tabs.LabelOf(i), [&](const std::string& s) {
            return fm.horizontalAdvance(QString::fromStdString(s));
        });
        if (label.empty()) continue; // a tab without a label draws no text
        p.setPen(Qt::black);
        p.drawText(ToQRect(LabelRect(i)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QString::fromStdString(label));
    }
}

void TabStrip::mousePressEvent(QMouseEvent* event) {
    const QPoint at = InParent(event->position());
    const int t = TabAt(at.x(), at.y(), m_tabs.Count());
    if (t < 0) {
        event->ignore(); // the caption's: a drag may start here
        return;
    }
    event->accept();
    // Other buttons are still accepted so they start no caption drag; a middle release closes in
    // mouseReleaseEvent.
    if (event->button() != Qt::LeftButton) return;
    // No caption drag starts from a tab.
    emit tabPressed(t);
    // Pressing the glyph shows its pressed frame at once, before any move.
    if (OnCloseGlyph(at.x(), at.y(), t)) {
        m_nCloseState = 2;
        m_nHotTab = t;
        update();
    }
}

void TabStrip::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = InParent(event->position());
    const int t = TabAt(at.x(), at.y(), m_tabs.Count());
    if (t < 0) {
        event->ignore();
        return;
    }
    event->accept();
    // The close goes to the tab under the release, and for the left button only when the release
    // is on its glyph.
    const bool glyph = event->button() == Qt::LeftButton && OnCloseGlyph(at.x(), at.y(), t);
    if (glyph || event->button() == Qt::MiddleButton) emit closeRequested(t);
}

void TabStrip::mouseMoveEvent(QMouseEvent* event) {
    // Only the left button's state matters: it picks the pressed glyph frame.
    UpdateHot(InParent(event->position()), event->buttons() & Qt::LeftButton);
    event->ignore(); // the main window follows the pointer too (a caption drag)
}

void TabStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = InParent(event->position());
    // A double click on a tab does not maximise the window.
    if (TabAt(at.x(), at.y(), m_tabs.Count()) >= 0)
        event->accept();
    else
        event->ignore();
}

void TabStrip::leaveEvent(QEvent* event) {
    ClearHot();
    QWidget::leaveEvent(event);
}

bool TabStrip::event(QEvent* e) {
    // The tabs' tips come from ShowTip, on a delay of their own.
    if (e->type() == QEvent::ToolTip) return true;
    return QWidget::event(e);
}

void TabStrip::UpdateHot(QPoint at, bool buttonDown) {
    const int t = TabAt(at.x(), at.y(), m_tabs.Count());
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
    // The delay restarts on reaching a new tab's label part or on returning from the glyph, e.g.
    // hot tab 1 with state 1 moving to its label.
    if (s == 0 && (t != p || m_nCloseState != 0)) m_tipTimer->start();
    // Same tab and same glyph state: nothing to repaint.
    if (t == p && s == m_nCloseState) return;
    m_nHotTab = t;
    m_nCloseState = s;
    update();
}

void TabStrip::ClearHot() {
    // A repaint is needed only when something was drawn hot.
    if (m_nHotTab >= 0) {
        QToolTip::hideText();
        update();
    }
    m_tipTimer->stop();
    m_nHotTab = -1;
    m_nCloseState = -1;
}

// The pointer is given in the main window's coordinates; hover ends outside that window or off
// every tab.
void TabStrip::CoolUnless(QPoint pointerInParent) {
    if (m_nHotTab < 0) return;
    const QWidget* main = parentWidget();
    const bool inside = main && main->rect().contains(pointerInParent);
    if (!inside || TabAt(pointerInParent.x(), pointerInParent.y(), m_tabs.Count()) < 0) ClearHot();
}

void TabStrip::ShowTip() {
    const int t = m_nHotTab;
    // The tip only shows while the pointer still rests on the label part of a tab that exists, and
    // its area is the tab's rectangle in the strip's own coordinates.
    if (t < 0 || m_nCloseState != 0 || t >= m_tabs.Count()) return;
    // A tab without a label offers an empty tip: none.
    QToolTip::showText(QCursor::pos(), QString::fromStdString(m_tabs.LabelOf(t)), this,
                       ToQRect(TabRect(t)).translated(-pos()));
}
