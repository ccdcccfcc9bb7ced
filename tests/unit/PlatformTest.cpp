/*
 * These tests check the platform layer inside a scratch home made by TempHome, whose XDG variables
 * point below its root. They cover a lock file that is waited for and removed on release, starting
 * a process with its arguments and its priority, finding the standard folders, a local listener's
 * bind errors, and whole-file writes, copies and appends. Each failing call returns an error whose
 * text names the step and the path, and the tests match on those texts.
 */
#include "platform/FileLock.h"
#include "platform/FileReplacer.h"
#include "platform/FolderFile.h"
#include "platform/LocalListener.h"
#include "platform/ShellFolders.h"
#include "platform/StartProcess.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

TEST(FileLock, LockFileOfItsOwnIsTriedWaitedForAndRemovedOnRelease) {
    TempHome home;
    const std::string path = home.Root() + "/x.lock";
    namespace fs = std::filesystem;
    // Try returns at once, and Held reports whether the lock was taken.
    auto held = std::make_unique<platform::FileLock>(path, platform::LockWait::Try);
    ASSERT_TRUE(held->Held());
    EXPECT_TRUE(fs::exists(path));
    // Another open description of the file (as another process has) is refused.
    EXPECT_FALSE(platform::FileLock(path, platform::LockWait::Try).Held());

    // A waiter blocks until the holder lets go; the holder removes the file it
    // waited on, so the waiter ends up holding a new file under the name.
    std::atomic<bool> waiterHolds{false};
    // The waiter publishes whether it holds the lock, then keeps holding it until the main thread
    // clears the flag, so a second holder can be looked for meanwhile.
    std::thread waiter([&] {
        platform::FileLock lock(path, platform::LockWait::Wait);
        waiterHolds = lock.Held();
        while (waiterHolds)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // This gives the waiter 200 ms to block; had it already taken the lock, Wait would not have
    // waited.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(waiterHolds);
    // Destroying the first lock releases it and removes its file.
    held.reset();
    // Polls for the waiter to take the lock, for at most 200 × 10 ms = 2 s.
    for (int i = 0; i < 200 && !waiterHolds; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(waiterHolds);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(platform::FileLock(path, platform::LockWait::Try).Held()) << "two holders at once";
    // Clearing the flag ends the waiter's loop, and its lock is destroyed as the thread returns,
    // so the file is gone after join.
    waiterHolds = false;
    waiter.join();
    EXPECT_FALSE(fs::exists(path)) << "a lock file left behind";

    // Never through a symbolic link.
    fs::create_symlink(home.Root() + "/elsewhere", path);
    // With a symbolic link at the path, Try fails and nothing is created at the link's target.
    EXPECT_FALSE(platform::FileLock(path, platform::LockWait::Try).Held());
    EXPECT_FALSE(fs::exists(home.Root() + "/elsewhere"));
}

TEST(StartProcess, ChildRunsAtTheLowestPriorityWithItsArguments) {
    TempHome home;
    std::string out = home.Root() + "/out";
    // The shell writes nice's output and then "$0 $1" to a temporary file and renames it, so the
    // file only appears once it is complete. Niceness 19 and "two words" arriving whole as $0 show
    // the lowest priority and that quoted words stay one argument.
    ASSERT_TRUE(platform::StartProcess("/bin/sh -c \"nice > '" + out + ".tmp' && echo \\\"$0 $1\\\" >> '" +
                                       out + ".tmp' && mv '" + out + ".tmp' '" + out +
                                       "'\" \"two words\" x"));
    // Polls for the renamed file for at most 2 s.
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(TempHome::ReadFile(out), "19\ntwo words x\n");
    // A missing program yields "start <path>:" followed by the system's message, and an empty
    // argument list also fails.
    const auto missing = platform::StartProcess(std::string(home.Root() + "/no-such-program"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().what, "start " + home.Root() + "/no-such-program: No such file or directory");
    EXPECT_FALSE(platform::StartProcess(std::vector<std::string>{}));
}

TEST(ShellFolders, FollowTheXdgVariables) {
    TempHome home;
    std::string r = home.Root();
    EXPECT_EQ(platform::ShellFolders::LocalAppData(), r + "/data");
    EXPECT_EQ(platform::ShellFolders::AppData(), r + "/config");
    EXPECT_EQ(platform::ShellFolders::Programs(), r + "/data/applications");
    EXPECT_EQ(platform::ShellFolders::TempPath(), r + "/tmp/");
    EXPECT_EQ(platform::ShellFolders::Desktop(), r + "/home/Desktop");
    // In user-dirs.dirs, $HOME expands to the home folder, an absolute path is taken as written,
    // and the "#" line does not disturb parsing.
    TempHome::WriteFile(r + "/config/user-dirs.dirs",
                        "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                        "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    EXPECT_EQ(platform::ShellFolders::Desktop(), r + "/home/Schreibtisch");
    EXPECT_EQ(platform::ShellFolders::Personal(), "/srv/docs");
    // A relative XDG_DATA_HOME is not used; the default .local/share under home is used instead.
    TempHome::Set("XDG_DATA_HOME", "relative/not/allowed");
    EXPECT_EQ(platform::ShellFolders::LocalAppData(), r + "/home/.local/share");
}

} // namespace

TEST(LocalListener, ListenSaysWhatFailed) {
    TempHome home;
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {"", "too long"},
        {home.Root() + "/" + std::string(120, 'x'), "too long"},
        {home.Root() + "/missing/endpoint", "bind " + home.Root() + "/missing/endpoint: No such file"},
    };
    // Each path must fail with the listed reason in its text and leave the listener not listening;
    // even the empty path is reported as too long.
    for (const auto& c : cases) {
        platform::LocalListener listener([](std::intptr_t) { return false; });
        const auto listening = listener.Listen(c.path);
        ASSERT_FALSE(listening) << c.path;
        EXPECT_NE(listening.error().what.find(c.says), std::string::npos) << listening.error().what;
        EXPECT_FALSE(listener.IsListening());
    }
}

// Whole-file writes, copies and appends: done, or an error that names the file and
// the step, with nothing left half-written.
TEST(FileReplacer, WritesCopiesAndAppendsSayWhatFailed) {
    TempHome home;
    const std::string root = home.Root();
    {
        // The mode given here (0640) is the one the committed file carries.
        platform::FileReplacer out(root + "/a", 0640);
        ASSERT_TRUE(out.Write("abc", 3));
        ASSERT_TRUE(out.Commit());
        EXPECT_EQ(TempHome::ReadFile(root + "/a"), "abc");
        EXPECT_EQ(std::filesystem::status(root + "/a").permissions() & std::filesystem::perms::all,
                  static_cast<std::filesystem::perms>(0640));
        // A second Commit fails.
        EXPECT_FALSE(out.Commit()); // once only
    }
    {
        platform::FileReplacer out(root + "/missing/a");
        // The write goes to a file beside the target, so a missing folder fails already here with
        // "beside <path>", and Commit then repeats the same error.
        const auto written = out.Write("abc", 3);
        ASSERT_FALSE(written);
        EXPECT_NE(written.error().what.find("beside " + root + "/missing/a: No such file"), std::string::npos)
            << written.error().what;
        EXPECT_EQ(out.Commit().error().what, written.error().what);
    }
    ASSERT_TRUE(platform::CopyFileReplacing(root + "/a", root + "/b"));
    EXPECT_EQ(TempHome::ReadFile(root + "/b"), "abc");
    const auto noSource = platform::CopyFileReplacing(root + "/none", root + "/b");
    ASSERT_FALSE(noSource);
    EXPECT_NE(noSource.error().what.find("open " + root + "/none"), std::string::npos) << noSource.error().what;
    // The failed copy left the earlier copy in place.
    EXPECT_EQ(TempHome::ReadFile(root + "/b"), "abc");

    // On success AppendToFile returns the number of bytes written.
    EXPECT_EQ(platform::AppendToFile(root + "/b", "de", 2), 2u);
    EXPECT_EQ(TempHome::ReadFile(root + "/b"), "abcde");
    std::filesystem::create_symlink(root + "/a", root + "/link");
    // Appending through a symbolic link fails at open, and the link's target keeps its content.
    const auto throughLink = platform::AppendToFile(root + "/link", "x", 1);
    ASSERT_FALSE(throughLink);
    EXPECT_NE(throughLink.error().what.find("open " + root + "/link"), std::string::npos) << throughLink.error().what;
    EXPECT_EQ(TempHome::ReadFile(root + "/a"), "abc");
}

TEST(WriteFileInFolder, WritesOneNameOrSaysWhyNot) {
    TempHome home;
    const std::string folder = home.Root() + "/f";
    // The missing folder is created first.
    ASSERT_TRUE(platform::WriteFileInFolder(folder, "a", "1")); // the folder is made
    EXPECT_EQ(TempHome::ReadFile(folder + "/a"), "1");
    TempHome::WriteFile(home.Root() + "/plain", "x");
    const struct {
        std::string folder, name, says;
    } cases[] = {
        {folder, "../a", "not a file name: ../a"},
        {folder, "", "not a file name"},
        {"", "a", "no folder"},
        {home.Root() + "/plain", "a", "open the folder " + home.Root() + "/plain: Not a directory"},
    };
    // An empty name or one with a path part, an empty folder, and a folder that is a plain file
    // are each refused with the listed reason.
    for (const auto& c : cases) {
        const auto written = platform::WriteFileInFolder(c.folder, c.name, "2");
        ASSERT_FALSE(written) << c.name;
        EXPECT_NE(written.error().what.find(c.says), std::string::npos) << written.error().what;
    }
    // The folder still holds only "a", so refused writes leave no stray files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
              1); // nothing left behind
    EXPECT_EQ(TempHome::ReadFile(home.Root() + "/plain"), "x");
}
