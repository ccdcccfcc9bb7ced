// Shortcuts as desktop entries: their text, their validity for the desktop, the
// moved desktop folder and their removal.
#include "app/PathTools.h"
#include "app/Shortcuts.h"
#include "app/Uninstall.h"
#include "platform/DesktopEntry.h"
#include "support/Process.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Merges the validator's messages into its output and appends the exit status, so a clean entry
// gives exactly "rc=0\n" and any warning or error text makes the comparison fail.
std::string Validate(const std::string& file) {
    return Capture("desktop-file-validate '" + file + "' 2>&1; echo rc=$?");
}

// Quotes only when needed: a plain path stays bare, while a space, double quote, "$", back quote,
// backslash or an empty argument brings double quotes. Inside them "$" and back quote each get one
// backslash, so "/a$b`c" becomes "/a\$b\`c" in quotes. "%" is doubled without quotes, so "/100%"
// gives "/100%%".
TEST(DesktopEntry, ExecArgumentsQuotedOnlyWhereNeeded) {
    const struct {
        const char* arg;
        const char* exec;
    } cases[] = {
        {"/opt/x/quillet3", "/opt/x/quillet3"},
        {"/Orvn", "/Orvn"},
        {"/my games/q", "\"/my games/q\""},
        {"/a\"b", "\"/a\\\"b\""},
        {"/a$b`c", "\"/a\\$b\\`c\""},
        {"/a\\b", "\"/a\\\\b\""},
        {"/100%", "/100%%"},
        {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::QuoteExecArgument(c.arg), c.exec) << c.arg;
    // The key's own escapes come on top: a backslash once more.
    EXPECT_EQ(platform::EscapeDesktopValue("\"/a\\\\b\""), "\"/a\\\\\\\\b\"");
    // A leading space becomes "\s", a tab "\t" and a newline "\n", so " x\ty\n" comes out as
    // "\sx\ty\n".
    EXPECT_EQ(platform::EscapeDesktopValue(" x\ty\n"), "\\sx\\ty\\n");
}

// Each test gets its own temporary home with a placeholder file as the shortcut target. The
// desktop is expected at "home/Desktop" under the temporary root.
class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = home.Root() + "/data/6182/GameLogin/quillet3";
        CreateDirectoryTree(home.Root() + "/data/6182/GameLogin");
        TempHome::WriteFile(target, "program");
    }
    std::string Desktop() const { return home.Root() + "/home/Desktop"; }
    TempHome home;
    std::string target;
};

// Runs twice: once with a plain target and once with one needing every kind of quoting. The three
// entries must pass the validator in both runs.
TEST_F(ShortcutTest, EntriesAreValidAndStartTheTargetInItsFolder) {
    // A target whose path needs every kind of quoting.
    const std::string odd = home.Root() + "/my \"games\" $x `y` 100% a\\b/quillet3";
    CreateDirectoryTree(odd.substr(0, odd.rfind('/')));
    TempHome::WriteFile(odd, "program");
    for (const std::string& t : {target, odd}) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(CreateDesktopShortcut(t));
        ASSERT_TRUE(CreateStartMenuShortcut("6182Orvane", "/Orvn", t));
        ASSERT_TRUE(CreateStartMenuShortcut("卸载 6182Orvane", "/uninst", t));
        const std::string files[] = {Desktop() + "/6182Orvane.desktop",
                                     StartMenuFolder() + "/6182Orvane.desktop",
                                     StartMenuFolder() + "/卸载 6182Orvane.desktop"};
        for (const auto& f : files)
            EXPECT_EQ(Validate(f), "rc=0\n") << f;
        std::string uninst = TempHome::ReadFile(files[2]);
        EXPECT_NE(uninst.find("\nName=卸载 6182Orvane\n"), std::string::npos) << uninst;
        // Exec is built in two layers, argument quoting first and the key's escapes on top, and
        // the uninstall entry appends " /uninst" after it.
        EXPECT_NE(uninst.find("\nExec=" + platform::EscapeDesktopValue(platform::QuoteExecArgument(t)) +
                              " /uninst\n"),
                  std::string::npos)
            << uninst;
        // The working folder is the target's folder, found by cutting at its last slash.
        EXPECT_NE(uninst.find("\nPath=" + platform::EscapeDesktopValue(t.substr(0, t.rfind('/'))) + "\n"),
                  std::string::npos)
            << uninst;
        EXPECT_NE(uninst.find("\nIcon=" + ShortcutIconPath() + "\n"), std::string::npos) << uninst;
    }
    EXPECT_TRUE(fs::exists(ShortcutIconPath()));
    // A target that does not exist, or an empty entry name, makes creation fail.
    EXPECT_FALSE(CreateDesktopShortcut(home.Root() + "/missing"));
    EXPECT_FALSE(CreateStartMenuShortcut("", "/Orvn", target));
}

