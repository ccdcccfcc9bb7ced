#include "platform/ElfSection.h"

#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Reads exactly size bytes at offset, within a file of fileSize bytes.
bool ReadAt(int fd, std::uint64_t fileSize, std::uint64_t offset, void* to, std::size_t size) {
    if (offset > fileSize || size > fileSize - offset) return false;
    auto* out = static_cast<char*>(to);
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (n <= 0) return false;
        out += n, offset += static_cast<std::uint64_t>(n), size -= static_cast<std::size_t>(n);
    }
    return true;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::optional<std::string> ReadElfSection(const std::string& path, const std::string& name, std::size_t maxBytes) {
    // The format is read by hand: it is a few fixed tables, and no library on the
    // system reads one section of a file without mapping all of it.
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(st.st_size);

    Elf64_Ehdr eh {};
    if (!ReadAt(file.fd, size, 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return std::nullopt;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!ReadAt(file.fd, size, eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return std::nullopt;
    const Elf64_Shdr& names = sections[eh.e_shstrndx];
    if (names.sh_type != SHT_STRTAB || names.sh_size > (1u << 20)) return std::nullopt;
    std::string table(names.sh_size, '\0');
    if (!ReadAt(file.fd, size, names.sh_offset, table.data(), table.size())) return std::nullopt;

    for (const Elf64_Shdr& s : sections) {
        // c_str(): a name the table does not end ends at the string's own terminator.
        if (s.sh_name >= table.size() || table.c_str() + s.sh_name != name) continue;
        if (s.sh_type == SHT_NOBITS || s.sh_size > maxBytes) return std::nullopt;
        std::string bytes(s.sh_size, '\0');
        if (!ReadAt(file.fd, size, s.sh_offset, bytes.data(), bytes.size())) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

} // namespace platform
