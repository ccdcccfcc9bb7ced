/*
 * Tests for saving a web address as an internet-shortcut file in a Favorites folder. FavoriteText
 * builds the file's text, WriteFavorite turns a display name into a file name inside a given
 * folder and writes the text there, and SaveFavorite does the same under the user's home. Each
 * case runs in a fresh TempHome, and the whole file tree under its root is compared afterwards, so
 * a stray temporary file, a file outside the folder or a file that should not exist fails the
 * test. The cases cover name mapping, limits on text length, name length and path length,
 * replacing existing entries, and refusing a folder that is in the way.
 */
#include "dialogs/FavoriteFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Every file and link under root, as paths relative to it.
std::set<std::string> Tree(const std::string& root) {
    // recursive_directory_iterator does not follow links, so a link shows up as its own entry;
    // is_directory follows links, so the is_symlink check keeps links to folders too. Plain
    // folders are left out, which means an empty Favorites folder is invisible here.
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory() || e.is_symlink()) out.insert(fs::relative(e.path(), root).string());
    return out;
}

// The query holds '|', '&' and percent escapes, which must reach the file exactly as given.
const std::string kUrl = "http://s1.6182orvane.com/game.htm?sid=1|2&u=%E7%8E%A9";

TEST(FavoriteFile, TextIsTheShortcutWithTheAddressTwice) {
    // Lines end in CRLF, and the address appears twice, as BASEURL and as URL; that is why the
    // length limit below divides by two.
    EXPECT_EQ(FavoriteText("http://a/b"), "[DEFAULT]\r\nBASEURL=http://a/b\r\n"
                                          "[{000214A0-0000-0000-C000-000000000046}]\r\n=19,2\r\n"
                                          "[InternetShortcut]\r\nURL=http://a/b\r\nIDList=\r\n");
}

// The file lands inside the Favorites folder under a safe name, or nothing is
// written anywhere.
TEST(FavoriteFile, NamesAndLimits) {
    const std::size_t fixed = FavoriteText("").size();
    const std::size_t longestUrl = (kFavoriteTextMax - fixed) / 2;
    std::string chinese;
    // This name has exactly kFavoriteNameMax characters but three UTF-8 bytes per character, so it
    // passes the character limit yet must be refused for exceeding the 255-byte file-name limit.
    for (std::size_t i = 0; i < kFavoriteNameMax; ++i)
        chinese += "中";
    const struct {
        std::string name, url;
        FavoriteOutcome outcome;
        std::string file; // relative to the temporary root; "" when nothing is written
    } cases[] = {
        {"6182Orvane 游戏", kUrl, FavoriteOutcome::Written, "Favorites/6182Orvane 游戏.url"},
        {"电信1区/玩家", kUrl, FavoriteOutcome::Written, "Favorites/电信1区_玩家.url"},
        {"../../outside", kUrl, FavoriteOutcome::Written, "Favorites/.._.._outside.url"},
        {"/etc/passwd", kUrl, FavoriteOutcome::Written, "Favorites/_etc_passwd.url"},
        {std::string("a\0b", 3), kUrl, FavoriteOutcome::Written, "Favorites/a_b.url"},
        {"..", kUrl, FavoriteOutcome::BadName, ""},
        {".", kUrl, FavoriteOutcome::BadName, ""},
        {"", kUrl, FavoriteOutcome::BadName, ""},
        {"long", "http://a/" + std::string(longestUrl - 9, 'q'), FavoriteOutcome::Written,
         "Favorites/long.url"},
        {"long", "http://a/" + std::string(longestUrl - 8, 'q'), FavoriteOutcome::TooLong, ""},
        {"long", "http://a/" + std::string(5000, 'q'), FavoriteOutcome::TooLong, ""},
        {std::string(kFavoriteNameMax, 'n'), kUrl, FavoriteOutcome::Written,
         "Favorites/" + std::string(kFavoriteNameMax, 'n') + ".url"},
        {std::string(kFavoriteNameMax + 1, 'n'), kUrl, FavoriteOutcome::TooLong,
         ""},                                          // more than the box holds
        {chinese, kUrl, FavoriteOutcome::TooLong, ""}, // fits the box, but not one file name's 255 bytes
    };
    // A new TempHome per case keeps a file from one case from satisfying or spoiling the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const std::string folder = home.Root() + "/Favorites";
        // The Favorites folder does not exist before the call, so a Written outcome includes
        // creating it.
        EXPECT_EQ(WriteFavorite(folder, c.name, c.url), c.outcome);
        const std::set<std::string> files = Tree(home.Root());
        // There must be exactly the expected file and nothing else, so no temporary or extra file
        // may be left behind.
        EXPECT_EQ(files, c.file.empty() ? std::set<std::string>{} : std::set<std::string>{c.file});
        if (!c.file.empty()) {
            EXPECT_EQ(TempHome::ReadFile(home.Root() + "/" + c.file), FavoriteText(c.url));
        }
    }

    // A folder so deep that folder, name and ".url" pass 259 characters.
    TempHome home;
    // The 'd's pad the folder path to 247 characters (259 - 4 - 8). Adding a slash, the
    // 8-character name and ".url" gives 260 characters, one past the limit. The 7-character name
    // gives exactly 259 and must be written. If the root were already longer than 247 characters,
    // the padding would not happen and this arithmetic would no longer hold.
    std::string deep = home.Root() + "/";
    while (deep.size() < 259 - 4 - 8)
        deep += "d";
    EXPECT_EQ(WriteFavorite(deep, "12345678", kUrl), FavoriteOutcome::TooLong);
    EXPECT_EQ(WriteFavorite(deep, "1234567", kUrl), FavoriteOutcome::Written);
}

