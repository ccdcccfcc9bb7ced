#pragma once
// The items of the system menu (under the caption's "系统" button) and of the
// tray menu, in menu order, with their texts.
#include "core/HotKey.h"

#include <string>
#include <string_view>
#include <vector>

// What a menu item does; the version line does nothing.
enum MenuCommand : int {
    kMenuNone = 0,
    kMenuRefresh = 1,
    kMenuToggleVisible = 2,
    kMenuClearCache = 3,
    kMenuUpdate = 4,
    kMenuSettings = 5,
    kMenuExit = 6,
    kMenuVersion = -1,
};

enum class MenuKind { System, Tray };

struct MenuItem {
    int command = kMenuNone; // kMenuNone for the separator
    std::string text;        // empty for the separator
    bool separator = false;
    bool operator==(const MenuItem&) const = default;
};

// The items of one menu for the stored boss key and the program's version: the
// hide/restore item names the boss key ("无" when there is none); the system menu
// ends with the version line, the tray menu with "退出".
std::vector<MenuItem> MenuItems(MenuKind kind, const HotKey& bossKey, std::string_view version);
