#pragma once
// Game windows on the X display, with messages over the message link.
#include "mainwnd/GameWindows.h"

class X11GameWindows final : public GameWindows {
public:
    bool Exists(WindowId w) const override;
    bool Mapped(WindowId w) const override;
    void Show(WindowId w, bool show) override;
    void Move(WindowId w, const platform::DeviceRect& r) override;
    void Focus(WindowId w) override;
    void Detach(WindowId w) override;
    void Flush() override;
    void Post(WindowId w, const ipc::Message& m) override;
};
