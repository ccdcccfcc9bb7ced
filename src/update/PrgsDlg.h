#pragma once
#include "skin/DlgEx.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class CImgProgress;

// The update progress dialog: a small skinned, topmost window titled
// "版本更新中..." whose progress bar follows the download of m_url into m_path.
// A download thread fetches the file; a waiting thread waits for it and ends the
// dialog with IDOK after a complete download, IDCANCEL otherwise. Enter does
// nothing; Esc and the close button stop the download (the transfer ends from
// its own progress callback) and wait for both threads before the dialog ends.
class CPrgsDlg : public CDlgEx {
    Q_OBJECT
public:
    explicit CPrgsDlg(QWidget* parent = nullptr);
    ~CPrgsDlg() override;

    // Shows the dialog and runs the download: IDOK or IDCANCEL.
    int DoModal();
    bool OnInitDialog() override;
    // Every ending goes through here: the threads are stopped and joined first,
    // and only a complete download ends with IDOK.
    void done(int result) override;

    CImgProgress* m_progress = nullptr;
    std::string m_url;  // the address to download
    std::string m_path; // the destination file
    std::thread m_hDownloadThread;
    std::thread m_hWaitThread;
    std::atomic<bool> m_succeeded{false}; // the whole file has arrived

    // The shortest time between two position updates the download thread posts
    // to the dialog (the last position is always posted).
    static constexpr std::chrono::milliseconds kProgressInterval{8};

protected:
    void OnOK() override;
    void OnCancel() override;

private:
    void DownloadThread();
    void WaitThread();
    void PostProgress(int percent, bool last);
    void StopThreads();

    std::atomic<bool> m_bCancel{false};
    bool m_bEnded = false;
    // Owned by the download thread.
    int m_nPostedPos = -1;
    std::chrono::steady_clock::time_point m_lastPost;
};
