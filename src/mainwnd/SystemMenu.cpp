// The system menu under the caption's "系统" button and the tray menu, built anew
// each time they open, and what their items do.
#include "mainwnd/Quillet3Dlg.h"

#include "core/Constants.h"
#include "core/VirtualKeys.h"
#include "ipc/Link.h"
#include "ipc/Messages.h"
#include "mainwnd/BrowserCache.h"
#include "mainwnd/Log.h"
#include "mainwnd/MenuItems.h"
#include "platform/StartProcess.h"
#include "platform/X11Window.h"
#include "skin/BtnEx.h"
#include "skin/MessageBox.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMetaObject>
#include <QThreadPool>

namespace {

// Builds the menu of `kind` for the boss key in force (none when keys cannot be
// watched); each action carries its command.
void FillMenu(QMenu& menu, MenuKind kind, const HotKey& boss) {
    for (const MenuItem& item : MenuItems(kind, boss, kAppVersion)) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setData(item.command);
    }
}

int CommandOf(const QAction* chosen) {
    return chosen ? chosen->data().toInt() : kMenuNone;
}

} // namespace

void CQuillet3Dlg::ShowSystemMenu() {
    QMenu menu(this);
    FillMenu(menu, MenuKind::System, MenuBossKey());
    // Under the button: its left edge, two pixels below its bottom.
    const QPoint at = m_btnSystem->mapToGlobal(QPoint(0, m_btnSystem->height() + 2));
    RunMenuCommand(CommandOf(menu.exec(at)));
}

void CQuillet3Dlg::ShowTrayMenu() {
    // The main window is not activated first: a pop-up menu takes the pointer and
    // the keyboard itself, and closes on a click elsewhere.
    const QPoint cursor = QCursor::pos();
    QMenu menu(this);
    FillMenu(menu, MenuKind::Tray, MenuBossKey());
    // Its lower right corner at the pointer.
    const QSize size = menu.sizeHint();
    RunMenuCommand(CommandOf(menu.exec(cursor - QPoint(size.width(), size.height()))));
}

void CQuillet3Dlg::RunMenuCommand(int command) {
    qCDebug(lcMainWnd) << "menu command" << command;
    switch (command) {
    case kMenuRefresh:
        RefreshGame();
        break;
    case kMenuToggleVisible:
        ToggleVisible();
        break;
    case kMenuClearCache:
        StartClearingCache();
        AppMessageBox(nullptr, MsgBoxType::Ok, QStringLiteral("缓存清除完毕！"));
        break;
    case kMenuUpdate:
        if (m_forcedUpdateCheck && m_forcedUpdateCheck()) {
            LaunchUpdater();
            QuitAll();
        } else {
            AppMessageBox(nullptr, MsgBoxType::Ok, QStringLiteral("已经是最新版本，无需进行更新。"));
        }
        break;
    case kMenuSettings:
        ShowSettings();
        break;
    case kMenuExit:
        QuitAll();
        break;
    default:
        break;
    }
}

void CQuillet3Dlg::RefreshGame() {
    // F5 with the launcher's mark: the game reloads even where F5 is a hot key.
    if (m_tabs.Empty()) return;
    PostToShownGame(ipc::ForwardedKey{WM_KEYDOWN, VK_F5, 0, {}, true}.ToMessage());
}

void CQuillet3Dlg::LaunchUpdater() {
    // Detached, at the lowest priority; the launcher quits whether or not it started.
    if (!platform::StartProcess(std::vector<std::string>{platform::ProgramPath(), "/update"}))
        qCWarning(lcMainWnd) << "the updater did not start";
}

void CQuillet3Dlg::StartClearingCache() {
    // The files on a worker thread; the requests to the games in use go out from
    // this thread, which owns the message link, in the order the worker makes them.
    QThreadPool::globalInstance()->start([] {
        ClearBrowserCache(
            DefaultBrowserCacheFolders(), [](ipc::WindowId wnd, ipc::ClearBrowserData::What what) {
                QMetaObject::invokeMethod(
                    qApp, [wnd, what] { ipc::PostMessage(wnd, ipc::ClearBrowserData{what}.ToMessage()); },
                    Qt::QueuedConnection);
            });
    });
}
