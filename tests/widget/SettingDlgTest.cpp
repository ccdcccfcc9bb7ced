// The hot-key settings dialog: its controls and texts, keys recorded in its boxes,
// and what "确定" writes into "Statistic.ini" beside the program.
#include "WidgetHelpers.h"

#include "core/Paths.h"
#include "mainwnd/SettingDlg.h"
#include "platform/ProfileFile.h"
#include "skin/BtnEx.h"
#include "skin/MessageBox.h"
#include "skin/StaticEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>

namespace {

// The path is the file beside the test program; if MakeModulePath fails it is empty, and the file
// operations below find nothing.
std::string IniPath() {
    return MakeModulePath("Statistic.ini").value_or("");
}

std::string ReadIni() {
    // Reads the whole file byte for byte, keeping the "\r\n" endings, so it can be compared with
    // the exact text written; a missing file reads as empty.
    std::ifstream in(IniPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file beside the test program holds `text` (nothing when empty) while it lives.
struct StoredKeys {
    // Removing first makes an empty text mean no file at all rather than an empty one. Removing
    // again on destruction keeps one test's keys from reaching another.
    explicit StoredKeys(const std::string& text) {
        std::remove(IniPath().c_str());
        if (!text.empty()) std::ofstream(IniPath(), std::ios::binary) << text;
    }
    ~StoredKeys() { std::remove(IniPath().c_str()); }
};

struct Dialog {
    CSettingDlg dlg;
    // Placing and showing the dialog, then processing events, makes its boxes and buttons exist
    // and show their texts before any key is pressed.
    Dialog() {
        dlg.move(100, 100);
        dlg.show();
        QCoreApplication::processEvents();
    }
    QLineEdit& Box(int i) { return *dlg.m_edits[i]; }
    // Focus is set first so the box receives the click as a user key press.
    void Press(int i, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Box(i).setFocus();
        QTest::keyClick(&Box(i), key, mods);
    }
};

TEST(CSettingDlg, ControlsTextsAndSkin) {
    // ShortKey 6,81 shows as Ctrl + Shift + Q, and the one-number SndKey shows "无".
    StoredKeys keys("[Orvn]\r\nShortKey=6,81\r\nSndKey=121\r\n"); // the switch key stays the default
    Dialog d;
    CSettingDlg& dlg = d.dlg;
    EXPECT_EQ(dlg.size(), QSize(309, 379));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("设置"));
    EXPECT_NE(dlg.m_btnClose, nullptr);
    EXPECT_EQ(dlg.m_btnMin, nullptr);
    EXPECT_EQ(dlg.m_btnMax, nullptr);
    EXPECT_EQ(dlg.m_btnOk->m_strText, QStringLiteral("确定"));
    EXPECT_EQ(dlg.m_btnCancel->m_strText, QStringLiteral("取消"));
    EXPECT_EQ(dlg.m_btnOk->size(), QSize(57, 23));

    const QString prompts[] = {QStringLiteral("请输入老板键"), QStringLiteral("请输入窗口切换键"),
                               QStringLiteral("请输入声音键")};
    const QString examples[] = {QStringLiteral("例如: Ctrl + X"), QStringLiteral("例如: Ctrl + Tab"),
                                QStringLiteral("例如: Ctrl + Q")};
    const QString titles[] = {QStringLiteral("老板键设置"), QStringLiteral("窗口切换键设置"),
                              QStringLiteral("声音键设置")};
    const QString shown[] = {QStringLiteral("Ctrl  +  Shift  +  Q"), QStringLiteral("Ctrl  +  Tab"),
                             QStringLiteral("无")};
    // The picture is grabbed once after showing, so every group's brush check reads the same
    // painted frame.
    const QImage picture = Grab(dlg);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dlg.m_lblPrompts[i]->m_strText, prompts[i]);
        EXPECT_EQ(dlg.m_lblExamples[i]->m_strText, examples[i]);
        EXPECT_EQ(CSettingDlg::GroupBoxes()[i].title, titles[i]);
        EXPECT_EQ(d.Box(i).text(), shown[i]);
        // Each group's controls lie inside it, on its brush.
        const QRect group = CSettingDlg::GroupBoxes()[i].rect;
        for (QWidget* w :
             std::initializer_list<QWidget*>{dlg.m_lblPrompts[i], dlg.m_lblExamples[i], &d.Box(i)})
            EXPECT_TRUE(group.contains(w->geometry()));
        // A point 6 pixels in from each group's bottom-left corner must carry the group brush
        // colour.
        const QPoint inside = group.bottomLeft() + QPoint(6, -6);
        EXPECT_EQ(Rgb(picture.pixel(inside)), Rgb(CSettingDlg::kGroupBrush.rgb()));
    }
    // The first two groups must not overlap, the last group must stay clear of the OK button, and
    // Cancel must lie fully inside the dialog.
    EXPECT_FALSE(CSettingDlg::GroupBoxes()[0].rect.intersects(CSettingDlg::GroupBoxes()[1].rect));
    EXPECT_FALSE(CSettingDlg::GroupBoxes()[2].rect.intersects(dlg.m_btnOk->geometry()));
    EXPECT_TRUE(dlg.rect().contains(dlg.m_btnCancel->geometry()));
}

