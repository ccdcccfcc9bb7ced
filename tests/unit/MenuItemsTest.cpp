// The system and tray menus' items for the stored boss key.
#include "mainwnd/MenuItems.h"

#include <gtest/gtest.h>

namespace {

// The six items shared by both menus come first, with a separator fourth and the boss key's text
// inside the hide/restore label. The last item is then added: the version for the system menu, or
// exit for the tray.
std::vector<MenuItem> Expected(const std::string& bossText, MenuKind kind) {
    std::vector<MenuItem> items = {
        {kMenuRefresh, "刷新 (F5)"},   {kMenuToggleVisible, "隐藏/恢复(" + bossText + ")"},
        {kMenuClearCache, "清除缓存"}, {kMenuNone, "", true},
        {kMenuUpdate, "更新"},         {kMenuSettings, "设置..."},
    };
    items.push_back(kind == MenuKind::System ? MenuItem{kMenuVersion, "版本号: 3.0.0.1"}
                                             : MenuItem{kMenuExit, "退出"});
    return items;
}

// Each boss key is given as {modifier bits, virtual key}. Bits 6 read "Ctrl + Shift", bits 7 add
// "Alt" after Shift, and key 0 reads 无.
TEST(MenuItems, BothMenusForEachBossKey) {
    const struct {
        const char* what;
        HotKey boss;
        std::string text;
    } cases[] = {
        {"the default boss key", {0, 121}, "F10"},
        {"Ctrl+Shift+H", {6, 'H'}, "Ctrl  +  Shift  +  H"},
        {"Alt+Ctrl+Shift+F12", {7, 123}, "Ctrl  +  Shift  +  Alt  +  F12"},
        {"no boss key", {0, 0}, "无"},
    };
    for (const auto& c : cases)
        for (const MenuKind kind : {MenuKind::System, MenuKind::Tray}) {
            // Labels any failure with the case and the menu it came from.
            SCOPED_TRACE(std::string(c.what) + (kind == MenuKind::System ? " system" : " tray"));
            EXPECT_EQ(MenuItems(kind, c.boss, "3.0.0.1"), Expected(c.text, kind));
        }
}

} // namespace
