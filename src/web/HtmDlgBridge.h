#pragma once
// What the script of a CDHtmDlgEx's pages may ask of the dialog: moving it.
#include <QObject>
#include <QPoint>

class QWidget;

class HtmDlgBridge : public QObject {
    Q_OBJECT
public:
    explicit HtmDlgBridge(QWidget* dialog);

public slots:
    // A left press on the page background: the window manager moves the window
    // with the mouse; without one the moves that follow move it.
    void DragStart();
    void DragMove();
    void DragEnd();

private:
    QWidget* m_dialog;
    bool m_bOwnMove = false;
    QPoint m_grabOffset; // cursor minus window position at the press
};