// With no file, box 0 holds code 121 and box 1 code 9, and the checks below expect those codes to
// survive keys that record nothing.
TEST(CSettingDlg, KeysAreRecordedNotTyped) {
    StoredKeys keys("");
    Dialog d;
    // Ctrl+Shift+Q records code 81, shows the spaced key names and leaves the cursor at the end of
    // the text.
    d.Press(2, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d.Box(2).text(), QStringLiteral("Ctrl  +  Shift  +  Q"));
    EXPECT_EQ(d.dlg.m_nCodes[2], 81);
    EXPECT_EQ(d.Box(2).cursorPosition(), d.Box(2).text().size());

    // Tab records nothing in the boss box and keeps the focus there.
    d.Press(0, Qt::Key_Tab);
    EXPECT_EQ(d.Box(0).text(), QString());
    EXPECT_TRUE(d.Box(0).hasFocus());
    EXPECT_EQ(d.dlg.m_nCodes[0], 121);
    d.Press(1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(d.Box(1).text(), QStringLiteral("Ctrl  +  Tab"));

    // Alt with a letter shows only the held Alt and records nothing; Alt with F10 records.
    d.Press(0, Qt::Key_A, Qt::AltModifier);
    // The shown text follows held modifiers even when nothing is recorded, so Alt with a letter
    // leaves "Alt  +  " while the code stays 121.
    EXPECT_EQ(d.Box(0).text(), QStringLiteral("Alt  +  "));
    EXPECT_EQ(d.dlg.m_nCodes[0], 121);
    d.Press(0, Qt::Key_F10, Qt::AltModifier);
    EXPECT_EQ(d.Box(0).text(), QStringLiteral("Alt  +  F10"));
    // Backspace shows "无" and keeps the recorded code.
    d.Press(1, Qt::Key_Backspace);
    EXPECT_EQ(d.Box(1).text(), QStringLiteral("无"));
    // Backspace changes only the shown text; the stored code 9 is kept.
    EXPECT_EQ(d.dlg.m_nCodes[1], 9);

    // Esc and Enter, in a box or on a button, leave the dialog open.
    d.Press(2, Qt::Key_Escape);
    d.Press(2, Qt::Key_Return);
    d.dlg.m_btnOk->setFocus();
    QTest::keyClick(d.dlg.m_btnOk, Qt::Key_Escape);
    QTest::keyClick(d.dlg.m_btnOk, Qt::Key_Enter);
    EXPECT_TRUE(d.dlg.isVisible());
    // Neither Escape nor Return replaced the recorded Ctrl + Shift + Q in box 2.
    EXPECT_EQ(d.Box(2).text(), QStringLiteral("Ctrl  +  Shift  +  Q"));
}

// One test for everything that writes the file beside the program.
TEST(CSettingDlg, SavingWritesTheRecordedKeysUnlessTwoBoxesAgree) {
    const std::string before = "[Orvn]\r\nShortKey=0,121\r\nAltWndKey=2,9\r\nSndKey=2,81\r\n";
    {
        SCOPED_TRACE("conflict");
        StoredKeys keys(before);
        Dialog d;
        d.Press(0, Qt::Key_Backspace);
        d.Press(2, Qt::Key_Delete);
        // Static, so the lambda can set it without capturing it, and it can still be read after
        // the timer fires.
        static QWidget* owner = nullptr;
        // Clicking OK with two boxes showing "无" opens a modal conflict box whose loop blocks the
        // click. This timer polls for it every 5 ms and presses its OK button.
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer] {
            if (auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                owner = box->parentWidget();
                box->m_btnOk->click();
            }
        });
        timer->start();
        d.dlg.m_btnOk->click();
        // The conflict box is parented on the settings dialog, the dialog stays open and the file
        // is left unchanged.
        EXPECT_EQ(owner, &d.dlg);
        EXPECT_TRUE(d.dlg.isVisible());
        EXPECT_EQ(ReadIni(), before);
    }
    {
        SCOPED_TRACE("saved");
        StoredKeys keys(before);
        Dialog d;
        d.Press(0, Qt::Key_F10, Qt::AltModifier);                       // 1,121
        d.Press(1, Qt::Key_Control, Qt::ControlModifier);               // only a modifier: kept
        d.Press(2, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier); // 6,81
        d.dlg.m_btnOk->click();
        // Each saved value is the modifier flags followed by the key code: Alt gives 1, Ctrl 2 and
        // Ctrl+Shift 6. Box 1 kept its stored 2,9.
        EXPECT_EQ(d.dlg.result(), CDlgEx::IDOK);
        EXPECT_FALSE(d.dlg.isVisible());
        const platform::ProfileFile file(IniPath());
        EXPECT_EQ(file.GetString("Orvn", "ShortKey", ""), "1,121");
        EXPECT_EQ(file.GetString("Orvn", "AltWndKey", ""), "2,9");
        EXPECT_EQ(file.GetString("Orvn", "SndKey", ""), "6,81");
    }
    {
        SCOPED_TRACE("no key, and cancelled");
        StoredKeys keys(before);
        {
            Dialog d;
            d.Press(1, Qt::Key_Backspace);
            // Cancel discards the cleared box, as the byte-for-byte comparison after this block
            // shows.
            d.dlg.m_btnCancel->click();
            EXPECT_EQ(d.dlg.result(), CDlgEx::IDCANCEL);
        }
        EXPECT_EQ(ReadIni(), before);
        // The inner dialog is destroyed before this one is built, so both start from the same
        // unchanged file.
        Dialog d;
        d.Press(1, Qt::Key_Backspace);
        d.dlg.m_btnOk->click();
        // A box showing "无" saves as 0,0 even though its code was kept, while untouched boxes keep
        // their stored pairs.
        EXPECT_EQ(platform::ProfileFile(IniPath()).GetString("Orvn", "AltWndKey", ""), "0,0");
        EXPECT_EQ(platform::ProfileFile(IniPath()).GetString("Orvn", "ShortKey", ""), "0,121");
    }
}

