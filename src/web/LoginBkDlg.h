#pragma once
// The login background of a game-tab process: a borderless window drawn from PNG
// 129 and shaped by its alpha channel (true translucency under a compositing
// manager, a window shape from the alpha channel without one), kept with the main
// window, dragged by a press anywhere on it. The login page lies exactly over it
// as a window of its own and follows every move.
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <cstdint>

class CLoginDlg;
class ProfileEndpoint;

class CLoginBkDlg : public QDialog {
    Q_OBJECT
public:
    // `owner`: the main window (native window id) that the background belongs to, 0
    // for none; `ownerTabs`: the tabs it holds.
    CLoginBkDlg(std::uint64_t owner, int ownerTabs);
    ~CLoginBkDlg() override;

    CLoginDlg* LoginPage() const { return m_loginDlg; }
    // Escape on the background gives up the login.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();
    void PlaceLoginPage();
    void RaiseLoginPage();
    void CheckOwner();

    QImage m_pBkImage;
    int m_nBkWidth = 0;
    int m_nBkHeight = 0;
    CLoginDlg* m_loginDlg = nullptr;
    ProfileEndpoint* m_profileEndpoint = nullptr; // made once the window exists
    std::uint64_t m_owner = 0;
    int m_ownerTabs = 0;
    bool m_bTranslucent = false;
    bool m_bOwnMove = false;
    QPoint m_grabOffset;
    QTimer m_ownerWatch;
};
