/*
 * Draws a skinned button from a strip of four state images and optional centred text, painting
 * into an off-screen picture before it reaches the widget. The state comes from the enabled flag,
 * a pressed latch and a hover flag. Enter and leave events set and clear hover. Painting a button
 * that is down sets the latch. A left-button release, or a key release that leaves the button up,
 * clears it.
 */
#include "skin/BtnEx.h"
#include "skin/SkinDraw.h"

#include "skin/SkinFont.h"
#include "skin/SkinImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The window system's grey text colour.
const QColor kGrayText(109, 109, 109);
} // namespace

CBtnEx::CBtnEx(QWidget* parent) : CBtnEx(QString(), parent) {}

CBtnEx::CBtnEx(const QString& text, QWidget* parent) : QAbstractButton(parent), m_strText(text) {
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

// Cuts the strip into four equal images, indexed by State in paintEvent. With resize the widget
// takes one image's size, so a 228×23 strip gives 57×23. Always returns true.
bool CBtnEx::SetImage(const QImage& strip, bool resize) {
    m_imgList.clear();
    for (const QImage& state : SplitStrip(strip, 4))
        m_imgList.append(KeyToAlpha(state));
    if (resize && !strip.isNull()) this->resize(strip.width() / 4, strip.height());
    update();
    return true;
}

void CBtnEx::SetTooltip(const QString& text) {
    m_strTooltip = text;
    m_bTooltip = true;
    setToolTip(text);
}

// Disabled wins over the rest. Once the button is seen down, m_bPressed keeps Pressed until a
// release clears it, even after isDown() has dropped.
CBtnEx::State CBtnEx::CurrentState() {
    if (!isEnabled()) return Disabled;
    if (isDown() || m_bPressed) {
        m_bPressed = true;
        return Pressed;
    }
    return m_bHover ? Hover : Normal;
}

void CBtnEx::ResetHover() {
    m_bHover = false;
    update();
}

QSize CBtnEx::sizeHint() const {
    // One state image's size, else a fixed 57×23.
    if (!m_imgList.isEmpty()) return m_imgList.first().size();
    return QSize(57, 23);
}

void CBtnEx::paintEvent(QPaintEvent*) {
    const State state = CurrentState();
    QImage buffer = PaintBuffer(*this, size());
    {
        QPainter p(&buffer);
        // With fewer images than the state's index, only the text is drawn. An image of the
        // widget's exact size is copied 1:1; any other size is stretched over the widget without
        // smoothing.
        if (state < m_imgList.size()) {
            const QImage& image = m_imgList.at(state);
            if (image.size() == size()) {
                DrawSkinPicture(p, image.rect(), image, image.rect());
            } else {
                p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                DrawSkinPicture(p, rect(), image, image.rect());
            }
        }
        if (!m_strText.isEmpty()) {
            p.setPen(state == Disabled ? kGrayText : m_clrText);
            p.setFont(SkinFontFrom(font(), 12));
            p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_strText);
        }
    }
    // Only the finished picture reaches the screen.
    QPainter(this).drawImage(0, 0, buffer);
}

void CBtnEx::enterEvent(QEnterEvent* event) {
    m_bHover = true;
    if (m_bTooltip) setToolTip(m_strTooltip);
    update();
    QAbstractButton::enterEvent(event);
}

void CBtnEx::leaveEvent(QEvent* event) {
    m_bHover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CBtnEx::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_bPressed = false;
    QAbstractButton::mouseReleaseEvent(event);
    update();
}

void CBtnEx::keyReleaseEvent(QKeyEvent* event) {
    // A press by the keyboard has no left-button release to end the latch.
    QAbstractButton::keyReleaseEvent(event);
    // Read after the base handler has processed the release, so isDown() already reflects it.
    if (!isDown()) m_bPressed = false;
    update();
}
