#pragma once
#include "core/PortalConfig.h"
#include "skin/DlgEx.h"

#include <QFuture>
#include <QFutureWatcher>

#include <array>
#include <atomic>
#include <chrono>
#include <string>

class CImgProgress;

// The update progress dialog: a small skinned, topmost window titled
// "版本更新中..." whose progress bar follows the download of m_url into m_path.
// The download runs on a worker thread (QtConcurrent::run); when it finishes, a
// watcher ends the dialog with IDOK after a complete download, IDCANCEL
// otherwise. Enter does nothing; Esc and the close button stop the download (the
// transfer ends from its own progress callback) and wait for the work before the
// dialog ends.
class CPrgsDlg : public CDlgEx {
    Q_OBJECT
public:
    explicit CPrgsDlg(QWidget* parent = nullptr);
    ~CPrgsDlg() override;

    // Shows the dialog and runs the download: IDOK or IDCANCEL.
    int DoModal();
    bool OnInitDialog() override;
    // Every ending goes through here: the download is stopped and waited for
    // first, and only a complete download ends with IDOK.
    void done(int result) override;

    CImgProgress* m_progress = nullptr;
    std::string m_url;  // the address to download
    std::string m_path; // the destination file
    // The domains that the address must lie in.
    std::array<std::string, 3> m_allowDomains = Portal().allowDomains;
    QFuture<void> m_download;             // the download's work, once started
    std::atomic<bool> m_succeeded{false}; // the whole file has arrived
    std::string m_md5; // its digest, computed as it arrived (after IDOK)

    // The shortest time between two position updates the download posts
    // to the dialog (the last position is always posted).
    static constexpr std::chrono::milliseconds kProgressInterval{8};

protected:
    void OnOK() override;
    void OnCancel() override;

private:
    void Download();
    void PostProgress(int percent, bool last);
    void StopDownload();

    QFutureWatcher<void> m_watcher;
    std::atomic<bool> m_bCancel{false};
    bool m_bEnded = false;
    // Owned by the download's worker thread.
    int m_nPostedPos = -1;
    std::chrono::steady_clock::time_point m_lastPost;
};
