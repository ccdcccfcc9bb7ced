#pragma once
// The launcher's shortcuts: freedesktop desktop entries on the desktop and in the
// applications menu, standing in for shell links.
#include <string>

// The start-menu folder "6182登录器" in the user's applications folder.
std::string StartMenuFolder();
// The launcher's icon as an image file, which the shortcuts name.
std::string ShortcutIconPath();

// "6182Orvane" on the desktop, after removing one left in the profile's usual
// desktop folder when the desktop has been moved. False when target is not a file.
bool CreateDesktopShortcut(const std::string& target);
// name in the start-menu folder (created when missing), starting target with args.
bool CreateStartMenuShortcut(const std::string& name, const std::string& args, const std::string& target);
// Writes the shortcut file: named by its file name without ".desktop", starting
// target with args in target's folder, with the launcher's icon and description
// as its comment (left out when empty or the same as the name).
bool WriteShortcut(const std::string& target, const std::string& description, const std::string& shortcutPath,
                   const std::string& args);

// The desktop-file id of the menu entry the package installs with the program.
inline constexpr const char* kPackageEntryId = "com._6182orvane.Quillet3.desktop";
// Hides the package's menu entry from this user's menu, where the launcher's own
// "6182Orvane" stands in for it: an entry of the same id in the user's
// applications folder with Hidden=true, as the XDG menu rules let a user's entry
// do. False when it could not be written.
bool HidePackageMenuEntry();
// Removes that hiding entry again; an entry of that id that the launcher did not
// write (one without Hidden=true) stays.
void ShowPackageMenuEntry();
