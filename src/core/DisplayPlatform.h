#pragma once
// Which Qt platform plug-in the launcher runs on. Embedding other processes'
// windows, the keys of every program and window masks need X11: on a Wayland
// session the launcher asks for "xcb" and runs through XWayland.
#include <string>

// The value for QT_QPA_PLATFORM from the session's WAYLAND_DISPLAY and the
// user's QT_QPA_PLATFORM (null or empty: not set): "xcb" on a Wayland session
// where the user chose no platform, else "" (leave the choice as it is).
std::string ChosenQtPlatform(const char* waylandDisplay, const char* qtQpaPlatform);
