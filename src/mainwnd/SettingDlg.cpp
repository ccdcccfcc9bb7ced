/*
 * Edits the three hot keys: boss, window switch and sound. OnInitDialog fills a group per key from
 * the stored set, and eventFilter turns each key pressed in a box into the text shown and the code
 * kept in m_nCodes. OnOK refuses conflicting keys, saves them and has PostHotKeysChanged tell the
 * launchers' main windows before closing; PaintContent draws the group frames.
 */
#include "mainwnd/SettingDlg.h"

#include "core/HotKey.h"
#include "core/HotKeySave.h"
#include "ipc/Link.h"
#include "ipc/Messages.h"
#include "mainwnd/Log.h"
#include "platform/X11Window.h"
#include "skin/BtnEx.h"
#include "skin/MessageBox.h"
#include "skin/SkinImage.h"
#include "skin/StaticEx.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The dialog's template (206 × 233 dialog units of an 8-point dialog font), in pixels.
constexpr QSize kDialogSize(309, 379);
// Group i's box starts at y 42 + 98·i and is 88 tall, leaving 10 pixels between boxes: box 2 spans
// y 238 to 326, and the buttons sit below at 42 + 3·98 + 4 = 340.
constexpr int kGroupLeft = 14, kGroupWidth = 281, kGroupHeight = 88, kGroupTop = 42, kGroupStep = 98;
// PostHotKeysChanged tells at most this many main windows.
constexpr int kMaxLaunchersTold = 10;

// Indexed like m_edits and the stored keys: boss, window switch, sound.
struct RoleTexts {
    const char* prompt;
    const char* example;
};
constexpr std::array<RoleTexts, 3> kRoles = {{
    {"请输入老板键", "例如: Ctrl + X"},
    {"请输入窗口切换键", "例如: Ctrl + Tab"},
    {"请输入声音键", "例如: Ctrl + Q"},
}};

QRect GroupRect(int i) {
    return {kGroupLeft, kGroupTop + i * kGroupStep, kGroupWidth, kGroupHeight};
}

} // namespace

const std::array<CSettingDlg::GroupBox, 3>& CSettingDlg::GroupBoxes() {
    static const std::array<GroupBox, 3> boxes = {{
        {GroupRect(0), QStringLiteral("老板键设置")},
        {GroupRect(1), QStringLiteral("窗口切换键设置")},
        {GroupRect(2), QStringLiteral("声音键设置")},
    }};
    return boxes;
}

CSettingDlg::CSettingDlg(QWidget* parent) : CDlgEx(parent) {
    resize(kDialogSize);
}

CSettingDlg::~CSettingDlg() = default;

