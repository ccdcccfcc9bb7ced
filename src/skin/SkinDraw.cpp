/*
 * Turns a skin image into window drawing and shape. SkinFitsFrame checks that a border and caption
 * height can cut the skin, SkinDrawPlan lists skin-to-window rectangles in painting order, and
 * PaintSkin draws that list. SkinWindowRegion cuts the key-coloured corner pixels out of the
 * window's rectangle, and PaintBuffer gives the off-screen image the painting goes into.
 */
#include "skin/SkinDraw.h"

#include "skin/SkinImage.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

bool SkinFitsFrame(QSize skin, int border, int caption) {
    const int top = caption == -1 ? border : caption;
    return border >= 0 && top >= 0 && skin.width() > 2 * border && skin.height() > top + border;
}

// Each edge keeps the skin's thickness (B, or C for the top) and only its length follows the
// window. For caption tiling with W = 100, w = 30, B = 5, tiles are 20 wide and start at 5, 25, …,
// 85, 105: the loop stops once a tile starts at or past W - B = 95, and the right corner piece
// appended later covers what lies under it.
QVector<SkinPiece> SkinDrawPlan(QSize window, QSize skin, int border, int caption, bool nineGrid) {
    QVector<SkinPiece> plan;
    if (!SkinFitsFrame(skin, border, caption)) return plan;
    const int W = window.width(), H = window.height(), w = skin.width(), h = skin.height();
    const int B = border, C = caption == -1 ? border : caption;
    auto copy = [&](int x, int y, int cw, int ch, int sx, int sy) {
        if (cw > 0 && ch > 0) plan.append({QRect(x, y, cw, ch), QRect(sx, sy, cw, ch), false});
    };
    auto stretch = [&](QRect dst, QRect src) {
        if (!dst.isEmpty() && !src.isEmpty()) plan.append({dst, src, true});
    };
    if (nineGrid) {
        copy(0, 0, B, C, 0, 0);
        if (caption == -1) {
            stretch(QRect(B, 0, W - 2 * B, B), QRect(B, 0, w - 2 * B, B));
        } else {
            const int t = w - 2 * B;
            for (int x = B;; x += t) {
                copy(x, 0, t, C, B, 0);
                if (x >= W - B) break;
            }
        }
    } else {
        // Without nine-grid the whole skin goes 1:1 from the top left, and the pieces below redraw
        // the right strip and bottom row at the window's size.
        copy(0, 0, W, H, 0, 0);
    }
    copy(W - B, 0, B, C, w - B, 0);
    if (nineGrid) stretch(QRect(0, C, B, H - C - B), QRect(0, C, B, h - C - B));
    stretch(QRect(W - B, C, B, H - C - B), QRect(w - B, C, B, h - C - B));
    if (nineGrid) stretch(QRect(B, C, W - 2 * B, H - C - B), QRect(B, C, w - 2 * B, h - C - B));
    copy(0, H - B, B, B, 0, h - B);
    stretch(QRect(B, H - B, W - 2 * B, B), QRect(B, h - B, w - 2 * B, B));
    copy(W - B, H - B, B, B, w - B, h - B);
    return plan;
}

void PaintSkin(QPainter& painter, const QImage& skin, const QVector<SkinPiece>& plan) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source mode replaces pixels instead of blending, so later pieces overwrite earlier ones and
    // key pixels land unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const SkinPiece& piece : plan) {
        if (piece.stretch) {
            DrawSkinPicture(painter, piece.dst, skin, piece.src);
            continue;
        }
        // A copy reads only what the skin holds; the rest of its destination stays as it was.
        const QRect src = piece.src.intersected(skin.rect());
        if (src.isEmpty()) continue;
        DrawSkinPicture(painter,
                        QRect(piece.dst.topLeft() + (src.topLeft() - piece.src.topLeft()), src.size()), skin,
                        src);
    }
    painter.restore();
}

QRegion SkinWindowRegion(const QImage& skin, QSize window) {
    QRegion region(0, 0, window.width(), window.height());
    if (skin.isNull()) return region;
    const int w = skin.width(), h = skin.height(), Wn = window.width(), Hn = window.height();
    const int cols = std::min(w, 9);
    QRegion cut;
    auto test = [&](int sx, int sy, int wx, int wy) {
        if (IsSkinKey(skin.pixel(sx, sy))) cut += QRect(wx, wy, 1, 1);
    };
    for (int y = 0; y < std::min(h, 9); ++y)
        for (int c = 0; c < cols; ++c) {
            test(c, y, c, y);
            test(w - 1 - c, y, Wn - 1 - c, y);
        }
    for (int y = std::max(0, h - 9); y < h; ++y)
        for (int c = 0; c < cols; ++c) {
            // Bottom rows map from the window's bottom: with a skin 30 high and a window 200 high,
            // skin row 25 tests window row 195.
            test(c, y, c, Hn + y - h);
            test(w - 1 - c, y, Wn - 1 - c, Hn + y - h);
        }
    return region.subtracted(cut);
}

QImage PaintBuffer(const QWidget& widget, QSize size) {
    const qreal ratio = widget.devicePixelRatioF();
    QImage buffer(size * ratio, QImage::Format_ARGB32_Premultiplied);
    buffer.setDevicePixelRatio(ratio);
    buffer.fill(Qt::transparent);
    return buffer;
}
