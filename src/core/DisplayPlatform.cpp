/*
 * Returns "xcb" only when WAYLAND_DISPLAY is set and QT_QPA_PLATFORM is not (null and empty both
 * count as unset), and an empty string otherwise.
 */
#include "core/DisplayPlatform.h"

std::string ChosenQtPlatform(const char* waylandDisplay, const char* qtQpaPlatform) {
    const auto set = [](const char* v) { return v && *v; };
    if (set(qtQpaPlatform) || !set(waylandDisplay)) return {};
    return "xcb";
}
