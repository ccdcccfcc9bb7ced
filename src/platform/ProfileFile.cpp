#include "platform/ProfileFile.h"

#include "platform/FileLock.h"
#include "platform/TextUtil.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

enum class ReadResult { Read, Missing, Failed };

// Opens only regular files, without blocking: a FIFO or a device at the path
// would otherwise stop the caller (who may hold the folder lock) for good.
ReadResult ReadLines(const std::string& path, std::vector<std::string>& lines) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        int flags = ::fcntl(fd, F_GETFL);
        ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    }
    std::string text;
    char buf[8192];
    while (ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok) return ReadResult::Failed;
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return ReadResult::Read;
}

// "[name]" lines open a section; returns the section name for such a line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    auto t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    auto close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

std::optional<std::pair<std::string_view, std::string_view>> KeyValueOf(std::string_view line) {
    auto t = Trim(line);
    if (t.empty() || t.front() == ';') return std::nullopt;
    auto eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::make_pair(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
}

struct Location {
    bool sectionFound = false;
    std::size_t sectionEnd = 0; // index after the section's last key line
    std::optional<std::size_t> keyLine;
};

Location Locate(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
    Location loc;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto s = SectionOf(lines[i])) {
            if (inSection) break; // the first matching section is the one used
            inSection = EqualsNoCase(*s, section);
            if (inSection) {
                loc.sectionFound = true;
                loc.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection) continue;
        if (auto kv = KeyValueOf(lines[i])) {
            loc.sectionEnd = i + 1;
            if (!loc.keyLine && EqualsNoCase(kv->first, key)) loc.keyLine = i;
        }
    }
    return loc;
}

std::string Unquote(std::string_view v) {
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Temporary files of a write are named "<file>.tmp.<pid>.<random>" beside the
// file (older writers used "<file>.tmp.<pid>"). Returns the writer's pid when
// name is one of them for the file named base.
std::optional<long> TempWriterOf(std::string_view name, std::string_view base) {
    std::string prefix = std::string(base) + ".tmp.";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view rest = name.substr(prefix.size());
    auto dot = rest.find('.');
    std::string_view pid = rest.substr(0, dot);
    if (pid.empty() || pid.size() > 9) return std::nullopt;
    for (char c : pid)
        if (c < '0' || c > '9') return std::nullopt;
    if (dot != std::string_view::npos) {
        std::string_view tag = rest.substr(dot + 1);
        if (tag.empty()) return std::nullopt;
        for (char c : tag)
            if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return std::stol(std::string(pid));
}

// Removes what writers killed in the middle of a write left behind. Called with
// the folder lock held, so no live writer of this folder has a temporary file in
// progress; a file is still kept while its writer lives, unless it is old (a
// writer in another pid namespace, or a reused pid).
void RemoveDeadWritersFiles(const std::string& folder, const std::string& base) {
    constexpr std::time_t kOld = 3600;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(dir)) {
        auto pid = TempWriterOf(e->d_name, base);
        if (!pid) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        bool writerGone = ::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH;
        bool old = now - st.st_mtime > kOld;
        if (writerGone || old) ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

std::string RandomTag() {
    static const char* chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[10];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device rd;
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rd());
    }
    std::string tag;
    for (unsigned char b : bytes)
        tag += chars[b % 62];
    return tag;
}

// Writes the lines to a temporary file beside the target and renames it over the
// target. The temporary file is created exclusively and never through a link, so
// nothing placed in the folder beforehand can redirect the write. Called with the
// folder lock held.
bool ReplaceFile(const std::string& path, const std::vector<std::string>& lines) {
    auto slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    RemoveDeadWritersFiles(folder, base);

    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = path + ".tmp." + std::to_string(::getpid()) + "." + RandomTag();
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    std::string text;
    for (const auto& l : lines) {
        text += l;
        text += "\r\n";
    }
    const char* p = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (ok) ok = ::fdatasync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

} // namespace

std::optional<std::string> ProfileFile::Find(std::string_view section, std::string_view key) const {
    std::vector<std::string> lines;
    if (ReadLines(m_path, lines) != ReadResult::Read) return std::nullopt;
    auto loc = Locate(lines, section, key);
    if (!loc.keyLine) return std::nullopt;
    return Unquote(KeyValueOf(lines[*loc.keyLine])->second);
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key, std::string_view def,
                                   std::size_t bufferChars) const {
    auto v = Find(section, key);
    std::string value = v ? *v : std::string(Trim(def));
    if (bufferChars == 0) return {};
    return TruncateCodePoints(value, bufferChars - 1);
}

int ProfileFile::GetInt(std::string_view section, std::string_view key, int def) const {
    auto v = Find(section, key);
    if (!v) return def;
    return static_cast<int>(WcstolBase10(*v));
}

bool ProfileFile::Update(
    std::string_view section, std::string_view key,
    const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change) {
    FileLock lock(m_path);
    if (!lock.Held()) return false;
    std::vector<std::string> lines;
    // A missing file is an empty one; a file that cannot be read is left as it is.
    if (ReadLines(m_path, lines) == ReadResult::Failed) return false;
    auto loc = Locate(lines, section, key);
    std::optional<std::string> current;
    if (loc.keyLine) current = Unquote(KeyValueOf(lines[*loc.keyLine])->second);
    auto next = change(current);
    if (!next) return true;
    std::string line = std::string(key) + "=" + *next;
    if (loc.keyLine) {
        lines[*loc.keyLine] = line;
    } else if (loc.sectionFound) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(loc.sectionEnd), line);
    } else {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(line);
    }
    return ReplaceFile(m_path, lines);
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string v(value);
    return Update(section, key, [&](const std::optional<std::string>&) { return v; });
}

bool ProfileFile::DeleteKey(std::string_view section, std::string_view key) {
    FileLock lock(m_path);
    if (!lock.Held()) return false;
    std::vector<std::string> lines;
    switch (ReadLines(m_path, lines)) {
    case ReadResult::Missing:
        return true;
    case ReadResult::Failed:
        return false;
    case ReadResult::Read:
        break;
    }
    auto loc = Locate(lines, section, key);
    if (!loc.keyLine) return true;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*loc.keyLine));
    return ReplaceFile(m_path, lines);
}

} // namespace platform
