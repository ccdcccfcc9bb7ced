// Colour keys, the shipped images and the skin's drawing plan and window region.
#include "skin/SkinImage.h"
#include "skin/SkinDraw.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// One ARGB32 pixel, so each case feeds exactly one colour and alpha through ConvertToColourKey.
QImage WithAlpha(QRgb argb) {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, argb);
    return image;
}

// Drops the alpha byte, because the expected values are 24-bit RGB and the converted pixel's alpha
// is not checked.
QRgb Rgb(QRgb p) {
    return p & 0xFFFFFFu;
}

// Each case runs one pixel through the conversion. The expectations follow the rule traced in the
// last case's comment, so half-transparent black gives (128*(0-255)+65025)/255 = 127, or 0x7F per
// channel. Alpha 0 becomes kSkinKey whatever the colour. Opaque magenta equals the key already, so
// it stays keyed.
TEST(ColourKey, FlattensAlphaOverWhiteAndKeysFullTransparency) {
    struct Case {
        QRgb in;
        QRgb out;
    } cases[] = {
        {qRgba(0, 0, 0, 128), 0x7F7F7F},   // composited over white
        {qRgba(10, 200, 30, 0), 0xFF00FF}, // fully transparent: the key, whatever the colour
        {qRgba(0, 0, 0, 0), 0xFF00FF},       {qRgba(12, 34, 56, 255), 0x0C2238}, // opaque: unchanged
        {qRgba(255, 0, 255, 255), 0xFF00FF}, // opaque magenta stays transparent
        {qRgba(100, 0, 255, 1), 0xFEFEFF},   // (1*(c-255)+65025)/255
    };
    for (const Case& c : cases) {
        const QImage out = ConvertToColourKey(WithAlpha(c.in), kSkinKey);
        ASSERT_FALSE(out.isNull());
        EXPECT_EQ(Rgb(out.pixel(0, 0)), c.out) << std::hex << c.in;
    }
    // A null image converts to a null image, not an empty keyed one.
    EXPECT_TRUE(ConvertToColourKey(QImage(), kSkinKey).isNull());
}