// user-dirs.dirs moves the desktop, and "$HOME" must expand to the home under the temporary root.
// A stale launcher entry left in the usual folder is removed, while another program's entry there
// stays.
TEST_F(ShortcutTest, MovedDesktopLosesTheShortcutInTheUsualFolder) {
    CreateDirectoryTree(home.Root() + "/config");
    TempHome::WriteFile(
        home.Root() + "/config/user-dirs.dirs",
        "XDG_DESKTOP_DIR=\"$HOME/elsewhere/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    CreateDirectoryTree(Desktop());
    TempHome::WriteFile(Desktop() + "/6182Orvane.desktop", "old");
    TempHome::WriteFile(Desktop() + "/other.desktop", "someone else's");
    ASSERT_TRUE(CreateDesktopShortcut(target));
    EXPECT_FALSE(fs::exists(Desktop() + "/6182Orvane.desktop"));
    EXPECT_TRUE(fs::exists(Desktop() + "/other.desktop"));
    EXPECT_EQ(Validate(home.Root() + "/home/elsewhere/Desktop/6182Orvane.desktop"), "rc=0\n");
}

TEST_F(ShortcutTest, RemovalTakesTheFourShortcutsAndAnEmptyFolderOnly) {
    // The second pass creates the shortcuts again after the first removal. It adds a file of
    // another program so that the start-menu folder is not empty.
    for (bool foreignFile : {false, true}) {
        SCOPED_TRACE(foreignFile);
        CreateDesktopShortcut(target);
        CreateStartMenuShortcut("6182Orvane", "/Orvn", target);
        CreateStartMenuShortcut("卸载 6182Orvane", "/uninst", target);
        TempHome::WriteFile(Desktop() + "/6182网页游戏.desktop", "the portal's");
        if (foreignFile) TempHome::WriteFile(StartMenuFolder() + "/readme.txt", "another program's");
        // The portal's entry on the desktop goes as well. The start-menu folder is removed only
        // when nothing foreign is left in it.
        EXPECT_EQ(RemoveShortcuts(), 1);
        EXPECT_TRUE(fs::is_empty(Desktop()));
        EXPECT_EQ(fs::exists(StartMenuFolder()), foreignFile);
        if (foreignFile) {
            EXPECT_TRUE(fs::exists(StartMenuFolder() + "/readme.txt"));
        }
        EXPECT_FALSE(fs::exists(ShortcutIconPath()));
    }
}

TEST_F(ShortcutTest, ThePackagesMenuEntryIsHiddenUntilRemovalOnlyByTheLaunchersOwnEntry) {
    const std::string entry = home.Root() + "/data/applications/" + kPackageEntryId;
    // The hidden package entry must still be a valid desktop entry.
    ASSERT_TRUE(HidePackageMenuEntry());
    EXPECT_EQ(Validate(entry), "rc=0\n");
    EXPECT_NE(TempHome::ReadFile(entry).find("\nHidden=true\n"), std::string::npos);
    RemoveShortcuts();
    EXPECT_FALSE(fs::exists(entry));
    // An entry of that id the user made for themselves is theirs.
    TempHome::WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Mine\nExec=quillet3 /Orvn\n");
    // An entry under the same id that lacks the launcher's own content survives removal.
    RemoveShortcuts();
    EXPECT_TRUE(fs::exists(entry));
}

TEST(SplitPath, LastSlashDivides) {
    std::string folder = "-", name = "-";
    // Only "/" divides, so the backslash stays in the folder. The result is 1 when a slash was
    // found.
    EXPECT_EQ(SplitPath("/a/b\\c/prog", &folder, &name), 1);
    EXPECT_EQ(folder, "/a/b\\c");
    EXPECT_EQ(name, "prog");
    // A null name pointer is allowed, and a path starting at "/" gives an empty folder.
    EXPECT_EQ(SplitPath("/prog", &folder, nullptr), 1);
    EXPECT_EQ(folder, "");
    folder = "-";
    // Without any slash the result is 0 and the outputs are left untouched.
    EXPECT_EQ(SplitPath("prog", &folder, &name), 0);
    EXPECT_EQ(folder, "-");
}

// A symlinked folder and "." or ".." steps resolve to the same file. Two equal paths below a
// missing folder still count as the same. Any path through the self-referencing link is never the
// same, even as itself.
TEST(SameFile, OnlyPathsThatResolveCanBeTheSame) {
    TempHome home;
    const std::string d = home.Root() + "/dir";
    fs::create_directories(d + "/sub");
    TempHome::WriteFile(d + "/prog", "x");
    fs::create_directory_symlink(d, home.Root() + "/link");
    fs::create_symlink("loop", home.Root() + "/loop"); // resolving it never ends
    const std::string loop = home.Root() + "/loop";
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {d + "/prog", d + "/prog", true},
        {home.Root() + "/link/prog", d + "/prog", true},
        {d + "/./sub/../prog", d + "/prog", true},
        {d + "/missing/prog", d + "/missing/prog", true},
        {d + "/prog", d + "/sub/prog", false},
        {loop + "/prog", d + "/prog", false},
        {loop + "/prog", loop + "/other", false},
        {loop + "/prog", loop + "/prog", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " | " << c.b;
}

} // namespace
