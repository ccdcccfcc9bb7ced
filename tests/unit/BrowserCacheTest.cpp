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

TEST(ClearBrowserCache, LinksOnTheWayLeaveTheirTargetsWhole) {
    // Folders outside the launcher's, reached through links at each place a path
    // passes: they keep everything.
    TempHome home;
    const BrowserCacheFolders folders = DefaultBrowserCacheFolders();
    const std::string outside = home.Root() + "/outside";
    auto fullSlot = [](const std::string& at) {
        fs::create_directories(at + "/cache/Cache");
        fs::create_directories(at + "/storage");
        TempHome::WriteFile(at + "/.lock", "");
        TempHome::WriteFile(at + "/cache/Cache/data_0", "page");
        TempHome::WriteFile(at + "/storage/Cookies", "cookies");
    };
    // The Flash Player folder is a link.
    fs::create_directories(outside + "/flash/#SharedObjects/X1");
    TempHome::WriteFile(outside + "/flash/#SharedObjects/X1/game.sol", "sol");
    fs::create_directories(home.Root() + "/config/Macromedia");
    fs::create_directory_symlink(outside + "/flash", home.Root() + "/config/Macromedia/Flash Player");
    // Slot 5 is a link to a whole slot elsewhere.
    fullSlot(outside + "/slot");
    fs::create_directories(folders.profileSlots);
    fs::create_directory_symlink(outside + "/slot", ProfileSlotFolder(folders.profileSlots, 5));
    // Slot 6's storage and slot 7's cache are links; their own other parts are real.
    fullSlot(ProfileSlotFolder(folders.profileSlots, 6));
    fullSlot(ProfileSlotFolder(folders.profileSlots, 7));
    fullSlot(outside + "/parts");
    const std::string six = ProfileSlotFolder(folders.profileSlots, 6);
    const std::string seven = ProfileSlotFolder(folders.profileSlots, 7);
    fs::remove_all(six + "/storage");
    fs::create_directory_symlink(outside + "/parts/storage", six + "/storage");
    fs::remove_all(seven + "/cache");
    fs::create_directory_symlink(outside + "/parts/cache", seven + "/cache");

    int asked = 0;
    ClearBrowserCache(folders, [&](ipc::WindowId, What) { ++asked; });
    EXPECT_EQ(asked, 0);
    for (const char* kept : {"/flash/#SharedObjects/X1/game.sol", "/slot/cache/Cache/data_0",
                             "/slot/storage/Cookies", "/parts/cache/Cache/data_0", "/parts/storage/Cookies"})
        EXPECT_TRUE(Exists(outside + kept)) << kept;
    // The real parts of the slots are cleared as usual.
    EXPECT_FALSE(Exists(six + "/cache"));
    EXPECT_FALSE(Exists(seven + "/storage/Cookies"));
    // And the links themselves are still there.
    EXPECT_TRUE(fs::is_symlink(six + "/storage"));
    EXPECT_TRUE(fs::is_symlink(seven + "/cache"));
}

TEST(ClearBrowserCache, NothingThereIsNothingToDo) {
    TempHome home;
    int asked = 0;
    ClearBrowserCache(DefaultBrowserCacheFolders(), [&](ipc::WindowId, What) { ++asked; });
    ClearBrowserCache({"", "", ""}, [&](ipc::WindowId, What) { ++asked; });
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(Exists(home.InstallFolder() + "/WebSlots"));
}

} // namespace
