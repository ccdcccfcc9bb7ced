#pragma once
// The game windows of a tab session as the session reaches them: X calls on the
// windows of other processes, and the messages it posts to them. The launcher's
// implementation is X11GameWindows; tests hand in their own.
#include "ipc/Message.h"
#include "platform/DevicePixels.h"

#include <cstdint>

class GameWindows {
public:
    using WindowId = std::uint64_t;

    virtual ~GameWindows() = default;

    // The window exists.
    virtual bool Exists(WindowId w) const = 0;
    // Mapped itself, whatever its ancestors.
    virtual bool Mapped(WindowId w) const = 0;
    virtual void Show(WindowId w, bool show) = 0;
    virtual void Move(WindowId w, const platform::DeviceRect& r) = 0;
    virtual void Focus(WindowId w) = 0;
    // Makes w a top-level window again and unmaps it.
    virtual void Detach(WindowId w) = 0;
    // Sends what is queued to the X server.
    virtual void Flush() = 0;
    virtual void Post(WindowId w, const ipc::Message& m) = 0;
};
