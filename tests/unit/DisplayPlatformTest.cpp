#include "core/DisplayPlatform.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayPlatform, WaylandSessionsRunThroughXWayland) {
    const struct {
        const char* wayland;
        const char* qpa;
        const char* chosen;
    } cases[] = {
        {"wayland-0", nullptr, "xcb"}, // a Wayland session
        {"wayland-0", "", "xcb"},      // an empty choice is no choice
        {"wayland-0", "wayland", ""},  // the user's choice stands
        {"wayland-0", "offscreen", ""},
        {nullptr, nullptr, ""}, // X11 session: Qt's own choice (xcb)
        {"", nullptr, ""},
        {nullptr, "xcb", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wayland ? c.wayland : "(unset)") + " / " + (c.qpa ? c.qpa : "(unset)"));
        EXPECT_EQ(ChosenQtPlatform(c.wayland, c.qpa), c.chosen);
    }
}

} // namespace
