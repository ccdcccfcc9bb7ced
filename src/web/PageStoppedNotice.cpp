/*
 * Paints a notice that covers its parent: a grey backdrop, a fixed-size centred panel coloured
 * from a skin image, and a reload button whose click is passed on as reloadRequested. It starts
 * hidden. ShowOver fits it to the parent and raises it, and a filter on the parent keeps it fitted
 * while visible. resizeEvent places the button, and paintEvent reads the button's position to size
 * the text area.
 */
#include "web/PageStoppedNotice.h"

#include "skin/BtnEx.h"
#include "skin/SkinFont.h"
#include "skin/SkinImage.h"

#include <QEvent>
#include <QPainter>

namespace {
// The caption band's height in pixels, also the row the caption colour is sampled from.
constexpr int kCaptionHeight = 30;
constexpr QColor kBackdrop(64, 64, 64);
} // namespace

CPageStoppedNotice::CPageStoppedNotice(const QString& text, QWidget* parent)
    : QWidget(parent), m_strText(text), m_hbmSkin(LoadSkinImage(131)) {
    // paintEvent fills every pixel with the backdrop, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_btnReload = new CBtnEx(this);
    m_btnReload->SetImage(LoadSkinImage(133), true);
    // When the image leaves the button without a size it gets 57×23; the width is then raised to
    // at least 80, e.g. 57 becomes 80 while the height stays 23.
    if (m_btnReload->size().isEmpty()) m_btnReload->resize(57, 23);
    m_btnReload->resize(std::max(m_btnReload->width(), 80), m_btnReload->height());
    m_btnReload->m_strText = QStringLiteral("重新载入");
    connect(m_btnReload, &QAbstractButton::clicked, this, &CPageStoppedNotice::reloadRequested);
    parent->installEventFilter(this);
    hide();
}

void CPageStoppedNotice::ShowOver() {
    // Fitted here as well, because the filter ignores the parent's resizes while the notice is
    // hidden.
    setGeometry(parentWidget()->rect());
    show();
    raise();
}

QRect CPageStoppedNotice::PanelRect() const {
    const QSize area = parentWidget()->size();
    QRect panel(QPoint(0, 0), kPanelSize);
    // Centred in the parent's own coordinates: in an 800×600 parent, QRect's center is (399, 299),
    // so the 360×150 panel's top-left lands at (220, 225).
    panel.moveCenter(QRect(QPoint(0, 0), area).center());
    return panel;
}

void CPageStoppedNotice::resizeEvent(QResizeEvent*) {
    const QRect panel = PanelRect();
    // Centred on the panel, with its bottom 20 px above the panel's bottom edge: panel bottom 374
    // and button height 23 give y = 331.
    m_btnReload->move(panel.center().x() - m_btnReload->width() / 2,
                      panel.bottom() - 20 - m_btnReload->height());
}

bool CPageStoppedNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void CPageStoppedNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBackdrop);
    // The message box's colours: its skin's caption band and body.
    const QRect panel = PanelRect();
    // Fallback colours for a skin image that did not load.
    QColor caption(40, 110, 210), body(Qt::white), border(90, 130, 200);
    if (!m_hbmSkin.isNull()) {
        // The modulo keeps the sampled row inside an image shorter than 15 rows, e.g. row 5 of a
        // 10-row image; the body is sampled 4 rows above the bottom, the border from the left
        // column's middle.
        caption = m_hbmSkin.pixelColor(m_hbmSkin.width() / 2, kCaptionHeight / 2 % m_hbmSkin.height());
        body = m_hbmSkin.pixelColor(m_hbmSkin.width() / 2, m_hbmSkin.height() - 4);
        border = m_hbmSkin.pixelColor(0, m_hbmSkin.height() / 2);
    }
    p.fillRect(panel, body);
    p.fillRect(QRect(panel.topLeft(), QSize(panel.width(), kCaptionHeight)), caption);
    p.setPen(border);
    // Shrunk by one so that the one-pixel outline falls inside the panel.
    p.drawRect(panel.adjusted(0, 0, -1, -1));
    p.setFont(SkinFont(12, 700));
    p.setPen(Qt::white);
    p.drawText(QRect(panel.left() + 10, panel.top(), panel.width() - 20, kCaptionHeight),
               Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("6182Orvane"));
    p.setFont(SkinFont(14));
    p.setPen(Qt::black);
    // From 10 px below the caption to 6 px above the button: with the panel's top at 225 and the
    // button at y 331, it spans 265 to 325, 60 px high.
    const QRect textArea(panel.left() + 16, panel.top() + kCaptionHeight + 10, panel.width() - 32,
                         m_btnReload->y() - panel.top() - kCaptionHeight - 16);
    p.drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap, m_strText);
}
