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

// A file in the temporary folder, removed again once loaded: the fallback where
// memory files cannot be mapped executable.
int TemporaryFile(std::string& path) {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/.quillet3-XXXXXX";
    return ::mkostemp(path.data(), O_CLOEXEC);
}

void* OpenFromFd(int fd, std::string& error) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) error = ::dlerror();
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
    // The loader knows a library by its path, here "/proc/self/fd/N": a loaded
    // library keeps its descriptor for the life of the process, so that no later
    // library loaded through the same number is taken for it.
    if (const int fd = MemoryFile(name); fd >= 0) {
        if (WriteAll(fd, image, size)) m_handle = OpenFromFd(fd, m_error);
        else m_error = std::string("writing ") + name + ": " + std::strerror(errno);
        if (!m_handle) ::close(fd);
    } else {
        m_error = std::string("memfd_create: ") + std::strerror(errno);
    }
    if (m_handle) return;
    qCWarning(lcPlatform) << "loading" << name << "from memory failed:" << m_error.c_str();
    std::string path;
    const int fd = TemporaryFile(path);
    if (fd < 0) {
        m_error += std::string("; temporary file: ") + std::strerror(errno);
        return;
    }
    ::unlink(path.c_str());
    if (WriteAll(fd, image, size)) {
        std::string error;
        m_handle = OpenFromFd(fd, error);
        if (m_handle) m_error.clear();
        else m_error += "; " + error;
    } else {
        m_error += std::string("; writing a temporary file: ") + std::strerror(errno);
    }
    if (!m_handle) ::close(fd);
}

void* EmbeddedLibrary::Symbol(const char* name) const {
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

} // namespace platform
