#include "skin/MessageBox.h"

#include "skin/BtnEx.h"
#include "skin/MessageBoxLayout.h"
#include "skin/SkinImage.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

namespace {
// Size of a button whose strip is missing.
constexpr QSize kFallbackButton(57, 23);
// Height of the text field.
constexpr int kInputHeight = 22;

QString VisibleLine(QString line) {
    if (line.endsWith(u'\r')) line.chop(1);
    return line;
}
} // namespace

CMessageBox::CMessageBox(QWidget* parent) : CDlgEx(parent) {
    // A box holds up the launcher until it is answered: it must never lie below
    // another of the launcher's windows (a login page of another process, say).
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

CMessageBox::~CMessageBox() = default;

void CMessageBox::SetContent(int type, const QString& text, const QImage& skin, const QImage& close,
                             const QImage& first, const QImage& second) {
    m_nType = type;
    m_strText = text;
    m_hbmSkin = skin;
    m_hbmClose = close;
    m_hbmOk = first;
    m_hbmCancel = second;
    m_strTitle = QStringLiteral("6182Orvane");
    m_clrText = Qt::black;
}

void CMessageBox::SetContent(int type, const QString& text) {
    SetContent(type, text, LoadSkinImage(131), LoadSkinImage(132), LoadSkinImage(133), LoadSkinImage(133));
}

void CMessageBox::SetBoxTitle(const QString& title) {
    m_strTitle = title;
}

void CMessageBox::SetInput(const QString& text) {
    m_bInput = true;
    m_strInput = text;
}

QString CMessageBox::InputText() const {
    return m_editInput ? m_editInput->text() : QString();
}

int CMessageBox::ResultFor(int type, int commandId) {
    const bool second = commandId == kSecondButtonId;
    if (type == 4) return second ? IDNO : IDYES;
    if (type == 1) return second ? IDCANCEL : IDOK;
    return IDOK;
}

CBtnEx* CMessageBox::MakeButton(int id, const QImage& strip, const QRect& rect, const QString& label) {
    auto* button = new CBtnEx(this);
    button->setGeometry(rect);
    if (!strip.isNull()) button->SetImage(strip, true);
    button->m_strText = label;
    connect(button, &QAbstractButton::clicked, this, [this, id] { done(ResultFor(m_nType, id)); });
    button->show();
    return button;
}

bool CMessageBox::OnInitDialog() {
    CDlgEx::OnInitDialog();
    SetSkin(SmallDialogFrame(m_hbmSkin, m_hbmClose));
    SetTitle(m_strTitle);
    m_nLines = CountMessageLines(m_strText);
    const QSize text = MeasureMessage(QFontMetrics(font()), m_strText);
    const QSize button = m_hbmOk.isNull() ? kFallbackButton : QSize(m_hbmOk.width() / 4, m_hbmOk.height());
    const MessageBoxGeometry g =
        LayoutMessageBox(text, m_nLines, button, m_nType, m_bInput ? kInputHeight : 0);
    resize(g.box);
    if (m_bInput) {
        m_editInput = new QLineEdit(m_strInput, this);
        m_editInput->setGeometry(g.input);
        m_editInput->selectAll();
        m_editInput->show();
        m_editInput->setFocus();
    }
    const bool two = MessageBoxHasTwoButtons(m_nType);
    m_btnOk = MakeButton(kFirstButtonId, m_hbmOk, g.first,
                         m_nType == 4 ? QStringLiteral("是") : QStringLiteral("确定"));
    if (two)
        m_btnCancel = MakeButton(kSecondButtonId, m_hbmCancel, g.second,
                                 m_nType == 4 ? QStringLiteral("否") : QStringLiteral("取消"));
    return true;
}

void CMessageBox::PlaceOverOwner() {
    // Placed here, not left to the window manager (which may put a window of its
    // choosing anywhere, a corner of the screen say): centred over the owner's
    // window while it shows, else over the work area, and kept inside the latter.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect();
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : work;
    if (over.isEmpty()) return;
    QRect box(QPoint(0, 0), size());
    box.moveCenter(over.center());
    if (!work.isEmpty()) {
        box.moveRight(std::min(box.right(), work.right()));
        box.moveBottom(std::min(box.bottom(), work.bottom()));
        box.moveLeft(std::max(box.left(), work.left()));
        box.moveTop(std::max(box.top(), work.top()));
    }
    move(box.topLeft());
}

void CMessageBox::showEvent(QShowEvent* event) {
    // Where the dialog framework just placed it, before the window is mapped.
    if (!event->spontaneous()) PlaceOverOwner();
    CDlgEx::showEvent(event);
    // It takes the keyboard, whichever window had it.
    raise();
    activateWindow();
}

void CMessageBox::OnOK() {}

void CMessageBox::OnCancel() {}

void CMessageBox::PaintContent(QPainter& p) {
    p.setFont(font());
    p.setPen(m_clrText);
    const QFontMetrics fm(font());
    const QSize text = MeasureMessage(fm, m_strText);
    const int lineHeight = text.height() / std::max(1, m_nLines);
    QRect line((width() - text.width()) / 2, 55, text.width(), lineHeight);
    for (const QString& row : SplitMessageLines(m_strText)) {
        p.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, VisibleLine(row));
        line.translate(0, lineHeight + 3);
    }
}

DlgResult AppMessageBox(QWidget* owner, MsgBoxType type, const QString& text) {
    CMessageBox box(owner);
    box.SetContent(static_cast<int>(type), text);
    return static_cast<DlgResult>(box.exec());
}
