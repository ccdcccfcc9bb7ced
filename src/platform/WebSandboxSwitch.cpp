/*
 * Reports whether the web engine would refuse to start: the effective user is root and neither
 * environment variable switches its sandbox off.
 */
#include "platform/WebSandboxSwitch.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform {

bool RootWithoutWebSandboxSwitch() {
    if (geteuid() != 0) return false;
    const char* disable = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (disable && std::strcmp(disable, "1") == 0) return false;
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    return !(flags && std::strstr(flags, "--no-sandbox"));
}

} // namespace platform