TEST(CSettingDlg, WhereKeysCannotBeWatchedTheBossAndSoundBoxesTakeNone) {
    const std::string before = "[Orvn]\r\nShortKey=0,121\r\nAltWndKey=2,9\r\nSndKey=2,81\r\n";
    StoredKeys keys(before);
    CSettingDlg dlg;
    // Set before showing, so the boss and sound boxes come up disabled with "无" and an 18-pixel,
    // one-line warning in place of their examples.
    dlg.SetKeysUnwatched(true);
    dlg.show();
    QCoreApplication::processEvents();
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dlg.m_edits[i]->text(), QStringLiteral("无"));
        EXPECT_FALSE(dlg.m_edits[i]->isEnabled());
        EXPECT_EQ(dlg.m_lblExamples[i]->m_strText, QStringLiteral("无法监视其他程序的按键，此键不起作用"));
        EXPECT_EQ(dlg.m_lblExamples[i]->height(), 18) << "not on one line";
    }
    EXPECT_EQ(dlg.m_edits[1]->text(), QStringLiteral("Ctrl  +  Tab"));
    dlg.m_edits[1]->setFocus();
    // F9 without modifiers is recorded and saved as 0,120.
    QTest::keyClick(dlg.m_edits[1], Qt::Key_F9);
    // Two boxes showing "无" are no conflict here: only the switch box is saved.
    dlg.m_btnOk->click();
    EXPECT_EQ(dlg.result(), CDlgEx::IDOK);
    const platform::ProfileFile file(IniPath());
    EXPECT_EQ(file.GetString("Orvn", "AltWndKey", ""), "0,120");
    // The disabled boxes' entries keep the values from the file instead of being written as 0,0.
    EXPECT_EQ(file.GetString("Orvn", "ShortKey", ""), "0,121");
    EXPECT_EQ(file.GetString("Orvn", "SndKey", ""), "2,81");
}

} // namespace