// Two rows of different colours catch a conversion that flips the image vertically.
TEST(ColourKey, KeepsRowOrder) {
    QImage image(1, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(0, 1, qRgba(0, 0, 255, 255));
    const QImage out = ConvertToColourKey(image, kSkinKey);
    EXPECT_EQ(Rgb(out.pixel(0, 0)), 0xFF0000u);
    EXPECT_EQ(Rgb(out.pixel(0, 1)), 0x0000FFu);
}

// Each listed id must load at exactly that size. Id 130 has no image, and the icon is checked by
// its resource path, not through LoadSkinImage.
TEST(SkinImages, EveryImageHasItsBoundSize) {
    struct Case {
        int id;
        QSize size;
    } cases[] = {
        {129, {1483, 759}}, {131, {30, 51}},  {132, {132, 28}},  {133, {228, 23}}, {134, {30, 51}},
        {135, {108, 28}},   {136, {108, 28}}, {137, {108, 28}},  {138, {108, 27}}, {139, {176, 28}},
        {140, {567, 22}},   {141, {39, 13}},  {142, {14, 16}},   {148, {108, 27}}, {149, {108, 27}},
        {152, {390, 21}},   {153, {390, 21}}, {162, {284, 150}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadSkinImage(c.id).size(), c.size) << c.id;
    EXPECT_TRUE(LoadSkinImage(130).isNull());
    EXPECT_FALSE(QImage(QStringLiteral(":/icon/128.png")).isNull());
}

// Each button strip holds four state frames side by side, and all six pairs must differ. Widths
// divide evenly: 132/4 = 33 and 567/3 = 189. A width of 3 does not split into 4, which yields an
// empty vector.
TEST(SkinImages, ButtonStatesDifferAndStripsSplitEvenly) {
    for (int id : {132, 133, 135, 136, 137, 138, 139, 148, 149}) {
        const QVector<QImage> states = SplitStrip(LoadSkinImage(id), 4);
        ASSERT_EQ(states.size(), 4) << id;
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                EXPECT_NE(states[a], states[b]) << id << " states " << a << "," << b;
    }
    const QVector<QImage> close = SplitStrip(LoadSkinImage(132), 4);
    EXPECT_EQ(close.first().size(), QSize(33, 28));
    EXPECT_EQ(SplitStrip(LoadSkinImage(140), 3).first().size(), QSize(189, 22));
    EXPECT_TRUE(SplitStrip(QImage(3, 5, QImage::Format_RGB32), 4).isEmpty());
}

// Rows 0 to 3 of each top corner have 3, 2, 1 and 0 keyed pixels. Keyed pixels are counted inward
// from both the left and right edges, and the bottom four rows are never keyed.
TEST(SkinImages, DialogSkinsHaveRoundedTopCornersOnly) {
    for (int id : {131, 134, 162}) {
        const QImage skin = LoadSkinImage(id);
        const int w = skin.width(), h = skin.height();
        const int cut[4] = {3, 2, 1, 0};
        for (int y = 0; y < 4; ++y)
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(IsSkinKey(skin.pixel(c, y)), c < cut[y]) << id << " at " << c << "," << y;
                EXPECT_EQ(IsSkinKey(skin.pixel(w - 1 - c, y)), c < cut[y]) << id;
                EXPECT_FALSE(IsSkinKey(skin.pixel(c, h - 1 - y))) << id;
            }
    }
    // 131 light body, 134 black body, both under a blue caption.
    const QColor light = LoadSkinImage(131).pixelColor(15, 40), black = LoadSkinImage(134).pixelColor(15, 40);
    // Row 15 lies in the caption band and row 40 in the body, so the two samples tell the band
    // colours apart.
    const QColor caption = LoadSkinImage(131).pixelColor(15, 15);
    EXPECT_GT(light.lightness(), 220);
    EXPECT_EQ(black, QColor(0, 0, 0));
    EXPECT_GT(caption.blue(), caption.red() + 80);
}

// The twin doubles both sides. For the dialog skins, each source pixel must map to a 2x2 block
// whose four pixels share its keyed state: d%2 and d/2 give the offsets, so d = 3 checks (2x+1,
// 2y+1). Frames are passed through KeyToAlpha before asking for their twin.
TEST(SkinImages, EverySkinPictureHasASharpTwinOfTwiceItsSize) {
    // All but the login background, which its own window draws.
    for (int id : {131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 148, 149, 152, 153, 162}) {
        SCOPED_TRACE(id);
        const QImage image = LoadSkinImage(id), twin = SkinTwin(image);
        ASSERT_EQ(twin.size(), image.size() * 2);
        // The dialog skins: the window region is cut from the 1x corners, so the
        // twin's corners are keyed exactly where the picture's are.
        if (id == 131 || id == 134 || id == 162) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    for (int d = 0; d < 4; ++d)
                        ASSERT_EQ(IsSkinKey(twin.pixel(2 * x + d % 2, 2 * y + d / 2)),
                                  IsSkinKey(image.pixel(x, y)))
                            << x << "," << y;
        }
        // Frames and the views drawn from them have theirs, of twice their size.
        for (const QImage& frame : SplitStrip(image, 4))
            EXPECT_EQ(SkinTwin(KeyToAlpha(frame)).size(), frame.size() * 2);
    }
    // An image with no shipped twin yields a null twin.
    EXPECT_TRUE(SkinTwin(QImage(4, 4, QImage::Format_RGB32)).isNull());
}

// With a device pixel ratio of 2, the canvas has twice the close frame's pixels. Drawing the
// frame's logical rect must then reproduce the twin exactly, while the 1x canvas below must
// reproduce the frame itself.
TEST(SkinImages, TwiceAsManyDevicePixelsDrawTheTwin) {
    const QImage strip = LoadSkinImage(132);
    const QImage close = KeyToAlpha(SplitStrip(strip, 4).first());
    const QImage twin = SkinTwin(close);
    ASSERT_FALSE(twin.isNull());
    QImage canvas(close.size() * 2, QImage::Format_ARGB32);
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    {
        // The painter is scoped so that it finishes before the canvas is compared.
        QPainter p(&canvas);
        DrawSkinPicture(p, close.rect(), close, close.rect());
    }
    canvas.setDevicePixelRatio(1);
    EXPECT_EQ(canvas, twin.convertToFormat(QImage::Format_ARGB32));
    // At 1x the picture itself.
    QImage plain(close.size(), QImage::Format_ARGB32);
    plain.fill(Qt::transparent);
    {
        QPainter p(&plain);
        DrawSkinPicture(p, close.rect(), close, close.rect());
    }
    EXPECT_EQ(plain, close.convertToFormat(QImage::Format_ARGB32));
}

