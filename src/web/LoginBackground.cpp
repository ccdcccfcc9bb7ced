#include "web/LoginBackground.h"

#include "skin/SkinImage.h"
#include "webrules/PictureRegion.h"

#include <future>

namespace {

// The alpha from which a pixel counts as part of the window's shape.
constexpr int kShapeAlpha = 128;

LoginBackground Prepare() {
    LoginBackground background;
    background.picture =
        QImage(QStringLiteral(":/png/129.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!background.picture.isNull()) background.shape = OpaqueRegion(background.picture, kShapeAlpha);
    return background;
}

std::future<LoginBackground>& Pending() {
    static std::future<LoginBackground> pending;
    return pending;
}

} // namespace

void PrepareLoginBackground() {
    if (Pending().valid()) return;
    InitSkinResources(); // the resources are registered on this thread, before the other reads them
    Pending() = std::async(std::launch::async, Prepare);
}

LoginBackground TakeLoginBackground() {
    if (Pending().valid()) return Pending().get();
    InitSkinResources();
    return Prepare();
}
