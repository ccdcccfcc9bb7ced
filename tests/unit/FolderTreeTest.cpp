// Removing a folder tree: read-only entries go, symbolic links go without their
// targets, failures are reported.
#include "platform/FolderTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Every kind of entry that can make a recursive delete stop or go too far is put in one tree: a
// read-only file, a folder without write permission, a link to a file, a link to a folder and a
// dangling link. All of them must go, while what the links point to stays.
TEST(DeleteFolderTree, RemovesEverythingBelowAndLeavesLinkTargetsAlone) {
    TempHome home;
    const std::string outside = home.Root() + "/outside";
    fs::create_directories(outside + "/kept");
    TempHome::WriteFile(outside + "/target.sol", "keep me");
    TempHome::WriteFile(outside + "/kept/inner.sol", "keep me too");

    const std::string tree = home.Root() + "/config/Macromedia/Flash Player/#SharedObjects";
    fs::create_directories(tree + "/ABCD1234/localhost/game");
    TempHome::WriteFile(tree + "/ABCD1234/localhost/game/settings.sol", "x");
    TempHome::WriteFile(tree + "/readonly.sol", "x");
    // Removing a file depends on write permission of its folder, not of the file, so this
    // read-only file still has to be removed without error.
    fs::permissions(tree + "/readonly.sol", fs::perms::owner_read);
    // A folder nobody may write to still gives up its entries.
    fs::create_directories(tree + "/locked");
    TempHome::WriteFile(tree + "/locked/a.sol", "x");
    // With read and exec but no write permission, a.sol cannot be unlinked from this folder as it
    // stands, yet the whole call is still expected to succeed.
    fs::permissions(tree + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_symlink(outside + "/target.sol", tree + "/file-link");
    // Following this link would descend into outside and delete kept/inner.sol, which the checks
    // below forbid.
    fs::create_directory_symlink(outside, tree + "/ABCD1234/folder-link");
    // A dangling link's target does not exist, so any step that follows links for this entry would
    // fail.
    fs::create_symlink(home.Root() + "/nowhere", tree + "/dangling");

    EXPECT_TRUE(platform::DeleteFolderTree(tree));
    // symlink_status is used so that a link left behind at the tree's path would still count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(home.Root() + "/config/Macromedia/Flash Player"));
    EXPECT_EQ(TempHome::ReadFile(outside + "/target.sol"), "keep me");
    EXPECT_EQ(TempHome::ReadFile(outside + "/kept/inner.sol"), "keep me too");
}

TEST(DeleteFolderTree, RefusesWhatIsNoFolderAndRemovesALinkItselfOnly) {
    TempHome home;
    const std::string file = home.Root() + "/file";
    TempHome::WriteFile(file, "x");
    fs::create_directories(home.Root() + "/elsewhere/sub");
    fs::create_directory_symlink(home.Root() + "/elsewhere", home.Root() + "/link");

    // The empty path and the filesystem root are both refused.
    EXPECT_FALSE(platform::DeleteFolderTree(""));
    EXPECT_FALSE(platform::DeleteFolderTree("/"));
    const auto missing = platform::DeleteFolderTree(home.Root() + "/missing");
    ASSERT_FALSE(missing);
    // The error text is "stat <path>: " followed by the system's message for the failed stat.
    EXPECT_EQ(missing.error().what, "stat " + home.Root() + "/missing: No such file or directory");
    const auto notFolder = platform::DeleteFolderTree(file);
    ASSERT_FALSE(notFolder);
    EXPECT_EQ(notFolder.error().what, "not removed: " + file + " is no folder");
    EXPECT_TRUE(fs::exists(file));
    // A link in place of the folder: the link goes, the folder it names stays whole.
    EXPECT_TRUE(platform::DeleteFolderTree(home.Root() + "/link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.Root() + "/link")));
    EXPECT_TRUE(fs::exists(home.Root() + "/elsewhere/sub"));
}

TEST(DeleteFileEntry, DeletesReadOnlyFilesAndLinksButNoFolder) {
    TempHome home;
    const std::string file = home.Root() + "/Cookies";
    TempHome::WriteFile(file, "x");
    fs::permissions(file, fs::perms::owner_read);
    TempHome::WriteFile(home.Root() + "/target", "keep");
    fs::create_symlink(home.Root() + "/target", home.Root() + "/link");
    fs::create_directories(home.Root() + "/folder");

    EXPECT_TRUE(platform::DeleteFileEntry(file));
    EXPECT_FALSE(fs::exists(file));
    // A path that is already gone counts as success, so deleting twice is harmless.
    EXPECT_TRUE(platform::DeleteFileEntry(file)); // nothing there: nothing left
    EXPECT_TRUE(platform::DeleteFileEntry(home.Root() + "/link"));
    EXPECT_EQ(TempHome::ReadFile(home.Root() + "/target"), "keep");
    // DeleteFileEntry refuses folders, even empty ones, and leaves them in place.
    EXPECT_FALSE(platform::DeleteFileEntry(home.Root() + "/folder"));
    EXPECT_TRUE(fs::exists(home.Root() + "/folder"));
}

} // namespace
