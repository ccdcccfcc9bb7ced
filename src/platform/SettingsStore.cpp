/*
 * Maps each key name to one profile file in the settings folder and stores its values in the
 * "Values" section as text tagged by type: "hex:" for bytes and "dword:" for 32-bit numbers. Open
 * only makes sure the file exists. Each getter and setter builds a ProfileFile on the stored path
 * for that one call, so every read sees the file as it is on disk.
 */
#include "platform/SettingsStore.h"

#include "platform/ProfileFile.h"
#include "platform/ShellFolders.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {
constexpr const char* kSection = "Values";

std::string KeyPath(const std::string& keyName) {
    return SettingsStore::Folder() + "/" + keyName + ".key";
}
} // namespace

std::string SettingsStore::Folder() {
    return ShellFolders::AppData() + "/6182/GameLogin";
}

Result<SettingsStore> SettingsStore::Open(const std::string& keyName, bool create) {
    std::string path = KeyPath(keyName);
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return SettingsStore(path);
    if (!create) return Fail("open the key " + path + ": no such key");
    // A failure here is not checked; the open below then fails and its error is the one reported.
    std::filesystem::create_directories(Folder(), ec);
    // Only a new, empty file is made here: whatever else lies at the path (a link,
    // a FIFO, a folder) is neither followed nor opened, and the key cannot be opened.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd >= 0) {
        ::close(fd);
        return SettingsStore(path);
    }
    const int err = errno;
    // EEXIST together with a regular file means another process created the key between the two
    // checks.
    if (err == EEXIST && std::filesystem::is_regular_file(path, ec))
        return SettingsStore(path); // made meanwhile
    return FailErrno("create the key " + path, err);
}

Result<> SettingsStore::DeleteKey(const std::string& keyName) {
    const std::string path = KeyPath(keyName);
    std::error_code ec;
    // The removal's own error is used only in the message: success is judged by whether the path
    // still exists, so a key that was already gone counts as deleted.
    std::filesystem::remove(path, ec);
    std::error_code gone;
    if (std::filesystem::exists(path, gone)) return Fail("delete the key " + path + ": " + ec.message());
    return {};
}

Result<> SettingsStore::SetBinary(const std::string& value, const std::vector<std::uint8_t>& bytes) {
    // Two lowercase hex digits per byte: {0x0a, 0xff} is stored as "hex:0aff", and no bytes as
    // "hex:", which reads back as an empty vector.
    std::string text = "hex:";
    char buf[4];
    for (auto b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        text += buf;
    }
    return ProfileFile(m_path).WriteString(kSection, value, text);
}

std::optional<std::vector<std::uint8_t>> SettingsStore::GetBinary(const std::string& value) const {
    auto text = ProfileFile(m_path).Find(kSection, value);
    // The four-character prefix keeps the length even only when the digits come in pairs, so an
    // odd count is refused before decoding.
    if (!text || text->rfind("hex:", 0) != 0 || text->size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 4; i + 1 < text->size(); i += 2) {
        unsigned v = 0;
        if (std::sscanf(text->c_str() + i, "%2x", &v) != 1) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

Result<> SettingsStore::SetDword(const std::string& value, std::uint32_t v) {
    return ProfileFile(m_path).WriteString(kSection, value, "dword:" + std::to_string(v));
}

std::optional<std::uint32_t> SettingsStore::GetDword(const std::string& value) const {
    auto text = ProfileFile(m_path).Find(kSection, value);
    if (!text || text->rfind("dword:", 0) != 0) return std::nullopt;
    try {
        // Parses the digits after the six-character prefix; text that stoul rejects, because it is
        // not a number or lies beyond unsigned long, is caught and reads as missing.
        return static_cast<std::uint32_t>(std::stoul(text->substr(6)));
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace platform
