/*
 * Sets up the web engine of a process that shows pages: it registers the app scheme, builds the
 * one profile of the process, and keeps the slot files. ProcessProfile claims the first slot
 * folder whose lock it can hold. It keeps that lock in g_slotLock for the life of the process and
 * the folder in g_slotFolder, which NoteProfileEndpoint and ForgetProfileEndpoint then use.
 * Without a slot those two do nothing and the profile is off the record. ClearProfileData builds
 * the profile through ProcessProfile when no earlier call has.
 */
#include "web/WebProfile.h"
#include "web/Log.h"

#include "core/ProfileSlots.h"
#include "core/Statistics.h"
#include "platform/FolderFile.h"
#include "platform/FolderTree.h"
#include "platform/SettingsStore.h"
#include "platform/SlotLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineCookieStore>
#include <algorithm>
#include <fstream>
#include <limits>
#include <memory>

namespace {

// "app:" addresses are commands, never pages: a request that reaches the engine
// anyway is refused.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

std::unique_ptr<platform::SlotLock> g_slotLock;
std::string g_slotFolder; // the claimed slot's folder, "" without one

} // namespace

void RegisterAppScheme() {
    QWebEngineUrlScheme scheme("app");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Path syntax: app addresses have no host part for the engine to parse.
    scheme.setFlags(QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QWebEngineProfile* ProcessProfile() {
    // A function-local static, so the lambda runs once, on the first call, and every later call
    // returns the same profile.
    static QWebEngineProfile* profile = [] {
        const QString base = QString::fromStdString(ProfileSlotsFolder());
        QDir().mkpath(base);
        QString folder;
        // Slots are tried from 0 upward and the loop stops at the first whose lock is held; with
        // slots 0 and 1 held elsewhere, this process takes slot 2 if it exists.
        for (int i = 0; i < kProfileSlotCount && folder.isEmpty(); ++i) {
            const std::string slot = ProfileSlotFolder(i);
            // A slot, or its storage or cache, that is a link would have the
            // engine keep (and the menus clear) files elsewhere: never taken.
            if (platform::IsSymbolicLink(slot) || platform::IsSymbolicLink(slot + "/" + kSlotStorageName) ||
                platform::IsSymbolicLink(slot + "/" + kSlotCacheName)) {
                qCWarning(lcWeb) << "profile slot" << i << "is or holds a link; passed over";
                continue;
            }
            QDir().mkpath(QString::fromStdString(slot));
            auto lock = std::make_unique<platform::SlotLock>(slot + "/" + kSlotLockName);
            // When the lock is not held, the slot is skipped and the lock object is destroyed at
            // the end of this pass.
            if (!lock->Held()) continue;
            // Moving the lock into the global keeps it held after this lambda returns, for the
            // rest of the process.
            g_slotLock = std::move(lock);
            g_slotFolder = slot;
            // The game window of an earlier holder is gone; this process names its own.
            platform::DeleteFileEntry(slot + "/" + kSlotEndpointName);
            folder = QString::fromStdString(slot);
        }
        QWebEngineProfile* p = nullptr;
        if (folder.isEmpty()) {
            // Every slot is taken (or the folder cannot be written): an off-the-record
            // profile still shows the pages, without keeping cookies.
            qCWarning(lcWeb) << "no free profile slot under" << base;
            // A profile made without a storage name is off the record in Qt WebEngine, keeping
            // nothing on disk.
            p = new QWebEngineProfile(qApp);
        } else {
            // The storage name is the same in every slot; the paths set next keep the slots apart.
            p = new QWebEngineProfile(QStringLiteral("slot"), qApp);
            p->setPersistentStoragePath(folder + QLatin1Char('/') + QLatin1String(kSlotStorageName));
            p->setCachePath(folder + QLatin1Char('/') + QLatin1String(kSlotCacheName));
            p->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
            p->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        }
        // Applies to either kind of profile; without the settings key or the value, the engine's
        // default cache size stays.
        if (auto key = platform::SettingsStore::Open(kCacheKey, false))
            if (auto limit = key->GetDword("CacheLimit"))
                p->setHttpCacheMaximumSize(CacheBytesFromLimit(*limit));
        // The handler's parent is the profile, so it is deleted with it.
        p->installUrlSchemeHandler("app", new AppSchemeHandler(p));
        qCDebug(lcWeb) << "profile" << (folder.isEmpty() ? QStringLiteral("off the record") : folder);
        return p;
    }();
    return profile;
}

void NoteProfileEndpoint(std::uint64_t window) {
    if (g_slotFolder.empty()) return;
    // The window id is written as decimal text, the form ForgetProfileEndpoint compares against.
    if (auto noted = platform::WriteFileInFolder(g_slotFolder, kSlotEndpointName, std::to_string(window)); !noted)
        qCWarning(lcWeb) << "cannot note the game window:" << noted.error().what.c_str();
}

void ForgetProfileEndpoint(std::uint64_t window) {
    if (g_slotFolder.empty()) return;
    std::string noted;
    // A missing file leaves `noted` empty, which never equals a number's text, so nothing is
    // deleted.
    std::getline(std::ifstream(g_slotFolder + "/" + kSlotEndpointName), noted);
    if (noted == std::to_string(window)) platform::DeleteFileEntry(g_slotFolder + "/" + kSlotEndpointName);
}

void ClearProfileData(bool cookies) {
    QWebEngineProfile* profile = ProcessProfile();
    qCDebug(lcWeb) << "profile clears its" << (cookies ? "cookies" : "HTTP cache");
    if (cookies)
        profile->cookieStore()->deleteAllCookies();
    else
        profile->clearHttpCache();
}

int CacheBytesFromLimit(std::uint32_t kilobytes) {
    // Widened before multiplying: 4194304 kilobytes times 1024 is 4294967296, past any 32-bit
    // value.
    const std::uint64_t bytes = std::uint64_t{kilobytes} * 1024;
    // Example: 3000000 KB is 3072000000 bytes, above 2147483647, so the result is 2147483647;
    // 51200 KB gives 52428800.
    return static_cast<int>(std::min<std::uint64_t>(bytes, std::numeric_limits<int>::max()));
}
