// The skinned dialog base: painting, window region, caption buttons, hit tests,
// the simulated maximise and moving / resizing without a window manager.
#include "WidgetHelpers.h"

#include "skin/BtnEx.h"
#include "skin/DlgEx.h"
#include "skin/SkinDraw.h"
#include "skin/SkinImage.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

// A resizable dialog set up as the main window sets itself up: 30-pixel caption,
// border 4, buttons flush with the right edge.
struct SkinnedDialog {
    CDlgEx dlg;
    // EnsureInitialised runs before the resizable flag, title and skin are set. With withMaximize
    // false, only the close button that SmallDialogFrame supplies is given; minimize, maximize and
    // restore are left unset.
    explicit SkinnedDialog(bool withMaximize = true, QSize size = {300, 200}) {
        dlg.EnsureInitialised();
        dlg.m_bResizable = true;
        dlg.resize(size);
        dlg.SetTitle(QStringLiteral("6182Orvane"));
        FrameStyle frame = SmallDialogFrame(LoadSkinImage(131), LoadSkinImage(132));
        if (withMaximize) {
            frame.minimize = LoadSkinImage(136);
            frame.maximize = LoadSkinImage(135);
            frame.restore = LoadSkinImage(137);
        }
        dlg.SetSkin(frame);
        dlg.move(100, 100);
        dlg.show();
        QCoreApplication::processEvents();
    }
    // Events are processed after the resize, so that the tests read the mask and button geometry
    // only once the resize has been handled.
    void Resize(QSize size) {
        dlg.resize(size);
        QCoreApplication::processEvents();
    }
};

// Maximising targets the primary screen's available geometry, so the expected rectangles are
// computed from the same area.
QRect WorkArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(CDlgEx, PaintsTheNineGridSkinWithTitleAndButtonsOnTop) {
    SkinnedDialog d;
    const QImage skin = LoadSkinImage(131), shot = Grab(d.dlg);
    // Each dialog pixel checked lies in a stretched part of the nine-grid skin, so it must match a
    // skin pixel from the same part: the body, the right edge, the bottom edge and the caption
    // band.
    EXPECT_EQ(Rgb(shot.pixel(150, 100)), Rgb(skin.pixel(15, 40))); // body
    EXPECT_EQ(Rgb(shot.pixel(299, 100)), Rgb(skin.pixel(29, 40))); // right edge
    EXPECT_EQ(Rgb(shot.pixel(150, 199)), Rgb(skin.pixel(15, 50))); // bottom edge
    EXPECT_EQ(Rgb(shot.pixel(150, 25)), Rgb(skin.pixel(15, 25)));  // caption band
    // The white title starts at x 9 in the caption band.
    int titleInk = 0;
    // Pixels of lightness above 200 are counted over rows 7 to 21 and columns 9 to 89. More than
    // 20 of them shows that a white title was drawn, without depending on the font.
    for (int y = 7; y < 22; ++y)
        for (int x = 9; x < 90; ++x)
            titleInk += QColor(shot.pixel(x, y)).lightness() > 200;
    EXPECT_GT(titleInk, 20);
    // The close button's glyph covers the caption; its magenta pixels show the caption under it.
    const QImage close = SplitStrip(LoadSkinImage(132), 4).first();
    // The close button starts at x 267, which is 300 minus its width of 33, so the button's pixel
    // (16, 14) sits at dialog x 283.
    EXPECT_EQ(Rgb(shot.pixel(267 + 16, 14)), Rgb(close.pixel(16, 14)));
    // This guards the next check: if (2, 20) were not the key colour, the pixel comparison would
    // prove nothing about keying.
    ASSERT_TRUE(IsSkinKey(close.pixel(2, 20)));
    EXPECT_EQ(Rgb(shot.pixel(267 + 2, 20)), Rgb(skin.pixel(15, 20)));
}