bool CSettingDlg::OnInitDialog() {
    CDlgEx::OnInitDialog();
    SetTitle(QStringLiteral("设置"));
    SetSkin(SmallDialogFrame(LoadSkinImage(131), LoadSkinImage(132)));

    const HotKeySet keys = ReadHotKeys();
    const std::array<HotKey, 3> stored = {keys.boss, keys.altWnd, keys.sound};
    for (int i = 0; i < 3; ++i) {
        const QRect group = GroupRect(i);
        m_lblPrompts[i] = new CStaticEx(QString::fromUtf8(kRoles[i].prompt), this);
        m_lblPrompts[i]->setGeometry(group.left() + 14, group.top() + 30, 100, 18);
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setGeometry(group.left() + 118, group.top() + 26, 150, 24);
        m_lblExamples[i] = new CStaticEx(QString::fromUtf8(kRoles[i].example), this);
        m_lblExamples[i]->setGeometry(group.left() + 118, group.top() + 58, 150, 18);

        QLineEdit* edit = m_edits[i];
        // The box takes keys only: no typing through an input method, no pasting
        // from a menu, the selection or a drop.
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setAcceptDrops(false);
        edit->installEventFilter(this);

        // The stored code is kept even for a disabled box, whose text OnOK still sends empty.
        m_nCodes[i] = stored[i].code;
        edit->setText(QString::fromStdString(HotKeyText(stored[i].code, stored[i].bits)));
        // Reads m_bKeysUnwatched, which must be set before this runs; the switch box stays
        // editable either way.
        if (m_bKeysUnwatched && i != static_cast<int>(HotKeyBox::Switch)) {
            // Keys that could never act are neither shown nor recorded; what is
            // stored stays for a desktop where they can.
            edit->setText(QStringLiteral("无"));
            edit->setEnabled(false);
            m_lblExamples[i]->m_strText = QStringLiteral("无法监视其他程序的按键，此键不起作用");
            // The longer note spans the group less 14 pixels on each side: 253 of 281.
            m_lblExamples[i]->setGeometry(group.left() + 14, group.top() + 58, group.width() - 28, 18);
        }
    }
    const QImage strip = LoadSkinImage(133);
    m_btnOk = new CBtnEx(QStringLiteral("确定"), this);
    m_btnCancel = new CBtnEx(QStringLiteral("取消"), this);
    for (CBtnEx* b : {m_btnOk, m_btnCancel})
        b->SetImage(strip, false);
    const QSize button(strip.width() / 4, strip.height());
    const int buttonTop = kGroupTop + 3 * kGroupStep + 4;
    // The two buttons sit 12 pixels either side of the centre, 24 apart.
    m_btnOk->setGeometry(QRect(QPoint(width() / 2 - button.width() - 12, buttonTop), button));
    m_btnCancel->setGeometry(QRect(QPoint(width() / 2 + 12, buttonTop), button));
    connect(m_btnOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    m_edits[0]->setFocus();
    return true;
}

// The box an edit stands for, or nothing for any other widget.
std::optional<HotKeyBox> CSettingDlg::BoxOf(const QObject* widget) const {
    for (int i = 0; i < 3; ++i)
        if (widget == m_edits[i]) return static_cast<HotKeyBox>(i);
    return std::nullopt;
}

// Events of other widgets go to the base class; of a box's events only key presses are recorded.
// Default lets the edit handle the key, Show updates the box, any other action is swallowed.
bool CSettingDlg::eventFilter(QObject* watched, QEvent* event) {
    const auto box = BoxOf(watched);
    if (!box) return CDlgEx::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
        return true; // no pasting of the selection
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int code =
        RecordingKeyCode(key->key(), key->modifiers() & Qt::KeypadModifier, key->nativeScanCode());
    const KeyRecord r = RecordKey(box, code, ModifierBitsFromQt(static_cast<int>(key->modifiers())));
    if (r.action == KeyRecord::Action::Default) return false;
    if (r.action == KeyRecord::Action::Show) {
        const int i = static_cast<int>(*box);
        // Without a code the box shows the new text but keeps its last code.
        if (r.code) m_nCodes[i] = *r.code;
        QLineEdit* edit = m_edits[i];
        edit->setText(QString::fromStdString(r.text));
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
        qCDebug(lcMainWnd) << "settings: box" << i << "shows" << edit->text() << "code" << m_nCodes[i];
    }
    return true;
}

void CSettingDlg::keyPressEvent(QKeyEvent* event) {
    // Esc and Enter do nothing: the dialog ends through its buttons only.
    const int code =
        RecordingKeyCode(event->key(), event->modifiers() & Qt::KeypadModifier, event->nativeScanCode());
    // Keys reaching the dialog itself are judged with no box; a consumed one goes no further.
    if (RecordKey(std::nullopt, code, ModifierBitsFromQt(static_cast<int>(event->modifiers()))).action ==
        KeyRecord::Action::Consume) {
        event->accept();
        return;
    }
    CDlgEx::keyPressEvent(event);
}

void CSettingDlg::OnOK() {
    std::array<HotKeyBoxValue, 3> boxes;
    for (int i = 0; i < 3; ++i)
        boxes[i] = {m_edits[i]->isEnabled() ? m_edits[i]->text().toStdString() : std::string(), m_nCodes[i]};
    // A box that takes no keys (empty text) is neither saved nor compared.
    const bool conflict = !m_bKeysUnwatched && HotKeyTextsConflict(boxes);
    // While keys are unwatched no conflict is ever found, since only the switch box can hold a
    // key.
    if (conflict) {
        AppMessageBox(this, MsgBoxType::Ok, QStringLiteral("热键冲突，请重新设置不同热键值"));
        return;
    }
    // A failed save is only logged; the launchers are still told and the dialog still closes.
    const auto written = WriteHotKeys(boxes);
    if (!written) qCWarning(lcMainWnd) << "hot keys not saved:" << written.error().what.c_str();
    const int told = PostHotKeysChanged();
    qCDebug(lcMainWnd) << "settings saved" << written.has_value() << "launchers told" << told;
    done(IDOK);
}

void CSettingDlg::PaintContent(QPainter& p) {
    // Each group box: filled with its brush, an etched frame from the middle of the
    // title down, the title in black on the brush.
    p.setFont(font());
    const QFontMetrics fm(font());
    for (const GroupBox& g : GroupBoxes()) {
        p.fillRect(g.rect, kGroupBrush);
        // The frame starts half a text line down so the title crosses its top edge; with 16-pixel
        // text it starts 8 pixels below the box.
        const QRect frame = g.rect.adjusted(0, fm.height() / 2, -1, -1);
        p.setPen(QColor(160, 160, 160));
        p.drawRect(frame);
        p.setPen(QColor(255, 255, 255));
        p.drawRect(frame.adjusted(1, 1, 1, 1));
        const QRect title(g.rect.left() + 8, g.rect.top(), fm.horizontalAdvance(g.title) + 4, fm.height());
        // The title's background is refilled with the brush, cutting the frame where the title
        // goes.
        p.fillRect(title, kGroupBrush);
        p.setPen(Qt::black);
        p.drawText(title, Qt::AlignCenter | Qt::TextSingleLine, g.title);
    }
}

// Posts HotKeysChanged to launcher main windows only, skipping endpoints that are not top-level,
// and returns how many it told; each such window reloads its keys and passes the news to its tabs.
int PostHotKeysChanged() {
    // The launchers' endpoints: their main windows (top-level windows) and their
    // game windows (children of a main window).
    int told = 0;
    for (const ipc::WindowId w : ipc::EndpointsInFolder()) {
        if (told == kMaxLaunchersTold) break;
        if (!platform::IsTopLevelNativeWindow(w)) continue;
        ++told;
        ipc::PostMessage(w, ipc::HotKeysChanged{}.ToMessage());
    }
    return told;
}