// ---- drawing plan ----

TEST(SkinDrawPlan, NineGridTilesTheCaptionAndStretchesTheRest) {
    // Window 100x80, skin 30x51, border 4, caption 30. The middle source column is 30-2*4 = 22
    // wide. Body rows are 80-30-4 = 46 high and come from 51-30-4 = 17 source rows. The bottom
    // band sits at y 76 and comes from source row 47. Caption tiles keep their size, and
    // everything else is stretched.
    const QVector<SkinPiece> plan = SkinDrawPlan({100, 80}, {30, 51}, 4, 30, true);
    QVector<SkinPiece> expected = {{QRect(0, 0, 4, 30), QRect(0, 0, 4, 30), false}};
    // Tiles of 22 from x 4, ending with the first one at or past x 96.
    for (int x : {4, 26, 48, 70, 92, 114})
        expected.append({QRect(x, 0, 22, 30), QRect(4, 0, 22, 30), false});
    expected += {
        {QRect(96, 0, 4, 30), QRect(26, 0, 4, 30), false},
        {QRect(0, 30, 4, 46), QRect(0, 30, 4, 17), true},
        {QRect(96, 30, 4, 46), QRect(26, 30, 4, 17), true},
        {QRect(4, 30, 92, 46), QRect(4, 30, 22, 17), true},
        {QRect(0, 76, 4, 4), QRect(0, 47, 4, 4), false},
        {QRect(4, 76, 92, 4), QRect(4, 47, 22, 4), true},
        {QRect(96, 76, 4, 4), QRect(26, 47, 4, 4), false},
    };
    // The right caption corner follows the tiles in the plan, so the tile at x 92, which runs
    // under it, comes earlier.
    EXPECT_EQ(plan, expected);
}

TEST(SkinDrawPlan, WholeWindowCaptionStretchesTheTopBand) {
    // With a caption of -1 there is no caption band. The top band is only the 4-pixel border, and
    // its middle is stretched from 22 to 92.
    const QVector<SkinPiece> plan = SkinDrawPlan({100, 80}, {30, 51}, 4, -1, true);
    ASSERT_GE(plan.size(), 2);
    EXPECT_EQ(plan[0], (SkinPiece{QRect(0, 0, 4, 4), QRect(0, 0, 4, 4), false}));
    EXPECT_EQ(plan[1], (SkinPiece{QRect(4, 0, 92, 4), QRect(4, 0, 22, 4), true}));
}

TEST(SkinDrawPlan, PlainModeCopiesAndFollowsTheRightAndBottomEdges) {
    // Plain mode copies the window-sized rect straight from the skin first. It then redraws the
    // right and bottom edges from the skin's own edges: x 297 = 300-3 takes source x 281 = 284-3,
    // and the right middle stretches 150-30-3 = 117 rows to 160-30-3 = 127.
    const QVector<SkinPiece> plan = SkinDrawPlan({300, 160}, {284, 150}, 3, 30, false);
    const QVector<SkinPiece> expected = {
        {QRect(0, 0, 300, 160), QRect(0, 0, 300, 160), false},
        {QRect(297, 0, 3, 30), QRect(281, 0, 3, 30), false},
        {QRect(297, 30, 3, 127), QRect(281, 30, 3, 117), true},
        {QRect(0, 157, 3, 3), QRect(0, 147, 3, 3), false},
        {QRect(3, 157, 294, 3), QRect(3, 147, 278, 3), true},
        {QRect(297, 157, 3, 3), QRect(281, 147, 3, 3), false},
    };
    EXPECT_EQ(plan, expected);
}

