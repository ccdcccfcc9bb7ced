#pragma once
// The view of the game window: the game page on this process's profile. Silent:
// no error pages, script errors only in the log, no context menu.
#include <QString>
#include <QWebEngineView>

#include <cstdint>

class CGmWndView : public QWebEngineView {
    Q_OBJECT
public:
    // The game-hall page keeps the engine's scroll bars; a game page has none. The
    // page's message boxes belong to the main window mainWindow (0 for none).
    CGmWndView(bool hall, std::uintptr_t mainWindow, QWidget* parent);
    ~CGmWndView() override;

    // Opens g_strStartUrl.
    void OnInitialUpdate();
    void Refresh();
    void SetMuted(bool muted);
    // From now on the page's message boxes are answered at once, and one that is
    // open is closed: nothing the page asks holds up the end of the process.
    void DismissPageDialogs();

    QString m_gameTitle; // the page's title
    QString m_gameUrl;   // the address of the last completed navigation

signals:
    // A navigation of the page completed (successfully or not).
    void navigateComplete();
};
