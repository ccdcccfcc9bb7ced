#include "skin/SkinImage.h"

#include "skin/Log.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPair>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void InitResourceSet() {
    Q_INIT_RESOURCE(resources);
}

void InitSkinResources() {
    // The resource set sits in a static library; naming its initialiser here makes
    // the linker keep it in every program that loads skin images.
    static const bool done = (InitResourceSet(), true);
    (void)done;
}

QImage ConvertToColourKey(const QImage& bitmap, QRgb key) {
    if (bitmap.isNull() || bitmap.width() == 0) return {};
    const QImage src = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (src.isNull()) return {};
    QImage out(src.size(), QImage::Format_RGB32);
    if (out.isNull()) return {};
    const QRgb keyRgb = qRgb(qRed(key), qGreen(key), qBlue(key));
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            if (a == 255) {
                to[x] = qRgb(qRed(p), qGreen(p), qBlue(p));
            } else if (a == 0) {
                to[x] = keyRgb;
            } else {
                auto blend = [a](int c) { return (a * (c - 255) + 65025) / 255; };
                to[x] = qRgb(blend(qRed(p)), blend(qGreen(p)), blend(qBlue(p)));
            }
        }
    }
    return out;
}

namespace {

// The "@2x" twins of skin images, by the cache key of the 1x image (copies of an
// image share it). Only images made from the resources and the frames and alpha
// views made from them have one; each of those is made once, so this stays small.
QHash<qint64, QImage>& Twins() {
    static QHash<qint64, QImage> twins;
    return twins;
}

void SetTwin(const QImage& image, const QImage& twin) {
    if (!image.isNull() && !twin.isNull()) Twins().insert(image.cacheKey(), twin);
}

QImage LoadKeyed(const QString& png) {
    QImage decoded(png);
    if (decoded.isNull()) return {};
    QImage keyed = ConvertToColourKey(decoded, kSkinKey);
    if (keyed.isNull()) {
        // Fallback: composite over opaque magenta, so transparency still ends as the key.
        keyed = QImage(decoded.size(), QImage::Format_RGB32);
        keyed.fill(kSkinKey);
        QPainter p(&keyed);
        p.drawImage(0, 0, decoded);
    }
    return keyed;
}

} // namespace

QImage SkinTwin(const QImage& image) {
    return image.isNull() ? QImage() : Twins().value(image.cacheKey());
}

void DrawSkinPicture(QPainter& painter, const QRect& dst, const QImage& image, const QRect& src) {
    const QPaintDevice* device = painter.device();
    const QImage twin = device && device->devicePixelRatioF() > 1 ? SkinTwin(image) : QImage();
    if (twin.isNull())
        painter.drawImage(dst, image, src);
    else
        painter.drawImage(dst, twin, QRect(src.topLeft() * 2, src.size() * 2));
}

QImage LoadSkinImage(int id) {
    // Made once: the same image each time, with its twin.
    static QHash<int, QImage> loaded;
    if (const auto it = loaded.constFind(id); it != loaded.constEnd()) return *it;
    InitSkinResources();
    const QString bmp = QStringLiteral(":/bmp/%1.bmp").arg(id);
    if (QFile::exists(bmp)) {
        QImage image(bmp);
        if (!image.isNull()) return image.convertToFormat(QImage::Format_RGB32);
    }
    const QString png = QStringLiteral(":/png/%1.png").arg(id);
    if (!QFile::exists(png)) {
        qCWarning(lcSkin) << "no skin image" << id;
        return {};
    }
    const QImage keyed = LoadKeyed(png);
    if (keyed.isNull()) {
        qCWarning(lcSkin) << "skin image" << id << "cannot be decoded";
        return {};
    }
    // Its twin for HiDPI screens, when there is one of exactly twice the size; not
    // kept where every screen has one device pixel per pixel (four times the
    // memory for nothing). Without an application the screens are unknown.
    const QString png2x = QStringLiteral(":/png/%1@2x.png").arg(id);
    const bool highDpi = !qGuiApp || qGuiApp->devicePixelRatio() > 1.0;
    if (highDpi && QFile::exists(png2x)) {
        const QImage twin = LoadKeyed(png2x);
        if (twin.size() == keyed.size() * 2)
            SetTwin(keyed, twin);
        else
            qCWarning(lcSkin) << "skin image" << id << "has a 2x twin of the wrong size" << twin.size();
    }
    loaded.insert(id, keyed);
    return keyed;
}

static QImage KeyToAlphaOnly(const QImage& keyed, QRgb key) {
    QImage out = keyed.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = IsSkinKey(line[x], key) ? 0u : (line[x] | 0xFF000000u);
    }
    return out;
}

QImage KeyToAlpha(const QImage& keyed, QRgb key) {
    if (keyed.isNull()) return {};
    const QImage twin = SkinTwin(keyed);
    if (twin.isNull()) return KeyToAlphaOnly(keyed, key);
    // Made once per image with a twin, the twin's view with it.
    static QHash<QPair<qint64, QRgb>, QImage> views;
    const QPair<qint64, QRgb> memo(keyed.cacheKey(), key);
    if (const auto it = views.constFind(memo); it != views.constEnd()) return *it;
    const QImage out = KeyToAlphaOnly(keyed, key);
    SetTwin(out, KeyToAlphaOnly(twin, key));
    views.insert(memo, out);
    return out;
}

QVector<QImage> SplitStrip(const QImage& strip, int frames) {
    QVector<QImage> result;
    if (strip.isNull() || frames <= 0) return result;
    const int fw = strip.width() / frames;
    if (fw <= 0) return result;
    const QImage twin = SkinTwin(strip);
    // Made once per strip with a twin, each frame with its twin's frame.
    static QHash<QPair<qint64, int>, QVector<QImage>> split;
    const QPair<qint64, int> memo(strip.cacheKey(), frames);
    if (!twin.isNull())
        if (const auto it = split.constFind(memo); it != split.constEnd()) return *it;
    for (int i = 0; (i + 1) * fw <= strip.width(); ++i) {
        result.append(strip.copy(i * fw, 0, fw, strip.height()));
        if (!twin.isNull()) SetTwin(result.back(), twin.copy(2 * i * fw, 0, 2 * fw, twin.height()));
    }
    if (!twin.isNull()) split.insert(memo, result);
    return result;
}

void DrawKeyed(QPainter& painter, const QRect& dst, const QImage& keyed, const QRect& src) {
    const QRect from = src.intersected(keyed.rect());
    if (dst.isEmpty() || from.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QPaintDevice* device = painter.device();
    const QImage twin = device && device->devicePixelRatioF() > 1 ? SkinTwin(keyed) : QImage();
    if (twin.isNull())
        painter.drawImage(dst, KeyToAlphaOnly(keyed.copy(from), kSkinKey));
    else
        painter.drawImage(dst,
                          KeyToAlphaOnly(twin.copy(QRect(from.topLeft() * 2, from.size() * 2)), kSkinKey));
    painter.restore();
}
