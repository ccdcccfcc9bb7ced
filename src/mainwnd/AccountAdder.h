#pragma once
// Another account for the main window: the add-account chooser under the caption's
// "登录其他账号" link, and its answer, a new tab (within the three-tab limit,
// which one box at a time tells about) or a new launcher.
#include "mainwnd/LauncherStarter.h"

#include <QObject>

class CAddAccDlg;
class QWidget;
class TabSession;

class AccountAdder : public QObject {
    Q_OBJECT
public:
    AccountAdder(QWidget* window, TabSession& session);

    // Shows the chooser with its upper right corner below the link's lower right.
    void ShowChooser(QWidget* link);
    void HideChooser();
    // The chooser's answer, or UM_ADDACCOUNT's: true a new tab, false a new launcher.
    void OnAddAccount(bool newTab);

private:
    QWidget* m_window;
    TabSession& m_session;
    CAddAccDlg* m_chooser = nullptr;
    LauncherStarter m_launchers;
    bool m_bTabLimitBoxOpen = false; // "当前窗体只支持3个游戏页" is shown
};
