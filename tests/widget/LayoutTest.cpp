// Label wrapping, the progress fill and the message box's geometry, with given text sizes.
#include "skin/LabelWrap.h"
#include "skin/MessageBoxLayout.h"
#include "skin/ProgressFill.h"

#include <gtest/gtest.h>

namespace {

// Full-width characters 12 pixels wide, everything else 6.
int Measure(const QString& s) {
    int w = 0;
    for (QChar c : s)
        w += c.unicode() >= 0x2E80 ? 12 : 6;
    return w;
}

// Each case is traced with 12-pixel characters: six of them make 72, so width 72 keeps one line,
// 71 holds five (60) and 50 holds four (48). In "ab登录" at 23 the Latin pair is 12, and adding 登
// would make 24. Line feeds always break, "\r\n" counts as one break, a lone "\r" is dropped, a
// trailing "\n" leaves an empty last line, and empty text yields one empty line.
TEST(WrapLabelText, BreaksAfterTheLastFittingCharacter) {
    const struct {
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {"登录其他账号", 72, {"登录其他账号"}},     {"登录其他账号", 71, {"登录其他账", "号"}},
        {"登录其他账号", 50, {"登录其他", "账号"}}, {"登录其他账号", 24, {"登录", "其他", "账号"}},
        {"ab登录", 23, {"ab", "登", "录"}},         {"登录\n其他", 100, {"登录", "其他"}},
        {"登录\r\n其他", 100, {"登录", "其他"}},    {"登\r录", 100, {"登录"}},
        {"a\n\nb\n", 100, {"a", "", "b", ""}},      {"", 100, {""}},
    };
    // The text is streamed with each failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(WrapLabelText(c.text, c.width, Measure), c.lines) << c.text.toStdString();
}

// A line always takes at least one character, so a 12-pixel character at width 10 stands alone,
// and "a" (6) cannot share a line with "登" because 18 exceeds 10.
TEST(WrapLabelText, CharacterWiderThanTheLineGetsALineOfItsOwn) {
    // 10 pixels fit the narrow characters but never a full-width one.
    EXPECT_EQ(WrapLabelText("a登b", 10, Measure), (QStringList{"a", "登", "b"}));
    EXPECT_EQ(WrapLabelText("登登", 10, Measure), (QStringList{"登", "登"}));
}

TEST(WrapLabelText, GrowthHeight) {
    // Height is lines times line height plus spacing only between lines: 3 × 16 + 2 × 3 = 54. A
    // single line adds no spacing, whatever spacing is given.
    EXPECT_EQ(LabelHeightFor(3, 16, 3), 3 * 16 + 2 * 3);
    EXPECT_EQ(LabelHeightFor(1, 16, 5), 16);
}

// The expected triple is the left fill width, the column where the right fill starts and the right
// fill width. Half of 390 is 195, split as 97 on the left and 98 on the right starting at 390 − 98
// = 292. A full bar has both parts 195 wide meeting at 195, an empty bar starts its right part at
// 390, and positions outside the range are clamped.
TEST(ProgressFill, SplitsTheFillIntoBothEnds) {
    const struct {
        int lower, upper, pos;
        ProgressFill fill;
    } cases[] = {
        {0, 60, 30, {97, 292, 98}}, // 195 px: columns 0-96 then 292-389
        {0, 60, 60, {195, 195, 195}},   {0, 60, 0, {0, 390, 0}},
        {0, 100, 1, {1, 388, 2}}, // 3.9 truncates to 3
        {0, 100, 150, {195, 195, 195}}, {0, 100, -5, {0, 390, 0}},
        {10, 70, 40, {97, 292, 98}}, // measured from the range's lower end
        {0, 0, 5, {0, 0, 0}},        // empty range: empty fill
        {7, 3, 5, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // An empty or inverted range returns all zeros, unlike position zero in a valid range,
        // whose right part starts at 390.
        const ProgressFill f = ProgressFillPlan(390, c.lower, c.upper, c.pos);
        EXPECT_EQ(f, c.fill) << c.lower << ".." << c.upper << " at " << c.pos;
    }
}

TEST(ProgressFill, PercentAndPlacement) {
    // The percentage truncates: 2 of 3 is 66.67, shown as "66%". An empty range gives no text at
    // all.
    EXPECT_EQ(ProgressPercentText(0, 60, 30), "50%");
    EXPECT_EQ(ProgressPercentText(0, 3, 2), "66%");
    EXPECT_EQ(ProgressPercentText(0, 0, 0), "");
    // The image is centred in the widget with truncating halves: (400 − 390) / 2 = 5 and (25 − 20)
    // / 2 = 2.
    EXPECT_EQ(ProgressFillRect({390, 21}, {390, 21}), QRect(0, 0, 390, 21));
    EXPECT_EQ(ProgressFillRect({400, 25}, {390, 20}), QRect(5, 2, 390, 20));
}

TEST(MessageBoxLayout, SizesTheBoxToItsText) {
    const QSize button(57, 23);
    const struct {
        QSize text;
        int lines, type;
        QSize box;
        QRect first, second;
        QPoint line;
    } cases[] = {
        {{120, 12}, 1, 0, {174, 128}, QRect(58, 75, 57, 23), QRect(), {27, 55}},
        {{120, 12}, 1, 4, {174, 128}, QRect(20, 75, 57, 23), QRect(97, 75, 57, 23), {27, 55}},
        {{120, 12}, 1, 1, {174, 128}, QRect(20, 75, 57, 23), QRect(97, 75, 57, 23), {27, 55}},
        {{150, 12}, 1, 0, {174, 128}, QRect(58, 75, 57, 23), QRect(), {12, 55}},
        {{180, 12}, 1, 0, {240, 128}, QRect(91, 75, 57, 23), QRect(), {30, 55}},
        // Up to the width of two buttons and their margins the box keeps that width.
        {{170, 12}, 1, 0, {174, 128}, QRect(58, 75, 57, 23), QRect(), {2, 55}},
        {{174, 12}, 1, 4, {174, 128}, QRect(20, 75, 57, 23), QRect(97, 75, 57, 23), {0, 55}},
        {{175, 12}, 1, 7, {235, 128}, QRect(89, 75, 57, 23), QRect(), {30, 55}},
        {{180, 24}, 2, 4, {240, 143}, QRect(53, 90, 57, 23), QRect(130, 90, 57, 23), {30, 55}},
    };
    for (const auto& c : cases) {
        const MessageBoxGeometry g = LayoutMessageBox(c.text, c.lines, button, c.type);
        EXPECT_EQ(g.box, c.box) << c.text.width() << " type " << c.type;
        EXPECT_EQ(g.first, c.first) << c.text.width() << " type " << c.type;
        EXPECT_EQ(g.second, c.second) << c.text.width() << " type " << c.type;
        EXPECT_EQ(g.firstLine, c.line) << c.text.width();
        // The text block ends at least 8 pixels above the buttons.
        EXPECT_LE(55 + c.text.height() + 3 * (c.lines - 1) + 8, g.first.top());
    }
    // lineHeight is the text height divided by the line count, 24 / 2 = 12, and lineStep adds the
    // 3-pixel spacing.
    const MessageBoxGeometry two = LayoutMessageBox({180, 24}, 2, button, 4);
    EXPECT_EQ(two.lineHeight, 12);
    EXPECT_EQ(two.lineStep, 15);
}

// A text field (for a page's prompt) goes 8 pixels under the message and 8 above
// the buttons, 30 from the sides, in a box at least 300 pixels wide.
TEST(MessageBoxLayout, TextFieldBetweenMessageAndButtons) {
    // The field spans the box less both 30-pixel margins: 300 − 60 = 240. For 120-pixel text the
    // field is at 55 + 12 + 8 = 75, the buttons at 75 + 22 + 8 = 105, and the box is 105 + 23 + 30
    // = 158 high. Type 1's two buttons span 134, so the first starts at (300 − 134) / 2 = 83.
    const struct {
        QSize text;
        int lines;
        QSize box;
        QRect input, first;
    } cases[] = {
        {{120, 12}, 1, {300, 158}, QRect(30, 75, 240, 22), QRect(83, 105, 57, 23)},
        {{400, 24}, 2, {460, 173}, QRect(30, 90, 400, 22), QRect(163, 120, 57, 23)},
    };
    for (const auto& c : cases) {
        const MessageBoxGeometry g = LayoutMessageBox(c.text, c.lines, {57, 23}, 1, 22);
        EXPECT_EQ(g.box, c.box) << c.text.width();
        EXPECT_EQ(g.input, c.input) << c.text.width();
        EXPECT_EQ(g.first, c.first) << c.text.width();
        EXPECT_EQ(g.firstLine, QPoint((c.box.width() - c.text.width()) / 2, 55));
    }
    // Without the field height argument no field is placed, and input stays a null rectangle.
    EXPECT_TRUE(LayoutMessageBox({120, 12}, 1, {57, 23}, 1).input.isNull());
}

TEST(MessageBoxLayout, LinesSplitAtLineFeedsOnly) {
    // Only "\n" splits, so the "\r" of a CRLF stays at the end of the first line. A lone "\r"
    // never starts a line, a trailing "\n" counts an empty last line, and empty text is one line.
    EXPECT_EQ(SplitMessageLines("第一行\r\n第二行"), (QStringList{"第一行\r", "第二行"}));
    EXPECT_EQ(CountMessageLines("第一行\r\n第二行"), 2);
    EXPECT_EQ(CountMessageLines("a\rb"), 1);
    EXPECT_EQ(CountMessageLines("a\n\nb\n"), 4);
    EXPECT_EQ(CountMessageLines(""), 1);
}

} // namespace