TEST(SkinDrawPlan, SkinsBreakingTheSizeInvariantDrawNothing) {
    // Each limit is tested at equality: 8 = 2*4, 34 = 30+4, and 8 = 2*4 with no caption. A 9x9
    // skin with no caption clears 2B = 8, so it produces a plan.
    EXPECT_TRUE(SkinDrawPlan({100, 80}, {8, 51}, 4, 30, true).isEmpty());  // not wider than 2B
    EXPECT_TRUE(SkinDrawPlan({100, 80}, {30, 34}, 4, 30, true).isEmpty()); // not taller than C+B
    EXPECT_TRUE(SkinDrawPlan({100, 80}, {30, 8}, 4, -1, true).isEmpty());  // not taller than 2B
    EXPECT_TRUE(SkinDrawPlan({100, 80}, {}, 4, 30, false).isEmpty());
    EXPECT_FALSE(SkinDrawPlan({100, 80}, {9, 9}, 4, -1, true).isEmpty());
}

// A green fill exposes any pixel the plan leaves unpainted. The samples cover the tiled caption,
// the stretched body, the right edge column, the bottom band and both top corners.
TEST(SkinDrawPlan, PaintedSkinMatchesItsSourcePixels) {
    const QImage skin = LoadSkinImage(131);
    QImage window(200, 120, QImage::Format_RGB32);
    window.fill(Qt::green);
    QPainter p(&window);
    PaintSkin(p, skin, SkinDrawPlan(window.size(), skin.size(), 4, 30, true));
    // The painter must end before the window's pixels are read.
    p.end();
    const struct {
        QPoint at, from;
    } cases[] = {{{100, 15}, {15, 15}},  {{100, 60}, {15, 40}}, {{199, 60}, {29, 40}},
                 {{100, 119}, {15, 50}}, {{1, 5}, {1, 5}},      {{198, 2}, {28, 2}}};
    for (const auto& c : cases)
        EXPECT_EQ(window.pixel(c.at), skin.pixel(c.from)) << c.at.x() << "," << c.at.y();
}

// ---- window region ----

TEST(SkinWindowRegion, TopCornersLoseThreeTwoAndOnePixelsAtAnySize) {
    const QImage skin = LoadSkinImage(131);
    for (QSize size : {QSize(200, 120), QSize(517, 333)}) {
        // The region is derived from the skin's corner keys but laid out for the window's size, so
        // the same cuts must appear at both sizes.
        const QRegion region = SkinWindowRegion(skin, size);
        const int W = size.width(), H = size.height();
        const int cut[4] = {3, 2, 1, 0};
        for (int y = 0; y < 4; ++y)
            for (int c = 0; c < 5; ++c) {
                // Column 4 is always inside, which shows no cut reaches wider than three pixels.
                EXPECT_EQ(region.contains(QPoint(c, y)), c >= cut[y]) << W << " left " << c << "," << y;
                EXPECT_EQ(region.contains(QPoint(W - 1 - c, y)), c >= cut[y])
                    << W << " right " << c << "," << y;
            }
        EXPECT_TRUE(region.contains(QPoint(0, H - 1)));
        EXPECT_TRUE(region.contains(QPoint(W - 1, H - 1)));
        // A full bounding rect shows the bottom and side edges are not trimmed.
        EXPECT_EQ(region.boundingRect(), QRect(0, 0, W, H));
    }
}

// Only keyed pixels inside the four 9x9 corner squares are cut. Each one is placed at the matching
// corner of the window.
TEST(SkinWindowRegion, OnlyTheCornerSquaresCount) {
    QImage skin(30, 30, QImage::Format_RGB32);
    skin.fill(Qt::white);
    skin.setPixel(15, 15, kSkinKey); // middle: ignored
    skin.setPixel(9, 0, kSkinKey);   // just outside the 9x9 square: ignored
    skin.setPixel(8, 8, kSkinKey);   // inside: cut
    skin.setPixel(29, 29, kSkinKey); // bottom-right corner: cut at the window's corner
    skin.setPixel(0, 22, kSkinKey);  // bottom-left square, row 22 of 30: 8 rows above the bottom
    const QRegion region = SkinWindowRegion(skin, {100, 60});
    // Corner offsets carry over. (29,29) is 0 from the skin's bottom-right, so it maps to (99,59).
    // Row 22 is 7 rows above the skin's last row, 29, so it maps to row 59-7 = 52.
    EXPECT_EQ(QRegion(0, 0, 100, 60).subtracted(region),
              QRegion(8, 8, 1, 1) + QRegion(99, 59, 1, 1) + QRegion(0, 52, 1, 1));
}

} // namespace