// At both sizes, including an odd width of 451, the mask must equal SkinWindowRegion. The top
// corners lose a small triangle, (0,0), (2,0), (1,1) and (0,2), while (3,0), (2,1), (1,2) and
// (0,3) stay. The bottom corners stay square.
TEST(CDlgEx, RoundedCornersFollowEveryResize) {
    SkinnedDialog d;
    for (QSize size : {QSize(300, 200), QSize(451, 322)}) {
        d.Resize(size);
        const QRegion mask = d.dlg.mask();
        EXPECT_EQ(mask, SkinWindowRegion(LoadSkinImage(131), size));
        const int W = size.width();
        for (QPoint gone : {QPoint(0, 0), QPoint(2, 0), QPoint(1, 1), QPoint(0, 2), QPoint(W - 1, 0),
                            QPoint(W - 3, 0), QPoint(W - 2, 1), QPoint(W - 1, 2)})
            EXPECT_FALSE(mask.contains(gone)) << W << ": " << gone.x() << "," << gone.y();
        for (QPoint kept : {QPoint(3, 0), QPoint(2, 1), QPoint(1, 2), QPoint(0, 3), QPoint(W - 4, 0),
                            QPoint(W - 1, 3), QPoint(0, size.height() - 1), QPoint(W - 1, size.height() - 1)})
            EXPECT_TRUE(mask.contains(kept)) << W << ": " << kept.x() << "," << kept.y();
    }
}

// The buttons sit side by side with no gap: close is 33 wide at width − 33, maximize 27 wide at
// width − 60, minimize at width − 87. At width 520 that gives close at 487, so the layout is
// redone on every resize.
TEST(CDlgEx, CaptionButtonsStayGluedToTheRightEdge) {
    SkinnedDialog d;
    ASSERT_TRUE(d.dlg.m_btnClose && d.dlg.m_btnMax && d.dlg.m_btnMin);
    for (int width : {300, 520}) {
        d.Resize({width, 200});
        EXPECT_EQ(d.dlg.m_btnClose->geometry(), QRect(width - 33, 0, 33, 28));
        EXPECT_EQ(d.dlg.m_btnMax->geometry(), QRect(width - 60, 0, 27, 28));
        EXPECT_EQ(d.dlg.m_btnMin->geometry(), QRect(width - 87, 0, 27, 28));
    }
    EXPECT_EQ(d.dlg.m_btnClose->toolTip(), QStringLiteral("关闭"));
    EXPECT_EQ(d.dlg.m_btnMax->toolTip(), QStringLiteral("最大化"));
    EXPECT_EQ(d.dlg.m_btnMin->toolTip(), QStringLiteral("最小化"));
}

// On a 200-wide dialog with margin 5, top 1 and gap 2: close x = 200 − 5 − 33 = 162, maximize x =
// 162 − 2 − 27 = 133, minimize x = 133 − 2 − 27 = 104. SetSkin lays them out with no show needed.
TEST(CDlgEx, CreatedButtonsUseMarginTopAndGap) {
    CDlgEx dlg;
    dlg.resize(200, 100);
    FrameStyle frame = SmallDialogFrame(LoadSkinImage(131), LoadSkinImage(132));
    frame.buttonRightMargin = 5;
    frame.buttonTop = 1;
    frame.buttonGap = 2;
    frame.minimize = LoadSkinImage(136);
    frame.maximize = LoadSkinImage(135);
    frame.restore = LoadSkinImage(137);
    dlg.SetSkin(frame);
    EXPECT_EQ(dlg.m_btnClose->geometry(), QRect(162, 1, 33, 28));
    EXPECT_EQ(dlg.m_btnMax->geometry(), QRect(133, 1, 27, 28));
    EXPECT_EQ(dlg.m_btnMin->geometry(), QRect(104, 1, 27, 28));
}

