#include "mainwnd/SystemMenu.h"

#include "core/Constants.h"
#include "ipc/Link.h"
#include "ipc/Messages.h"
#include "mainwnd/BrowserCache.h"
#include "mainwnd/Log.h"
#include "mainwnd/MenuItems.h"
#include "mainwnd/SettingDlg.h"
#include "platform/StartProcess.h"
#include "skin/MessageBox.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMetaObject>
#include <QThreadPool>

namespace {

// Builds the menu of `kind` for the boss key in force; each action carries its command.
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

void LaunchUpdater() {
    // Detached, at the lowest priority; the launcher quits whether or not it started.
    if (auto started = platform::StartProcess(std::vector<std::string>{platform::ProgramPath(), "/update"}); !started)
        qCWarning(lcMainWnd) << "the updater did not start:" << started.error().what.c_str();
}

// Clears the browser caches on a worker thread and returns at once.
void StartClearingCache() {
    // The files on a worker thread; the requests to the games in use go out from
    // the main thread, which owns the message link, in the order the worker makes them.
    QThreadPool::globalInstance()->start([] {
        ClearBrowserCache(
            DefaultBrowserCacheFolders(), [](ipc::WindowId wnd, ipc::ClearBrowserData::What what) {
                QMetaObject::invokeMethod(
                    qApp, [wnd, what] { ipc::PostMessage(wnd, ipc::ClearBrowserData{what}.ToMessage()); },
                    Qt::QueuedConnection);
            });
    });
}

} // namespace

SystemMenu::SystemMenu(QWidget* window, Actions actions) : m_window(window), m_actions(std::move(actions)) {}

void SystemMenu::ShowUnder(QWidget* button) {
    QMenu menu(m_window);
    FillMenu(menu, MenuKind::System, m_actions.bossKey());
    Run(CommandOf(menu.exec(button->mapToGlobal(QPoint(0, button->height() + 2)))));
}

void SystemMenu::ShowAtPointer() {
    // The main window is not activated first: a pop-up menu takes the pointer and
    // the keyboard itself, and closes on a click elsewhere.
    const QPoint cursor = QCursor::pos();
    QMenu menu(m_window);
    FillMenu(menu, MenuKind::Tray, m_actions.bossKey());
    const QSize size = menu.sizeHint();
    Run(CommandOf(menu.exec(cursor - QPoint(size.width(), size.height()))));
}

void SystemMenu::Run(int command) {
    qCDebug(lcMainWnd) << "menu command" << command;
    switch (command) {
    case kMenuRefresh:
        m_actions.refresh();
        break;
    case kMenuToggleVisible:
        m_actions.toggleVisible();
        break;
    case kMenuClearCache:
        StartClearingCache();
        AppMessageBox(nullptr, MsgBoxType::Ok, QStringLiteral("缓存清除完毕！"));
        break;
    case kMenuUpdate:
        if (m_actions.forcedUpdateCheck()) {
            LaunchUpdater();
            m_actions.quit();
        } else {
            AppMessageBox(nullptr, MsgBoxType::Ok, QStringLiteral("已经是最新版本，无需进行更新。"));
        }
        break;
    case kMenuSettings:
        ShowSettings(m_actions.keysWatched());
        break;
    case kMenuExit:
        m_actions.quit();
        break;
    default:
        break;
    }
}

void SystemMenu::ShowSettings(bool keysWatched) {
    if (m_settingDlg) {
        m_settingDlg->raise();
        m_settingDlg->activateWindow();
        return;
    }
    CSettingDlg dlg(m_window);
    dlg.SetKeysUnwatched(!keysWatched);
    m_settingDlg = &dlg;
    dlg.exec();
}

void SystemMenu::CloseSettings() {
    if (m_settingDlg && m_settingDlg->isVisible()) m_settingDlg->done(CDlgEx::IDCANCEL);
}
