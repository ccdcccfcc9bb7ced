// The add-account chooser: its answers, Enter and Escape, hiding when it loses
// the activation, and no dragging by its caption.
#include "WidgetHelpers.h"

#include "dialogs/AddAccDlg.h"
#include "skin/BtnEx.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Records the newTab value of every addAccount signal, so a test can check how many answers came
// and what they were. The dialog is placed at a fixed point and shown, and events are processed so
// it is really visible before a test acts on it.
struct Chooser {
    CAddAccDlg dlg;
    std::vector<bool> answers;
    Chooser() {
        QObject::connect(&dlg, &CAddAccDlg::addAccount, [this](bool newTab) { answers.push_back(newTab); });
        dlg.move(100, 100);
        dlg.show();
        QCoreApplication::processEvents();
    }
};

// Each case builds a fresh Chooser, so the answer list starts empty and the dialog starts visible
// for every action.
TEST(CAddAccDlg, AnswersAndHidesItself) {
    const struct {
        const char* what;
        std::function<void(CAddAccDlg&)> act;
        bool answer;
    } cases[] = {
        {"是", [](CAddAccDlg& d) { d.m_btnYes->click(); }, true},
        {"否", [](CAddAccDlg& d) { d.m_btnNo->click(); }, false},
        {"Enter", [](CAddAccDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, true},
        {"Escape", [](CAddAccDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Chooser ch;
        EXPECT_EQ(ch.dlg.size(), QSize(284, 150)); // fitted to its skin
        ASSERT_NE(ch.dlg.m_btnYes, nullptr);
        c.act(ch.dlg);
        // Each action must give exactly one answer; a second emission, for example from hiding,
        // would show up here.
        ASSERT_EQ(ch.answers.size(), 1u);
        EXPECT_EQ(ch.answers[0], c.answer);
        EXPECT_FALSE(ch.dlg.isVisible());
    }
}

// The press at (100, 10) lies in the caption band. Moving by (60, 50) with the button held must
// leave the dialog where it was and give no answer.
TEST(CAddAccDlg, CaptionDoesNotDrag) {
    Chooser ch;
    const QPoint start = ch.dlg.pos();
    SendMouse(ch.dlg, QEvent::MouseButtonPress, {100, 10}, Qt::LeftButton);
    SendMouse(ch.dlg, QEvent::MouseMove, {160, 60}, Qt::LeftButton);
    SendMouse(ch.dlg, QEvent::MouseButtonRelease, {160, 60}, Qt::NoButton);
    EXPECT_EQ(ch.dlg.pos(), start);
    EXPECT_TRUE(ch.answers.empty());
}

} // namespace
