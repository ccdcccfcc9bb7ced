/*
 * Scales by a ratio clamped to positive values and rounds with lround. Rectangles convert by their
 * edges, so adjacent ones share device edges.
 */
#include "platform/DevicePixels.h"

#include <cmath>

namespace platform {
namespace {

double Ratio(double ratio) {
    return ratio > 0 ? ratio : 1.0;
}

} // namespace

int ToDevicePixels(int logical, double ratio) {
    return static_cast<int>(std::lround(logical * Ratio(ratio)));
}

int ToLogicalPixels(int device, double ratio) {
    return static_cast<int>(std::lround(device / Ratio(ratio)));
}

DeviceRect ToDevicePixels(int x, int y, int width, int height, double ratio) {
    const int left = ToDevicePixels(x, ratio), top = ToDevicePixels(y, ratio);
    // Example: x 1 and width 1 at ratio 1.5 give edges 1.5 → 2 and 3 → 3, so x 2 and width 1.
    return {left, top, ToDevicePixels(x + width, ratio) - left, ToDevicePixels(y + height, ratio) - top};
}

} // namespace platform
