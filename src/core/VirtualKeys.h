#pragma once
// The virtual-key codes that the launcher's key handling names, with the values
// the hot keys are stored and forwarded with (a key message's wParam).
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_F5 = 0x74;
inline constexpr int VK_F10 = 0x79;
