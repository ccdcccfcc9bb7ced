/*
 * Resolves the user's folders from the XDG environment variables and the user-dirs.dirs file, each
 * falling back to a fixed folder under the home folder.
 */
#include "platform/ShellFolders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace platform::ShellFolders {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Absolute values only, as the XDG rules ask; anything else falls back.
std::string EnvDir(const char* name, const std::string& fallback) {
    // An unset, empty or relative value gives the fallback.
    std::string v = Env(name);
    return (!v.empty() && v.front() == '/') ? v : fallback;
}

// One entry of user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Desktop".
std::string UserDir(const char* key, const std::string& fallback) {
    // The file is read from the config folder on every call; when it cannot be opened, no line is
    // read and the fallback is returned.
    std::ifstream in(AppData() + "/user-dirs.dirs");
    std::string line, prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        // A line counts only when the key and "=" begin at its first character.
        if (line.rfind(prefix, 0) != 0) continue;
        std::string v = line.substr(prefix.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // With HOME=/home/u, "$HOME/Desktop" becomes /home/u/Desktop; an entry that is still not
        // absolute is passed over, and later lines are tried.
        if (v.rfind("$HOME", 0) == 0) v = Home() + v.substr(5);
        if (!v.empty() && v.front() == '/') return v;
    }
    return fallback;
}

} // namespace

std::string Home() {
    std::string h = Env("HOME");
    if (!h.empty()) return h;
    // When HOME is empty, the password database is asked, and "/" is the last resort.
    if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
    return "/";
}

std::string LocalAppData() {
    return EnvDir("XDG_DATA_HOME", Home() + "/.local/share");
}
std::string AppData() {
    return EnvDir("XDG_CONFIG_HOME", Home() + "/.config");
}
std::string State() {
    return EnvDir("XDG_STATE_HOME", Home() + "/.local/state");
}
std::string Desktop() {
    return UserDir("XDG_DESKTOP_DIR", Home() + "/Desktop");
}
std::string Personal() {
    return UserDir("XDG_DOCUMENTS_DIR", Home() + "/Documents");
}
std::string Cache() {
    return EnvDir("XDG_CACHE_HOME", Home() + "/.cache");
}
std::string Programs() {
    return LocalAppData() + "/applications";
}
std::string Favorites() {
    return Home() + "/Favorites";
}

std::string TempPath() {
    std::string t = EnvDir("TMPDIR", "/tmp");
    // t is never empty here: EnvDir returns either "/tmp" or a value starting with "/".
    if (t.back() != '/') t += '/';
    return t;
}

} // namespace platform::ShellFolders
