#pragma once
// Starts another launcher for the add-account chooser's new window: one at a
// time and one a second at most (LauncherStartGate), where "still starting" means
// that no new main window has come to the message link since it was started.
#include "ipc/Message.h"
#include "mainwnd/LauncherStartGate.h"

#include <memory>
#include <vector>

namespace platform {
class ChildHandle;
}

class LauncherStarter {
public:
    LauncherStarter();
    ~LauncherStarter();
    // Starts the program without arguments, unless the gate holds it back.
    void Start();

private:
    LauncherStartGate m_gate;
    std::shared_ptr<platform::ChildHandle> m_last;
    std::vector<ipc::WindowId> m_endpointsBefore; // sorted, as the folder lists them
};
