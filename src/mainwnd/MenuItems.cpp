/*
 * Lists a menu's items in order: five shared commands and a separator, the hide/restore text
 * naming the boss key, then the system menu's version line or the tray menu's exit.
 */
#include "mainwnd/MenuItems.h"

std::vector<MenuItem> MenuItems(MenuKind kind, const HotKey& bossKey, std::string_view version) {
    std::vector<MenuItem> items = {
        {kMenuRefresh, "刷新 (F5)"},
        {kMenuToggleVisible, "隐藏/恢复(" + HotKeyText(bossKey.code, bossKey.bits) + ")"},
        {kMenuClearCache, "清除缓存"},
        {kMenuNone, {}, true},
        {kMenuUpdate, "更新"},
        {kMenuSettings, "设置..."},
    };
    if (kind == MenuKind::System)
        items.push_back({kMenuVersion, "版本号: " + std::string(version)});
    else
        items.push_back({kMenuExit, "退出"});
    return items;
}
