#pragma once
// Freedesktop desktop entries (.desktop files): the launchers of menus and desktops.
#include "platform/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DesktopEntry {
    std::string name;
    std::vector<std::string> exec; // the program and its arguments
    std::string icon;              // an icon name or an image file's full path
    std::string workingFolder;     // Path=
    std::string comment;           // left out when empty
    std::string categories;        // e.g. "Game;"; left out when empty

    // The file's text: group "[Desktop Entry]", Type=Application, the keys above.
    std::string Text() const;
    // Writes the file whole (replacing any file there), executable as desktops
    // ask of launchers they are to trust.
    Result<> Write(const std::string& path) const;
};

// One Exec argument: quoted in "..." whenever it holds a reserved character, with
// ", `, $ and \ escaped inside, and % doubled.
std::string QuoteExecArgument(std::string_view arg);
// A value of type string: \ , newline, tab and carriage return escaped, and a
// leading blank as \s.
std::string EscapeDesktopValue(std::string_view value);

} // namespace platform
