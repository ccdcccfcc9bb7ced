#pragma once
// The favourite file of a game page: an Internet shortcut (".url") in the user's
// Favorites folder, which a browser opens directly.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The limits of the favourite dialog: its name box holds 127 characters, the
// text must fit 2048 bytes with a terminator, the whole path 259 characters
// (characters counted as UTF-16 units, as the name box counts them).
inline constexpr std::size_t kFavoriteNameMax = 127;
inline constexpr std::size_t kFavoriteTextMax = 2047;
inline constexpr std::size_t kFavoritePathMax = 259;

enum class FavoriteOutcome {
    Written,
    BadName,     // empty, "." or ".."
    TooLong,     // the name, the text or the path exceeds its limit
    WriteFailed, // the folder or the file could not be written
};

// The shortcut's text, with the address on its BASEURL and its URL line; each
// line ends with CR LF. Our texts are UTF-8, which is this system's "ANSI" code
// page, so the text is written as it is.
std::string FavoriteText(std::string_view url);
// The file name of a favourite name: "/" and NUL become "_" (they would leave the
// folder or cut the name), then ".url". Nothing for an empty name, "." and "..".
std::optional<std::string> FavoriteFileName(std::string_view name);
// Writes the favourite `name` for the address into `folder` (created when
// missing), replacing a favourite of the same name. Nothing is written unless
// the outcome is Written.
FavoriteOutcome WriteFavorite(const std::string& folder, std::string_view name, std::string_view url);
// The same in the user's Favorites folder.
FavoriteOutcome SaveFavorite(std::string_view name, std::string_view url);