TEST(CDlgEx, FitToImageAndMissingStripsOrSkin) {
    CDlgEx chooser;
    chooser.resize(500, 400);
    FrameStyle fitted;
    // With fit set, the dialog takes the skin image's size, replacing the 500 × 400 it had. This
    // frame names no button strips, so no caption buttons are created.
    fitted.skin = LoadSkinImage(162);
    fitted.fit = true;
    chooser.SetSkin(fitted);
    EXPECT_EQ(chooser.size(), QSize(284, 150));
    EXPECT_EQ(chooser.m_btnClose, nullptr);
    EXPECT_EQ(chooser.m_btnMax, nullptr);
    EXPECT_EQ(chooser.m_btnMin, nullptr);

    // A null skin keeps the size and region it replaces, and paints nothing of its own.
    SkinnedDialog d(false);
    const QRegion before = d.dlg.mask();
    // Both images are null here, and fit is set too, so the check covers fitting to a null image
    // leaving the size alone.
    FrameStyle noSkin = SmallDialogFrame(QImage(), QImage());
    noSkin.fit = true;
    d.dlg.SetSkin(noSkin);
    EXPECT_EQ(d.dlg.size(), QSize(300, 200));
    EXPECT_EQ(d.dlg.mask(), before);
    QImage picture(d.dlg.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // With no skin, the background handler reports that it did not paint, and the transparent
    // picture stays untouched at its centre.
    EXPECT_FALSE(d.dlg.OnEraseBkgnd(p));
    p.end();
    EXPECT_EQ(picture.pixel(150, 100), 0u);
}

// The dialog has border 4 and caption 30. Rows 0 to 3 are the top band, so (150, 1) is HTTOP and
// (150, 10) is caption. The last columns and rows are edges, and (1, 1) is a corner.
TEST(CDlgEx, HitTestsUseTheDialogsGeometry) {
    SkinnedDialog d;
    EXPECT_EQ(d.dlg.OnNcHitTest({1, 1}), HTTOPLEFT);
    EXPECT_EQ(d.dlg.OnNcHitTest({150, 1}), HTTOP);
    EXPECT_EQ(d.dlg.OnNcHitTest({150, 10}), HTCAPTION);
    EXPECT_EQ(d.dlg.OnNcHitTest({298, 100}), HTRIGHT);
    EXPECT_EQ(d.dlg.OnNcHitTest({150, 198}), HTBOTTOM);
    EXPECT_EQ(d.dlg.OnNcHitTest({150, 100}), HTCLIENT);
    // When the dialog is not resizable and the caption height is −1, every point, corners and
    // bottom edge included, counts as caption.
    d.dlg.m_bResizable = false;
    d.dlg.m_frame.captionHeight = -1;
    EXPECT_EQ(d.dlg.OnNcHitTest({1, 1}), HTCAPTION);
    EXPECT_EQ(d.dlg.OnNcHitTest({150, 198}), HTCAPTION);
}

TEST(CDlgEx, MaximiseFillsTheWorkAreaAndRestores) {
    SkinnedDialog d;
    // The restore rectangle starts as InitialRestoreRect of the work area, not as the position
    // given by move. The caption double-click later returns to exactly this rectangle.
    const QRect restore = d.dlg.m_rcRestore;
    EXPECT_EQ(restore, InitialRestoreRect(WorkArea()));
    d.dlg.m_btnMax->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.dlg.m_bMaximized);
    EXPECT_EQ(d.dlg.geometry(), WorkArea());
    EXPECT_EQ(d.dlg.m_btnMax->toolTip(), QStringLiteral("还原"));
    // After maximising, the max button shows the restore strip's first state, keyed to alpha, but
    // keeps its 27 × 28 size.
    EXPECT_EQ(d.dlg.m_btnMax->StateImages().first(), KeyToAlpha(SplitStrip(LoadSkinImage(137), 4).first()));
    EXPECT_EQ(d.dlg.m_btnMax->size(), QSize(27, 28));
    // The close button's right edge lands on the work area's last column, so the buttons follow
    // the maximised width.
    EXPECT_EQ(d.dlg.m_btnClose->geometry().right(), WorkArea().width() - 1);
    // While maximised the frame neither drags nor resizes.
    EXPECT_EQ(d.dlg.OnNcHitTest({1, 1}), HTCLIENT);

    // A double-click on the caption band restores the rectangle the dialog started from.
    SendMouse(d.dlg, QEvent::MouseButtonDblClick, {150, 12}, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.dlg.m_bMaximized);
    EXPECT_EQ(d.dlg.geometry(), restore);
    EXPECT_EQ(d.dlg.m_btnMax->toolTip(), QStringLiteral("最大化"));

    // On the resizable dialog a caption double-click maximises; one on the top band does not.
    SendMouse(d.dlg, QEvent::MouseButtonDblClick, {150, 1}, Qt::LeftButton);
    // (150, 1) hits the top band, so this double-click leaves the dialog restored.
    EXPECT_FALSE(d.dlg.m_bMaximized);
    SendMouse(d.dlg, QEvent::MouseButtonRelease, {150, 1}, Qt::NoButton);
    SendMouse(d.dlg, QEvent::MouseButtonDblClick, {150, 12}, Qt::LeftButton);
    EXPECT_TRUE(d.dlg.m_bMaximized);
}

