#include "ipc/Link.h"
#include "ipc/LinkPrivate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <filesystem>

Q_LOGGING_CATEGORY(lcIpc, "orvane.ipc", QtWarningMsg)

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

QString FolderPath() {
    const QString name = QStringLiteral("6182Orvane") + DisplaySuffix();
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime) + QLatin1Char('/') + name + QLatin1Char('/');
    auto uid = CurrentUserId();
    return QStringLiteral("/tmp/%1-%2/").arg(name, uid ? QString::number(*uid) : QStringLiteral("unknown"));
}

} // namespace

std::string EndpointFolder() {
    QString folder = FolderPath();
    if (!QFileInfo::exists(folder)) QDir().mkdir(folder, kOwnerOnly);
    return folder.toStdString();
}

std::optional<std::string> PrivateEndpointFolder() {
    std::string folder = EndpointFolder();
    QString path = QString::fromStdString(folder);
    path.chop(1); // QFileInfo looks at a link itself only without the trailing "/"
    QFileInfo info(path);
    auto uid = CurrentUserId();
    if (!info.isDir() || info.isSymLink() || !uid || info.ownerId() != *uid) {
        qCWarning(lcIpc) << "endpoint folder" << path << "is not a folder of this user; the link is off";
        return std::nullopt;
    }
    if ((info.permissions() & kOthers) && !QFile::setPermissions(path, kOwnerOnly)) {
        qCWarning(lcIpc) << "endpoint folder" << path << "cannot be made private; the link is off";
        return std::nullopt;
    }
    return folder;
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
