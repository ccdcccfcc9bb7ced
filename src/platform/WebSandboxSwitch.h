#pragma once
// The web engine refuses to start as root unless its sandbox is switched off
// (QTWEBENGINE_DISABLE_SANDBOX=1, or --no-sandbox among QTWEBENGINE_CHROMIUM_FLAGS).
namespace platform {

// True when this process runs as root and its environment does not switch the
// web engine's sandbox off: a page process started from here will not start.
// It only reads the environment, to say why; the launcher never switches the
// sandbox off itself, and its message asks for a normal user, not for the switch.
bool RootWithoutWebSandboxSwitch();

} // namespace platform
