#pragma once
// The portal's game-login page and the launcher's end of its commands: the page
// navigates to "app:" addresses (loadgame, exitgame, minimize, openurls), which
// never load and are carried out here. A separate frameless window over its
// owner, the login background; magenta pixels of the page are cut out of it, so
// they show what lies below and let clicks through.
#include "skin/DlgResult.h"
#include "web/DHtmDlgEx.h"
#include "webrules/OpenUrlsThrottle.h"

#include <QImage>
#include <QPointer>
#include <cstdint>
#include <string_view>

class CMessageBox;
class QTimer;

class CLoginDlg : public CDHtmDlgEx {
    Q_OBJECT
public:
    // `owner` is the dialog that the commands end (the login background);
    // `mainWindow` the main window that takes the login, holding `mainWindowTabs` tabs.
    CLoginDlg(const QString& url, QWidget* owner, std::uintptr_t mainWindow, int mainWindowTabs);
    ~CLoginDlg() override;

    // Sets the window up and opens m_strUrl; the window shows itself after the
    // page's first completed load.
    void Create();

    bool OnPageNavigate(const QString& address, bool isMainFrame) override;

    // The colour key of the page's picture.
    static constexpr QRgb kColourKey = 0xFFFF00FFu;

    QString m_strUrl;

protected:
    void OnNavigateComplete(bool ok) override;
    HtmEventMap EventMap() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunCommand(const std::u16string& address);
    void LoadGame(std::u16string_view address);
    void Minimize();
    void OpenUrls(std::u16string_view address);
    void EndOwner(DlgResult result);
    void ShowLoadFailure();
    bool IsOwnWidget(QObject* object) const;
    // Cuts the magenta pixels of the page's current picture out of the window;
    // nothing is done while the picture is unchanged. True when it had changed.
    bool RenewColourKeyMask();
    // Reads the picture again soon: fastGrabs times in quick succession after a
    // load, or once after a repaint (later the longer repaints changed nothing).
    void WatchPicture(int fastGrabs);

    std::uintptr_t m_hMainWnd = 0;
    int m_nMainWndTabs = 0;
    bool m_bShown = false;
    bool m_bEnded = false; // the owner has been ended; later commands do nothing
    bool m_bBusy = false;  // a command is being carried out (it may wait for the main window or the user)
    QTimer* m_maskTimer = nullptr;
    int m_nFastGrabs = 0;
    int m_nQuietGrabs = 0; // repaint grabs in a row that found the picture unchanged
    bool m_bGrabbing = false;
    bool m_bRaisePending = false;
    int m_nLoadFailures = 0;            // loads of the login page that failed in a row
    QPointer<CMessageBox> m_failureBox; // says so after a few of them
    bool m_bPageEnded = false;          // the page's render process ended and no page has loaded since
    QImage m_lastPicture;
    OpenUrlsThrottle m_openThrottle;
};
