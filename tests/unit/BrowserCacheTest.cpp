// Clearing the browser caches over profile slots in a temporary home: the Flash
// folder first, then every slot's HTTP cache with its cookies kept, then every
// slot's cookies; free slots on disk, slots in use through their game window.
#include "mainwnd/BrowserCache.h"
#include "core/ProfileSlots.h"
#include "platform/SlotLock.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using What = ipc::ClearBrowserData::What;

bool Exists(const std::string& path) {
    return fs::exists(fs::symlink_status(path));
}

TEST(ClearBrowserCache, FlashThenEveryCacheThenEveryCookieJar) {
    TempHome home;
    const BrowserCacheFolders folders = DefaultBrowserCacheFolders();
    EXPECT_EQ(folders.flashObjects, home.Root() + "/config/Macromedia/Flash Player/#SharedObjects");
    EXPECT_EQ(folders.profileSlots, home.InstallFolder() + "/WebSlots");

    fs::create_directories(folders.flashObjects + "/X1/localhost");
    TempHome::WriteFile(folders.flashObjects + "/X1/localhost/game.sol", "x");
    TempHome::WriteFile(home.Root() + "/elsewhere.sol", "keep");
    fs::create_symlink(home.Root() + "/elsewhere.sol", folders.flashObjects + "/X1/link.sol");

    // Every slot as a process leaves it: its lock file, cache and storage.
    auto makeSlot = [&](int i) {
        const std::string slot = ProfileSlotFolder(folders.profileSlots, i);
        fs::create_directories(slot + "/cache/Cache/Cache_Data");
        fs::create_directories(slot + "/storage/Local Storage");
        TempHome::WriteFile(slot + "/.lock", "");
        TempHome::WriteFile(slot + "/cache/Cache/Cache_Data/0123abcd_0", "page");
        TempHome::WriteFile(slot + "/storage/Cookies", "cookies");
        TempHome::WriteFile(slot + "/storage/Cookies-journal", "");
        TempHome::WriteFile(slot + "/storage/Local Storage/leveldb", "kept");
        return slot;
    };
    const std::string freeSlot = makeSlot(0);
    const std::string usedSlot = makeSlot(1);
    const std::string startingSlot = makeSlot(2); // in use, its game window not there yet
    TempHome::WriteFile(usedSlot + "/endpoint", "4242");
    TempHome::WriteFile(freeSlot + "/endpoint", "777"); // left by a process long gone
    platform::SlotLock used(usedSlot + "/.lock"), starting(startingSlot + "/.lock");
    ASSERT_TRUE(used.Held() && starting.Held());

    // What each request to a game found already done.
    struct Asked {
        ipc::WindowId wnd;
        What what;
        bool flash, freeCache, freeCookies;
        bool operator==(const Asked&) const = default;
    };
    std::vector<Asked> asked;
    ClearBrowserCache(folders, [&](ipc::WindowId wnd, What what) {
        asked.push_back({wnd, what, Exists(folders.flashObjects), Exists(freeSlot + "/cache"),
                         Exists(freeSlot + "/storage/Cookies")});
    });

    const std::vector<Asked> expected = {
        {4242, What::Cache, false, false, true},
        {4242, What::Cookies, false, false, false},
    };
    EXPECT_EQ(asked, expected);
    EXPECT_FALSE(Exists(folders.flashObjects));
    EXPECT_EQ(TempHome::ReadFile(home.Root() + "/elsewhere.sol"), "keep");
    EXPECT_FALSE(Exists(freeSlot + "/storage/Cookies-journal"));
    EXPECT_EQ(TempHome::ReadFile(freeSlot + "/storage/Local Storage/leveldb"), "kept");
    // Slots in use are their processes' to clear.
    for (const std::string& slot : {usedSlot, startingSlot}) {
        EXPECT_TRUE(Exists(slot + "/cache/Cache/Cache_Data/0123abcd_0"));
        EXPECT_TRUE(Exists(slot + "/storage/Cookies"));
    }
    // The free slot is free again.
    EXPECT_TRUE(platform::SlotLock(freeSlot + "/.lock").Held());
}

TEST(ClearBrowserCache, NothingThereIsNothingToDo) {
    TempHome home;
    int asked = 0;
    ClearBrowserCache(DefaultBrowserCacheFolders(), [&](ipc::WindowId, What) { ++asked; });
    ClearBrowserCache({"", ""}, [&](ipc::WindowId, What) { ++asked; });
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(Exists(home.InstallFolder() + "/WebSlots"));
}

} // namespace
