#pragma once
// What an update works with: the program file it concerns, the portal that
// publishes its successor and the clock that says which day it is. By default the
// running program, the configured portal and the system clock.
#include "core/PortalConfig.h"
#include "platform/Clock.h"
#include "platform/StartProcess.h"

#include <string>

struct UpdateContext {
    std::string programPath = platform::ProgramPath();
    PortalConfig portal = Portal();
    const platform::Clock* clock = &platform::kSystemClock;
};
