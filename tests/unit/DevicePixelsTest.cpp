// Logical → device pixels at the scale factors of HiDPI desktops.
#include "platform/DevicePixels.h"

#include <gtest/gtest.h>

namespace {

using platform::DeviceRect;
using platform::ToDevicePixels;
using platform::ToLogicalPixels;

TEST(DevicePixelsTest, GameAreaOfAMainWindowAtEachScaleFactor) {
    struct Case {
        double ratio;
        int x, y, w, h; // logical
        DeviceRect device;
    };
    const Case cases[] = {
        // The game area (4, 30), (w − 8) × (h − 34) of a 1440 × 900 window.
        {1.0, 4, 30, 1432, 866, {4, 30, 1432, 866}},
        {1.25, 4, 30, 1432, 866, {5, 38, 1790, 1082}}, // 37.5 rounds up; right edge 1795 = 1800 − 5
        {1.5, 4, 30, 1432, 866, {6, 45, 2148, 1299}},
        {2.0, 4, 30, 1432, 866, {8, 60, 2864, 1732}},
        // Odd sizes: the edges round, not the size, so the right edge stays 6
        // device pixels inside the window's 1502 (1001 × 1.5, rounded).
        {1.5, 4, 30, 993, 567, {6, 45, 1490, 851}},
        {1.25, 4, 30, 993, 567, {5, 38, 1241, 708}},
        // No ratio known: 1.
        {0.0, 4, 30, 10, 10, {4, 30, 10, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToDevicePixels(c.x, c.y, c.w, c.h, c.ratio), c.device) << c.ratio << " " << c.w;
}

TEST(DevicePixelsTest, AWindowsDeviceSizeLeadsBackToItsLogicalSize) {
    // The game process reads the main window's size from X and lays its area out
    // in logical pixels, as the main window does.
    for (double ratio : {1.0, 1.25, 1.5, 2.0})
        for (int w = 1; w < 3000; ++w)
            ASSERT_EQ(ToLogicalPixels(ToDevicePixels(w, ratio), ratio), w) << ratio;
}

} // namespace
