#include "mainwnd/TabStripGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(TabStrip, HitTestsOfTabsAndCloseGlyphs) {
    const struct {
        int x, y, n;
        int tab;
        bool glyph;
    } cases[] = {
        {121, 3, 1, 0, false},   // just inside the left edge, on the top row
        {120, 10, 1, -1, false}, // the left edge itself is outside
        {308, 24, 1, 0, false},  // the bottom row 24 is inside
        {200, 25, 1, -1, false}, // below the strip
        {200, 2, 1, -1, false},  // above it
        {309, 10, 1, -1, false}, // past the only tab
        {309, 10, 2, 1, false},  // the second tab starts there
        {296, 3, 1, 0, true},    // the glyph's first column
        {308, 15, 1, 0, true},   // its last column and row
        {309, 15, 2, 1, false},  // the glyph ends before the next tab
        {296, 16, 1, 0, false},  // y 16 is below the glyph
        {485 + 189, 5, 3, 2, true},
        {686, 20, 3, 2, false},  // the last column of the third tab, below its glyph
        {687, 10, 3, -1, false}, // 120 + 189 * 3 is past the strip
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " of " + std::to_string(c.n));
        const int t = TabAt(c.x, c.y, c.n);
        EXPECT_EQ(t, c.tab);
        if (t >= 0) {
            EXPECT_EQ(OnCloseGlyph(c.x, c.y, t), c.glyph);
        }
    }
}

TEST(TabStrip, Rectangles) {
    EXPECT_EQ(TabRect(1), (StripRect{309, 3, 498, 25}));
    EXPECT_EQ(LabelRect(2), (StripRect{514, 8, 674, 22}));
    EXPECT_EQ(CloseGlyphRect(0), (StripRect{296, 3, 309, 16}));
    EXPECT_EQ(StripInvalidRect(3), (StripRect{120, 3, 687, 25}));
    EXPECT_EQ(GameArea(1280, 770), (StripRect{4, 30, 1276, 766}));
    EXPECT_EQ(MinimumWidth(0), 0);
    EXPECT_EQ(MinimumWidth(1), 672);
    EXPECT_EQ(MinimumWidth(3), 1050);
    EXPECT_EQ(MinimumHeight(2), 260);
}

TEST(TabStrip, LabelsUserIdsAndSelection) {
    // Widths as a font would measure them: 12 pixels a character.
    auto width = [](const std::string& s) {
        int n = 0;
        for (unsigned char c : s)
            n += (c & 0xC0) != 0x80;
        return 12 * n;
    };
    EXPECT_EQ(DrawnLabel("电信1区-玩家", width), "电信1区-玩家");
    EXPECT_EQ(DrawnLabel("1234567890123", width), "1234567890123"); // 156 pixels
    EXPECT_EQ(DrawnLabel("双线》龙腾四海一区-我的名字很长很长的", width), "双线》龙腾四海一区-我的名字很长很长...");
    EXPECT_EQ(UserIdOf("电信1区-玩家"), "玩家");
    EXPECT_EQ(UserIdOf("a-b-c"), "c");
    EXPECT_EQ(UserIdOf("nohyphen"), "nohyphen");
    EXPECT_EQ(SelectionAfterClose(0, 2), 0); // the former second tab moves into place
    EXPECT_EQ(SelectionAfterClose(2, 2), 1); // closing the last selects the new last
    EXPECT_EQ(NextTabIndex(0, 3, false), 1);
    EXPECT_EQ(NextTabIndex(2, 3, false), 0);
    EXPECT_EQ(NextTabIndex(0, 1, false), 0);
    EXPECT_EQ(NextTabIndex(1, 3, true), 1); // the game hall is shown: only re-shows
}

} // namespace