// ToggleMaximize is the same step the button takes. With a cap of 400 × 300, the result must be
// whatever MaximizedRect gives for that cap inside the work area.
TEST(CDlgEx, MaximiseRespectsTheSizeCap) {
    SkinnedDialog d;
    d.dlg.m_nMaxWidth = 400;
    d.dlg.m_nMaxHeight = 300;
    d.dlg.ToggleMaximize();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.dlg.geometry(), MaximizedRect(WorkArea(), 400, 300));
}

TEST(CDlgEx, DragsByTheCaptionAndResizesByTheEdgesWithoutAWindowManager) {
    SkinnedDialog d;
    const QPoint start = d.dlg.pos();
    // A press on the caption at (150, 15) moved by (30, 20) must move the dialog by the same
    // amount, and the restore rectangle follows it.
    SendMouse(d.dlg, QEvent::MouseButtonPress, {150, 15}, Qt::LeftButton);
    SendMouse(d.dlg, QEvent::MouseMove, {180, 35}, Qt::LeftButton, Qt::NoButton);
    SendMouse(d.dlg, QEvent::MouseButtonRelease, {180, 35}, Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.dlg.pos(), start + QPoint(30, 20));
    EXPECT_EQ(d.dlg.m_rcRestore, d.dlg.geometry());

    // A press on the right edge at x 298 moved by 40 widens the dialog from 300 to 340. The close
    // button then moves to 340 − 33 = 307.
    SendMouse(d.dlg, QEvent::MouseButtonPress, {298, 100}, Qt::LeftButton);
    SendMouse(d.dlg, QEvent::MouseMove, {338, 100}, Qt::LeftButton, Qt::NoButton);
    SendMouse(d.dlg, QEvent::MouseButtonRelease, {338, 100}, Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.dlg.size(), QSize(340, 200));
    EXPECT_EQ(d.dlg.m_btnClose->geometry(), QRect(307, 0, 33, 28));
    EXPECT_EQ(d.dlg.m_rcRestore, d.dlg.geometry());

    // The restore target follows moves made through the frame only.
    d.dlg.move(10, 10);
    QCoreApplication::processEvents();
    EXPECT_NE(d.dlg.m_rcRestore, d.dlg.geometry());
}

TEST(CDlgEx, CloseAndMinimiseButtons) {
    SkinnedDialog d;
    d.dlg.m_btnMin->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.dlg.isMinimized());
    d.dlg.showNormal();
    d.dlg.m_btnClose->click();
    EXPECT_TRUE(d.dlg.isVisible()); // the close is posted, not immediate
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.dlg.isVisible());
    // Closing through the close button ends the dialog with IDCANCEL.
    EXPECT_EQ(d.dlg.result(), CDlgEx::IDCANCEL);
}

} // namespace
