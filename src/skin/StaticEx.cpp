/*
 * A label that draws an optional colour-keyed image at its left with its text beside it, wrapped
 * to the width, and emits clicked for a left press and release inside it. SetImage turns the key
 * colour into transparency once, and paintEvent draws image and text into a HiDPI buffer and
 * copies it in one step. Mouse events pass through it until SetNotify(true), and hover repaints
 * only when the hover colour is on.
 */
#include "skin/StaticEx.h"
#include "skin/SkinDraw.h"

#include "skin/LabelWrap.h"
#include "skin/SkinFont.h"
#include "skin/SkinImage.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

CStaticEx::CStaticEx(QWidget* parent) : CStaticEx(QString(), parent) {}

CStaticEx::CStaticEx(const QString& text, QWidget* parent) : QWidget(parent), m_strText(text) {
    SetNotify(false);
}

bool CStaticEx::SetImage(const QImage& image) {
    if (image.isNull()) return false;
    m_image = KeyToAlpha(image);
    m_nImageWidth = image.width();
    m_nImageHeight = image.height();
    update();
    return true;
}

void CStaticEx::SetNotify(bool notify) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !notify);
}

void CStaticEx::SetAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

// Built on the first call and returned from m_font after that; the weight is clamped to 1–1000,
// and -1 leaves it as SkinFontFrom gives it.
QFont CStaticEx::GetLabelFont() {
    if (!m_font) {
        QFont f = SkinFontFrom(font(), 12);
        if (m_nFontWeight != -1) f.setWeight(static_cast<QFont::Weight>(qBound(1, m_nFontWeight, 1000)));
        f.setUnderline(m_bUnderline);
        m_font = f;
    }
    return *m_font;
}

int CStaticEx::DrawLabelText(QPainter& p) {
    QRect r = rect();
    if (!m_image.isNull()) r.setLeft(r.left() + m_nImageWidth + 6);
    int flags = Qt::TextSingleLine;
    if (m_alignment & Qt::AlignHCenter)
        flags |= Qt::AlignHCenter | Qt::AlignVCenter;
    else if (m_alignment & Qt::AlignRight)
        flags |= Qt::AlignRight | Qt::AlignTop;
    else
        flags |= Qt::AlignLeft | Qt::AlignTop;
    p.setPen(m_bHoverColour && m_bHover ? m_clrHover : m_clrText);
    const QFont font = GetLabelFont();
    p.setFont(font);
    const QFontMetrics fm(font);
    // The probe's advance divided by its 10 characters gives the width of one such character; a
    // text area narrower than that draws nothing and returns 0.
    const QString probe = QStringLiteral("测试用汉字来获取宽度");
    const int lineHeight = fm.height();
    const int fullWidth = fm.horizontalAdvance(probe) / 10;
    r.setHeight(lineHeight);
    if (r.width() < fullWidth) return 0;
    const QStringList lines =
        WrapLabelText(m_strText, r.width(), [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    for (const QString& line : lines) {
        p.drawText(r, flags, line);
        r.translate(0, lineHeight + m_nLineSpacing);
    }
    const int needed = LabelHeightFor(static_cast<int>(lines.size()), lineHeight, m_nLineSpacing);
    // Resizing inside paintEvent would trigger another paint mid-paint, so the growth is queued;
    // the QPointer drops it if the label is deleted first, and the height is checked again because
    // it may have changed meanwhile.
    if (height() < needed) {
        // Grow after this paint, not inside it.
        QPointer<CStaticEx> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, needed] {
                if (self && self->height() < needed) self->resize(self->width(), needed);
            },
            Qt::QueuedConnection);
    }
    return static_cast<int>(lines.size());
}

void CStaticEx::paintEvent(QPaintEvent*) {
    QImage buffer = PaintBuffer(*this, size());
    {
        QPainter p(&buffer);
        if (!m_image.isNull())
            DrawSkinPicture(p, QRect(QPoint(3, (height() - m_nImageHeight) / 2), m_image.size()), m_image,
                            m_image.rect());
        DrawLabelText(p);
    }
    QPainter(this).drawImage(0, 0, buffer);
}

void CStaticEx::enterEvent(QEnterEvent* event) {
    m_bHover = true;
    setCursor(m_bHandCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (m_bHoverColour) update();
    QWidget::enterEvent(event);
}

void CStaticEx::leaveEvent(QEvent* event) {
    m_bHover = false;
    if (m_bHoverColour) update();
    QWidget::leaveEvent(event);
}

void CStaticEx::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_bPressed = true;
    QWidget::mousePressEvent(event);
}

void CStaticEx::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the left button pressed on this label and released inside it; the flag is
    // cleared on every left release, and clicked is emitted after the base handler.
    const bool click =
        m_bPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) m_bPressed = false;
    QWidget::mouseReleaseEvent(event);
    if (click) emit clicked();
}