TEST(FavoriteFile, ReplacesWhatHasTheNameButNeverWritesThroughALink) {
    TempHome home;
    const std::string folder = home.Root() + "/Favorites";
    fs::create_directories(folder);
    TempHome::WriteFile(home.Root() + "/precious", "keep me");
    // A link sits where game.url will go and points outside the folder. Writing through it would
    // overwrite precious; the link itself must be replaced instead.
    fs::create_symlink(home.Root() + "/precious", folder + "/game.url");
    // The old file is longer than the new text, so a write that did not truncate would leave the
    // old tail; the exact comparisons below catch that.
    TempHome::WriteFile(folder + "/old.url",
                        "an older favourite, longer than the new text will be" + std::string(400, '.'));

    EXPECT_EQ(WriteFavorite(folder, "game", kUrl), FavoriteOutcome::Written);
    EXPECT_EQ(WriteFavorite(folder, "old", kUrl), FavoriteOutcome::Written);
    EXPECT_EQ(TempHome::ReadFile(home.Root() + "/precious"), "keep me");
    EXPECT_FALSE(fs::is_symlink(folder + "/game.url"));
    EXPECT_EQ(TempHome::ReadFile(folder + "/game.url"), FavoriteText(kUrl));
    EXPECT_EQ(TempHome::ReadFile(folder + "/old.url"), FavoriteText(kUrl));

    // A folder of that name cannot be replaced: nothing changes, nothing is left behind.
    fs::create_directories(folder + "/dir.url");
    // The folder is not empty, so it cannot be removed to make room. The call must fail without
    // touching it and without leaving any temporary file.
    TempHome::WriteFile(folder + "/dir.url/inner", "x");
    EXPECT_EQ(WriteFavorite(folder, "dir", kUrl), FavoriteOutcome::WriteFailed);
    EXPECT_EQ(Tree(folder), (std::set<std::string>{"dir.url/inner", "game.url", "old.url"}));
}

TEST(FavoriteFile, SavesInTheUsersFavoritesFolder) {
    // The expected path shows that TempHome's HOME is Root()/home, and SaveFavorite must create
    // Favorites there itself.
    TempHome home; // HOME points into it; the folder does not exist yet
    EXPECT_EQ(SaveFavorite("游戏", kUrl), FavoriteOutcome::Written);
    EXPECT_EQ(TempHome::ReadFile(home.Root() + "/home/Favorites/游戏.url"), FavoriteText(kUrl));
}

} // namespace
