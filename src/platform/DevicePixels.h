#pragma once
// Qt lays windows out in logical pixels; the X server counts device pixels. A
// window's device pixel ratio (QT_SCALE_FACTOR, or Xft.dpi on a HiDPI desktop)
// turns the one into the other. Every position and size that we hand to X
// ourselves (reparenting, moving and sizing a game window) goes through here.
namespace platform {

struct DeviceRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DeviceRect&) const = default;
};

// A coordinate or a length: the nearest device pixel, halves away from zero, as
// Qt rounds its own window geometry. A ratio of 0 or less counts as 1.
int ToDevicePixels(int logical, double ratio);
// The logical pixels of a device length that Qt made from a logical one.
int ToLogicalPixels(int device, double ratio);
// A rectangle by its edges: rectangles that meet in logical pixels meet in device
// pixels, and one inset from a window's edges stays inset from the window's
// device edges, whatever the rounding.
DeviceRect ToDevicePixels(int x, int y, int width, int height, double ratio);

} // namespace platform
