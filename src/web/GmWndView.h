#pragma once
// The view of the game window: the game page on this process's profile. Silent:
// no error pages, script errors only in the log, no context menu.
#include <QString>
#include <QWebEngineView>

class CGmWndView : public QWebEngineView {
    Q_OBJECT
public:
    // The game-hall page keeps the engine's scroll bars; a game page has none.
    CGmWndView(bool hall, QWidget* parent);
    ~CGmWndView() override;

    // Becomes g_pGameView and opens g_strStartUrl.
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

// The one game view of the process; null before OnInitialUpdate.
extern CGmWndView* g_pGameView;
