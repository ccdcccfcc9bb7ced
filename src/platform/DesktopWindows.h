#pragma once
// Other programs' windows on the X display: found by title, asked to close.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class DesktopWindows {
public:
    // A connection of its own to $DISPLAY; null when there is no display.
    static std::unique_ptr<DesktopWindows> Connect();
    ~DesktopWindows();
    DesktopWindows(const DesktopWindows&) = delete;
    DesktopWindows& operator=(const DesktopWindows&) = delete;

    // The top-level windows titled exactly title (_NET_WM_NAME, else WM_NAME);
    // under a window manager these are the clients inside its frames.
    std::vector<std::uint32_t> FindByTitle(const std::string& title);
    // Asks the window's program to close it, as a window manager's close button
    // does (WM_DELETE_WINDOW). False when the display is gone.
    bool Close(std::uint32_t window);

private:
    DesktopWindows() = default;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
