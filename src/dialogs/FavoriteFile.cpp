/*
 * Turns a favourite name and a page address into a ".url" shortcut file. FavoriteFileName makes
 * the file name and FavoriteText the INI-style contents. WriteFavorite checks both against the
 * limits before handing them to WriteFileInFolder. SaveFavorite only adds the Favorites folder.
 */
#include "dialogs/FavoriteFile.h"

#include "dialogs/Log.h"
#include "platform/FolderFile.h"
#include "platform/ShellFolders.h"

#include <QString>

namespace {

// Linux takes at most 255 bytes for one file name.
constexpr std::size_t kFileNameBytesMax = 255;

// Decoding to QString counts UTF-16 units, not bytes: "收藏" is 6 bytes but 2 units.
std::size_t Utf16Length(std::string_view utf8) {
    return static_cast<std::size_t>(
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).size());
}

} // namespace

std::string FavoriteText(std::string_view url) {
    std::string text;
    // The fixed text and the address written twice.
    text.reserve(160 + 2 * url.size());
    text += "[DEFAULT]\r\nBASEURL=";
    text += url;
    text += "\r\n[{000214A0-0000-0000-C000-000000000046}]\r\n=19,2\r\n[InternetShortcut]\r\nURL=";
    text += url;
    text += "\r\nIDList=\r\n";
    return text;
}

std::optional<std::string> FavoriteFileName(std::string_view name) {
    // These names would stand for the folder itself or its parent.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    std::string file(name);
    for (char& c : file)
        if (c == '/' || c == '\0') c = '_';
    return file + ".url";
}

FavoriteOutcome WriteFavorite(const std::string& folder, std::string_view name, std::string_view url) {
    const std::optional<std::string> file = FavoriteFileName(name);
    if (!file) return FavoriteOutcome::BadName;
    const std::string text = FavoriteText(url);
    // A name of 100 CJK characters passes the 127-unit name check. Its file name, however, is 300
    // bytes plus ".url", which exceeds 255 bytes, so it is TooLong.
    if (Utf16Length(name) > kFavoriteNameMax || text.size() > kFavoriteTextMax ||
        Utf16Length(folder) + 1 + Utf16Length(*file) > kFavoritePathMax || file->size() > kFileNameBytesMax)
        return FavoriteOutcome::TooLong;
    if (auto written = platform::WriteFileInFolder(folder, *file, text); !written) {
        qCWarning(lcDialogs) << "favourite not saved:" << written.error().what.c_str();
        return FavoriteOutcome::WriteFailed;
    }
    return FavoriteOutcome::Written;
}

FavoriteOutcome SaveFavorite(std::string_view name, std::string_view url) {
    return WriteFavorite(platform::ShellFolders::Favorites(), name, url);
}
