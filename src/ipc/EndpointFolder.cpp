#include "ipc/Link.h"
#include "ipc/LinkPrivate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <vector>

namespace ipc {
namespace {

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The user id that owns the files this process creates.
std::optional<uint> CurrentUserId() {
    static const std::optional<uint> uid = []() -> std::optional<uint> {
        QTemporaryFile probe;
        if (probe.open()) return QFileInfo(probe.fileName()).ownerId();
        QFileInfo self(QStringLiteral("/proc/self"));
        if (self.exists()) return self.ownerId();
        return std::nullopt;
    }();
    return uid;
}

// Window ids are numbered by each X server alike, so launchers of one user on two
// displays keep their endpoints apart: the display ("-:0", without its screen
// number) is part of the folder's name. Without a display the name has none.
QString DisplaySuffix() {
    QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) return {};
    if (const qsizetype dot = display.indexOf(QLatin1Char('.'), colon); dot >= 0) display.truncate(dot);
    display.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QLatin1Char('-') + display;
}

// Socket paths must fit the 108 bytes of a socket address, with a window id of up
// to 20 digits at the end.
constexpr qsizetype kMaxFolderPath = 108 - 1 - 20;

// Where the endpoints live, in order of preference: the runtime folder (private to
// the user by definition), else one in /tmp, which another user may have created
// first; then, when that one is not the user's own, a folder in the user's cache
// folder, which nobody else can own.
std::vector<QString> CandidateFolders() {
    const QString name = QStringLiteral("6182Orvane") + DisplaySuffix();
    std::vector<QString> folders;
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        folders.push_back(QDir::cleanPath(runtime) + QLatin1Char('/') + name + QLatin1Char('/'));
    } else {
        auto uid = CurrentUserId();
        folders.push_back(
            QStringLiteral("/tmp/%1-%2/").arg(name, uid ? QString::number(*uid) : QStringLiteral("unknown")));
    }
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!home.isEmpty() && QDir::isAbsolutePath(home)) cache = home + QStringLiteral("/.cache");
    }
    if (!cache.isEmpty())
        folders.push_back(QDir::cleanPath(cache) + QLatin1Char('/') + name + QLatin1Char('/'));
    return folders;
}

// The folder, created when missing (its parents too, for the cache folder), once it
// is known to be a real folder of this user that nobody else may enter.
bool MakePrivate(const QString& folder, bool makeParents) {
    if (folder.toLocal8Bit().size() > kMaxFolderPath) {
        qCWarning(lcIpc) << "endpoint folder" << folder << "is too long for a socket address";
        return false;
    }
    QString path = folder;
    path.chop(1); // QFileInfo looks at a link itself only without the trailing "/"
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        if (makeParents) QDir().mkpath(QFileInfo(path).path());
        QDir().mkdir(path, kOwnerOnly);
    }
    QFileInfo info(path);
    auto uid = CurrentUserId();
    if (!info.isDir() || info.isSymLink() || !uid || info.ownerId() != *uid) {
        qCWarning(lcIpc) << "endpoint folder" << path << "is not a folder of this user";
        return false;
    }
    if ((info.permissions() & kOthers) && !QFile::setPermissions(path, kOwnerOnly)) {
        qCWarning(lcIpc) << "endpoint folder" << path << "cannot be made private";
        return false;
    }
    return true;
}

} // namespace

std::string EndpointFolder() {
    return PrivateEndpointFolder().value_or(std::string());
}

std::optional<std::string> PrivateEndpointFolder() {
    const std::vector<QString> folders = CandidateFolders();
    for (std::size_t i = 0; i < folders.size(); ++i)
        if (MakePrivate(folders[i], i > 0)) return folders[i].toStdString();
    qCWarning(lcIpc) << "no private endpoint folder; the link is off";
    return std::nullopt;
}

std::optional<std::string> SocketPath(WindowId w) {
    if (w == 0) return std::nullopt;
    auto folder = PrivateEndpointFolder();
    if (!folder) return std::nullopt;
    return *folder + std::to_string(w);
}

std::vector<WindowId> EndpointsInFolder() {
    std::vector<WindowId> ids;
    auto folder = PrivateEndpointFolder();
    if (!folder) return ids;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(*folder, ec)) {
        std::string name = entry.path().filename().string();
        WindowId id = 0;
        auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), id);
        if (err != std::errc() || end != name.data() + name.size() || id == 0 || name[0] == '0') continue;
        if (entry.is_socket(ec)) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace ipc
