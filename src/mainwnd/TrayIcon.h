#pragma once
// The launcher's icon in the system tray, from the first game tab on: a click
// shows or hides the launcher; the right button brings the tray menu.
#include <QObject>

class QIcon;
class QSystemTrayIcon;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);

    // Puts the icon in the tray (once; later calls do nothing).
    void Show(const QIcon& icon);
    void Hide();
    bool IsShown() const { return m_tray != nullptr; }

signals:
    // A left click: the launcher comes or goes.
    void toggleRequested();
    // A right click: the tray menu.
    void menuRequested();

private:
    QSystemTrayIcon* m_tray = nullptr;
};
