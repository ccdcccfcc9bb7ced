#include "update/PrgsDlg.h"

#include "core/Download.h"
#include "skin/ImgProgress.h"
#include "skin/SkinImage.h"
#include "update/Log.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// The dialog's template (281 × 71 dialog units of an 8-point dialog font) and
// its progress bar (at 11, 36), in pixels.
constexpr QSize kDialogSize(422, 115);
constexpr QRect kProgressRect(17, 59, 387, 20);
} // namespace

CPrgsDlg::CPrgsDlg(QWidget* parent) : CDlgEx(parent) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(kDialogSize);
    m_progress = new CImgProgress(this);
    m_progress->setGeometry(kProgressRect);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, [this] {
        if (!m_bEnded) done(m_succeeded ? IDOK : IDCANCEL);
    });
}

CPrgsDlg::~CPrgsDlg() {
    StopDownload();
}

int CPrgsDlg::DoModal() {
    return exec();
}

bool CPrgsDlg::OnInitDialog() {
    // The transfer first: the skin and the title's fonts load while it runs.
    m_succeeded = false;
    m_bCancel = false;
    m_download = QtConcurrent::run([this] { Download(); });
    m_watcher.setFuture(m_download);
    CDlgEx::OnInitDialog();
    SetTitle(QStringLiteral("版本更新中..."));
    SetSkin(SmallDialogFrame(LoadSkinImage(131), LoadSkinImage(132)));
    // Centred on the whole screen.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) move(screen->geometry().center() - rect().center());
    m_progress->SetImages(LoadSkinImage(152), LoadSkinImage(153));
    m_progress->show();
    return true;
}

void CPrgsDlg::Download() {
    // Cancelled before the work began (waiting for it may run it on the spot).
    if (m_bCancel) return;
    m_nPostedPos = -1;
    auto saved = DownloadToFile(
        m_url, m_path, DownloadUse::Program,
        [this](std::uint64_t received, std::uint64_t total) {
            PostProgress(DownloadPercent(received, total), received >= total);
        },
        &m_bCancel, m_allowDomains, {}, BodyDigest::Md5);
    if (saved) {
        m_md5 = saved->md5;
        qCDebug(lcUpdate) << "download of" << m_url.c_str() << "complete";
    } else {
        qCWarning(lcUpdate) << saved.error().what.c_str();
    }
    m_succeeded = saved.has_value();
}

void CPrgsDlg::PostProgress(int percent, bool last) {
    if (percent == m_nPostedPos) return;
    const auto now = std::chrono::steady_clock::now();
    if (!last && m_nPostedPos >= 0 && now - m_lastPost < kProgressInterval) return;
    m_nPostedPos = percent;
    m_lastPost = now;
    QMetaObject::invokeMethod(
        this,
        [this, percent] {
            if (!m_bEnded) m_progress->setValue(percent);
        },
        Qt::QueuedConnection);
}

void CPrgsDlg::StopDownload() {
    m_bCancel = true;
    // A dialog whose download never started has nothing to wait for.
    m_download.waitForFinished();
}

void CPrgsDlg::done(int result) {
    if (m_bEnded) return;
    m_bEnded = true;
    StopDownload();
    CDlgEx::done(result == IDOK && m_succeeded ? IDOK : IDCANCEL);
}

void CPrgsDlg::OnOK() {}

void CPrgsDlg::OnCancel() {
    done(IDCANCEL);
}
