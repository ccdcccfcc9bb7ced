#include "webrules/PictureRegion.h"

#include <vector>

namespace {

// Builds the region row by row from the runs of pixels that `inside` accepts;
// consecutive rows with the same runs share one band, as QRegion keeps them.
template <typename Inside> QRegion RegionOf(const QImage& picture, Inside inside) {
    if (picture.isNull()) return {};
    const QImage image = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32
                             ? picture
                             : picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs, previous;
    std::size_t bandStart = 0; // index in rects of the previous row's band
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        runs.clear();
        for (int x = 0; x < image.width();) {
            if (!inside(line[x])) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && inside(line[x]))
                ++x;
            runs.emplace_back(start, x - start);
        }
        if (!runs.empty() && runs == previous && rects[bandStart].bottom() == y - 1) {
            for (std::size_t i = bandStart; i < rects.size(); ++i)
                rects[i].setBottom(y);
            continue;
        }
        bandStart = rects.size();
        for (const auto& [x, w] : runs)
            rects.emplace_back(x, y, w, 1);
        previous = runs;
    }
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

} // namespace

QRegion NonKeyRegion(const QImage& picture, QRgb key) {
    const QRgb rgb = key & 0x00FFFFFFu;
    return RegionOf(picture, [rgb](QRgb p) { return (p & 0x00FFFFFFu) != rgb; });
}

QRegion OpaqueRegion(const QImage& picture, int minAlpha) {
    return RegionOf(picture, [minAlpha](QRgb p) { return qAlpha(p) >= minAlpha; });
}
