#include "platform/EmbeddedLibrary.h"
#include "platform/Log.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whether every segment the loader maps lies within the image. The loader maps
// segments without checking that the file holds them, and touching a page past
// the end of the file is a bus error: a cut-short image must fail here.
bool SegmentsWithin(const unsigned char* image, std::size_t size, std::string& error) {
    Elf64_Ehdr header;
    if (size < sizeof header) {
        error = "too short for a library";
        return false;
    }
    std::memcpy(&header, image, sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
        error = "not a 64-bit ELF library (bad ELF header)";
        return false;
    }
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phoff > size ||
        (size - header.e_phoff) / sizeof(Elf64_Phdr) < header.e_phnum) {
        error = "its program headers lie past its end";
        return false;
    }
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, image + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset) {
            error = "a segment lies past its end (cut short)";
            return false;
        }
    }
    return true;
}

// An anonymous file in memory. Kernels that refuse executable memory files
// unless asked (vm.memfd_noexec) are asked; older ones reject the flag.
int MemoryFile(const char* name) {
    int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_EXEC);
    if (fd < 0 && errno == EINVAL) fd = ::memfd_create(name, MFD_CLOEXEC);
    return fd;
}

// A file in the temporary folder, already removed (the descriptor keeps it): the
// fallback where memory files cannot be mapped executable.
int TemporaryFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/.quillet3-XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(path.c_str());
    return fd;
}

// Writes the image to fd (a new file named by what) and loads it from there; on
// failure the descriptor is closed and error says why. The loader knows a
// library by its path, here "/proc/self/fd/N": a loaded library keeps its
// descriptor for the life of the process, so that no later library loaded
// through the same number is taken for it.
void* LoadThrough(int fd, const char* what, const unsigned char* image, std::size_t size, std::string& error) {
    if (fd < 0) {
        error = std::string(what) + ": " + std::strerror(errno);
        return nullptr;
    }
    void* handle = nullptr;
    if (!WriteAll(fd, image, size)) {
        error = std::string("writing a ") + what + ": " + std::strerror(errno);
    } else {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) error = ::dlerror();
    }
    if (!handle) ::close(fd);
    return handle;
}

} // namespace

EmbeddedLibrary::EmbeddedLibrary(const char* name, const unsigned char* image, std::size_t size) {
    if (size == 0) {
        m_error = std::string(name) + ": the program file carries no image of it";
        return;
    }
    if (!SegmentsWithin(image, size, m_error)) {
        m_error = std::string(name) + ": " + m_error;
        return;
    }
    m_handle = LoadThrough(MemoryFile(name), "memory file", image, size, m_error);
    if (m_handle) return;
    qCWarning(lcPlatform) << "loading" << name << "from memory failed:" << m_error.c_str();
    std::string error;
    m_handle = LoadThrough(TemporaryFile(), "temporary file", image, size, error);
    m_error = m_handle ? std::string() : m_error + "; " + error;
}

void* EmbeddedLibrary::Symbol(const char* name) const {
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

} // namespace platform
