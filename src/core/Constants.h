#pragma once
#include "core/Version.h" // kAppVersion, made by the build from the project's version

// The title of every window, message box, tray tip and shortcut.
inline constexpr const char* kAppTitle = "6182Orvane";
