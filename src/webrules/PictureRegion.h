#pragma once
// Window shapes from pictures: the pixels that a colour key or an alpha channel
// leaves visible, as one region (rows of equal runs merged into bands).
#include <QImage>
#include <QRegion>

// The pixels whose colour is not `key` (alpha ignored).
QRegion NonKeyRegion(const QImage& picture, QRgb key);
// The pixels whose alpha is at least `minAlpha`.
QRegion OpaqueRegion(const QImage& picture, int minAlpha);
