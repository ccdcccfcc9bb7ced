/*
 * Writes the launcher's freedesktop desktop entries: one on the desktop and others in its own
 * folder of the user's applications menu. Each entry goes through WriteShortcut, which names the
 * entry after its file, runs the target with the split arguments from the target's folder, and
 * points at an icon that WriteIconFile copies out of the program's resources. The two Create
 * functions check that the target file exists and create the destination folder before writing.
 * HidePackageMenuEntry and ShowPackageMenuEntry add and remove a Hidden=true entry with the
 * package's desktop-file id in the user's applications folder, and the removal only touches an
 * entry that has that line.
 */
#include "app/Shortcuts.h"

#include "app/Log.h"
#include "app/PathTools.h"
#include "core/Constants.h"
#include "platform/DesktopEntry.h"
#include "platform/FileReplacer.h"
#include "platform/FolderFile.h"
#include "platform/ShellFolders.h"
#include "platform/StartProcess.h"

#include <QFile>
#include <cstdio>
#include <filesystem>

namespace {
const char* const kExt = ".desktop";

// The icon file is written from the program's own resources whenever it is
// missing or differs.
bool WriteIconFile(const std::string& path) {
    // The icon comes from the compiled-in Qt resource, so a missing resource is the only case in
    // which no icon can be offered at all.
    QFile res(QStringLiteral(":/icon/128.png"));
    if (!res.open(QIODevice::ReadOnly)) return false;
    QByteArray png = res.readAll();
    QFile existing(QString::fromStdString(path));
    // An unreadable or missing file falls through to a rewrite; only byte-for-byte equal content
    // skips the write.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == png) return true;
    std::string folder;
    // The icon folder may not exist yet on a fresh profile. If the path cannot be split, no folder
    // is created and the commit below decides the outcome.
    if (SplitPath(path, &folder, nullptr)) CreateDirectoryTree(folder);
    platform::FileReplacer out(path, 0644);
    (void)out.Write(png.constData(), static_cast<std::size_t>(png.size())); // a failure comes back from Commit
    auto written = out.Commit();
    if (!written) qCWarning(lcApp) << "cannot write the icon:" << written.error().what.c_str();
    // On false, WriteShortcut leaves the entry's icon unset rather than naming a file that is not
    // there.
    return written.has_value();
}
} // namespace

std::string StartMenuFolder() {
    return platform::ShellFolders::Programs() + "/6182登录器";
}

std::string ShortcutIconPath() {
    return platform::ShellFolders::LocalAppData() + "/icons/hicolor/128x128/apps/6182orvane.png";
}

bool CreateDesktopShortcut(const std::string& target) {
    if (target.empty() || !FileExists(target)) return false;
    std::string desktop = platform::ShellFolders::Desktop();
    if (desktop.empty()) return false;
    // A moved desktop folder: the shortcut in the profile's usual one (the
    // documents folder's parent + the desktop's own folder name) goes. When the
    // desktop has not moved, that is the very file written again below.
    std::string documents = platform::ShellFolders::Personal();
    std::string profile, desktopName;
    // Removal failures are ignored; most often there is simply no such file.
    if (SplitPath(documents, &profile, nullptr) && SplitPath(desktop, nullptr, &desktopName))
        std::remove((profile + "/" + desktopName + "/" + kAppTitle + kExt).c_str());
    CreateDirectoryTree(desktop);
    // The desktop entry always starts the target with the single argument "/Orvn".
    return WriteShortcut(target, kAppTitle, desktop + "/" + kAppTitle + kExt, "/Orvn");
}

bool CreateStartMenuShortcut(const std::string& name, const std::string& args, const std::string& target) {
    if (name.empty() || target.empty() || !FileExists(target)) return false;
    // An empty applications folder would make StartMenuFolder a path at the file-system root, so
    // nothing is written.
    if (platform::ShellFolders::Programs().empty()) return false;
    std::string folder = StartMenuFolder();
    CreateDirectoryTree(folder);
    return WriteShortcut(target, "", folder + "/" + name + kExt, args);
}

bool WriteShortcut(const std::string& target, const std::string& description, const std::string& shortcutPath,
                   const std::string& args) {
    std::string fileName, folder;
    // The split results are not checked. A path that cannot be split leaves fileName or folder
    // empty, so the entry's name or working folder is empty.
    SplitPath(shortcutPath, nullptr, &fileName);
    SplitPath(target, &folder, nullptr);
    platform::DesktopEntry entry;
    entry.name =
        fileName.size() > 8 && fileName.ends_with(kExt) ? fileName.substr(0, fileName.size() - 8) : fileName;
    entry.exec.push_back(target);
    // Each argument becomes its own Exec word after the target, so an empty args string adds
    // nothing.
    for (auto& a : platform::SplitCommandLine(args))
        entry.exec.push_back(a);
    std::string icon = ShortcutIconPath();
    if (WriteIconFile(icon)) entry.icon = icon;
    entry.workingFolder = folder;
    // A comment that repeats the name says nothing (and desktop-file-validate warns).
    if (description != entry.name) entry.comment = description;
    entry.categories = "Game;";
    if (auto written = entry.Write(shortcutPath); !written)
        qCWarning(lcApp) << "cannot write the shortcut:" << written.error().what.c_str();
    // Callers get true once the target checks have passed; a failed write shows only in the log.
    return true; // as a shell link's Save, the outcome is not examined
}

namespace {
// Each line ends in "\n" and Hidden=true has a line before it, so this text matches the
// "\nHidden=true\n" test in ShowPackageMenuEntry.
constexpr const char* kHiddenEntry = "[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Name=6182Orvane\n"
                                     "Exec=quillet3\n"
                                     "Hidden=true\n";
} // namespace

bool HidePackageMenuEntry() {
    auto written = platform::WriteFileInFolder(platform::ShellFolders::Programs(), kPackageEntryId, kHiddenEntry);
    if (!written) qCWarning(lcApp) << "cannot hide the package's menu entry:" << written.error().what.c_str();
    return written.has_value();
}

void ShowPackageMenuEntry() {
    const std::string path = platform::ShellFolders::Programs() + "/" + kPackageEntryId;
    QFile entry(QString::fromStdString(path));
    if (!entry.open(QIODevice::ReadOnly)) return;
    // The newline on both sides is required: a Hidden=true that is the first line, or the last
    // line with no newline after it, does not count as ours.
    const bool ours = entry.readAll().contains("\nHidden=true\n");
    entry.close();
    if (ours) std::remove(path.c_str());
}
