/*
 * Uninstalls the launcher for the user in a fixed order. It deletes the settings key, removes the
 * shortcuts, schedules the program file's deletion, counts and reports the uninstallation, and
 * finally shows a message box. RemoveShortcuts deletes two desktop entries and two menu entries by
 * name, the menu folder once nothing is left in it, and the icon file. It then undoes the hiding
 * of the package's menu entry.
 */
#include "app/Uninstall.h"

#include "app/Log.h"
#include "app/PathTools.h"
#include "app/SelfDelete.h"
#include "app/Shortcuts.h"
#include "core/Reports.h"
#include "core/Statistics.h"
#include "platform/SettingsStore.h"
#include "platform/ShellFolders.h"
#include "skin/MessageBox.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int RemoveShortcuts() {
    const std::string desktop = platform::ShellFolders::Desktop();
    for (const char* name : {"6182网页游戏", "6182Orvane"})
        std::remove((desktop + "/" + name + ".desktop").c_str());
    const std::string folder = StartMenuFolder();
    for (const char* name : {"6182Orvane", "卸载 6182Orvane"})
        std::remove((folder + "/" + name + ".desktop").c_str());
    std::error_code ec;
    // The error_code overload does not throw, and the folder goes only when CountFiles finds
    // nothing in it, so other files in it keep it.
    if (CountFiles(folder) == 0) std::filesystem::remove(folder, ec);
    std::remove(ShortcutIconPath().c_str());
    ShowPackageMenuEntry();
    // The result is always 1, whatever was removed.
    return 1;
}

void UninstallProgram(Statistics& statistics, const std::shared_ptr<ReportSender>& reports) {
    // A key that cannot be deleted is only logged; the uninstallation carries on.
    if (auto deleted = platform::SettingsStore::DeleteKey(kLauncherKey); !deleted)
        qCWarning(lcApp) << deleted.error().what.c_str();
    RemoveShortcuts();
    ScheduleSelfDelete();
    // The updated count goes into the report as an unsigned number.
    const int count = statistics.UpdateStatistic(StatisticSelector::Uninstall);
    SendReport(UninstallReport(static_cast<unsigned>(count)), reports);
    AppMessageBox(nullptr, MsgBoxType::Ok,
                  QStringLiteral("6182Orvane已成功移除，部分文件将在程序退出\r\n或计算机重启后自行删除"));
}
