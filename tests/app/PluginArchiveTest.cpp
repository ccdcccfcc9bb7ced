// The plug-in archive: the resource as the build packed it, and extraction with
// minizip, including archives that are not what they should be.
#include "app/Install.h"
#include "support/Process.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class PluginArchiveTest : public ::testing::Test {
protected:
    // A ZIP of the given members (name, content), in that order.
    std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& members) {
        // Each call takes the next number, so members and archives of earlier calls are never
        // overwritten.
        std::string dir = home.Root() + "/members" + std::to_string(++zips);
        fs::create_directories(dir);
        std::string names;
        for (const auto& [name, content] : members) {
            TempHome::WriteFile(dir + "/" + name, content);
            names += " '" + name + "'";
        }
        std::string zip = home.Root() + "/archive" + std::to_string(zips) + ".zip";
        // CMake's tar in zip format, run inside the members folder so entries are stored under
        // their bare names in the given order.
        Capture("cd '" + dir + "' && '" CMAKE_COMMAND "' -E tar cf '" + zip + "' --format=zip" + names);
        return zip;
    }

    TempHome home;
    int zips = 0;
};

TEST_F(PluginArchiveTest, ResourceHoldsTheInstallerAsBuilt) {
    // Older files at both paths show that the resource and the extraction overwrite what is there.
    const std::string archive = home.Root() + "/tmp/uwp.zip";
    const std::string installer = home.Root() + "/tmp/uwp.exe";
    TempHome::WriteFile(archive, "an older archive");
    TempHome::WriteFile(installer, "an older installer");
    ASSERT_TRUE(WriteArchiveResource(archive));
    ASSERT_TRUE(ExtractArchive(installer, archive));
    EXPECT_EQ(TempHome::ReadFile(installer),
              TempHome::ReadFile(std::string(ORVANE_BUILD_DIR) + "/src/res/plugin/member/uwp.exe"));
    // The extracted installer must be executable by its owner.
    EXPECT_EQ(fs::status(installer).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    // An empty path or a folder that does not exist is refused.
    EXPECT_FALSE(WriteArchiveResource(""));
    EXPECT_FALSE(WriteArchiveResource(home.Root() + "/no such folder/uwp.zip"));
}

TEST_F(PluginArchiveTest, EveryEntryGoesToTheOneDestinationTheLastWinning) {
    const std::string dest = home.Root() + "/new/folder/uwp.exe";
    // Both members go to dest in turn, so it ends with the second one's content.
    ASSERT_TRUE(ExtractArchive(dest, MakeZip({{"first", "one"}, {"second", "two"}})));
    EXPECT_EQ(TempHome::ReadFile(dest), "two");
}

TEST_F(PluginArchiveTest, BadArchivesFailAndLeaveTheDestinationAsItWas) {
    const std::string dest = home.Root() + "/uwp.exe";
    std::string noise;
    // Pseudo-random bytes from a linear congruential step compress poorly, so the middle of the
    // archive built from these 20000 bytes falls inside the compressed data.
    for (unsigned v = 1; noise.size() < 20000; v = v * 1103515245u + 12345u)
        noise += static_cast<char>(v >> 24);
    std::string corrupt = TempHome::ReadFile(MakeZip({{"uwp.exe", noise}}));
    corrupt[corrupt.size() / 2] ^= 0x55; // inside the compressed data
    // Plain text, a lone 22-byte end-of-central-directory record that counts no entries, and an
    // archive with one flipped byte in its compressed data must each fail.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a zip", "plain text"},
        {"no entries", std::string("PK\x05\x06", 4) + std::string(18, '\0')},
        {"corrupt data", corrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The destination is reset to "stale" before every case, so each case alone must leave it
        // untouched.
        TempHome::WriteFile(dest, "stale");
        const std::string archive = home.Root() + "/bad.zip";
        TempHome::WriteFile(archive, c.bytes);
        EXPECT_FALSE(ExtractArchive(dest, archive));
        EXPECT_EQ(TempHome::ReadFile(dest), "stale");
    }
    // A missing archive and an empty destination path fail as well.
    EXPECT_FALSE(ExtractArchive(dest, home.Root() + "/missing.zip"));
    EXPECT_FALSE(ExtractArchive("", MakeZip({{"a", "b"}})));
}

TEST_F(PluginArchiveTest, LinkAtTheDestinationIsReplacedNotWrittenThrough) {
    const std::string victim = home.Root() + "/victim";
    TempHome::WriteFile(victim, "keep me");
    const std::string dest = home.Root() + "/uwp.exe";
    // dest starts as a symbolic link to another file.
    fs::create_symlink(victim, dest);
    ASSERT_TRUE(ExtractArchive(dest, MakeZip({{"uwp.exe", "installer"}})));
    // The link's target keeps its content, and dest becomes a regular file holding the extracted
    // bytes.
    EXPECT_EQ(TempHome::ReadFile(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(dest));
    EXPECT_EQ(TempHome::ReadFile(dest), "installer");
}

} // namespace
