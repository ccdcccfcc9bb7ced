#include "platform/EmbeddedLibrary.h"
#include "platform/Log.h"
#include "platform/Md5.h"

#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

// Tries to load a copy in one folder before giving up on it: a racing writer
// or a clean-up may take the name away between opening and locking.
constexpr int kAttemptsPerFolder = 3;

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

std::string Errno(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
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

// The GNU build id of an image whose segments lie within it (SegmentsWithin), in
// hexadecimal; empty when it has none.
std::string BuildId(const unsigned char* image) {
    static constexpr char kHex[] = "0123456789abcdef";
    Elf64_Ehdr header;
    std::memcpy(&header, image, sizeof header);
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, image + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type != PT_NOTE) continue;
        const std::size_t align = segment.p_align == 8 ? 8 : 4;
        const auto padded = [align](std::size_t n) { return (n + align - 1) / align * align; };
        std::size_t at = segment.p_offset;
        const std::size_t end = segment.p_offset + segment.p_filesz;
        while (end - at >= sizeof(Elf64_Nhdr)) {
            Elf64_Nhdr note;
            std::memcpy(&note, image + at, sizeof note);
            at += sizeof note;
            const std::size_t nameSize = padded(note.n_namesz), descSize = padded(note.n_descsz);
            if (nameSize > end - at || descSize > end - at - nameSize) break;
            const bool gnu = note.n_namesz == 4 && std::memcmp(image + at, "GNU", 4) == 0;
            if (gnu && note.n_type == NT_GNU_BUILD_ID && note.n_descsz > 0) {
                std::string hex;
                for (std::size_t k = 0; k < note.n_descsz; ++k) {
                    const unsigned char byte = image[at + nameSize + k];
                    hex += kHex[byte >> 4];
                    hex += kHex[byte & 15];
                }
                return hex;
            }
            at += nameSize + descSize;
        }
    }
    return {};
}

// Whether file is the name of a copy of the library name ("<name>-<hex>.so").
bool IsCopyName(std::string_view file, std::string_view name) {
    const std::string_view suffix = ".so";
    if (file.size() <= name.size() + 1 + suffix.size() || file.substr(0, name.size()) != name ||
        file[name.size()] != '-' || file.substr(file.size() - suffix.size()) != suffix)
        return false;
    const std::string_view id = file.substr(name.size() + 1, file.size() - name.size() - 1 - suffix.size());
    return id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Whether file is a copy on its way in (".<copy name>-XXXXXX").
bool IsPartialCopyName(std::string_view file, std::string_view name) {
    constexpr std::size_t kUnique = 7; // "-XXXXXX"
    return file.size() > 1 + kUnique && file[0] == '.' &&
           IsCopyName(file.substr(1, file.size() - 1 - kUnique), name) && file[file.size() - kUnique] == '-';
}

bool OwnedAndClosedToOthers(const struct stat& st) {
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Makes folder and the folders above it that are missing, for this user alone.
void MakeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) break;
    }
}

// Why folder cannot hold a copy that this process loads; empty when it can. A
// folder another user could write to would let that user choose the code run
// here, and one mounted noexec refuses to map it. A missing folder is made.
std::string Unfit(const std::string& folder) {
    struct stat st {};
    if (folder.empty() || folder.front() != '/') return "not an absolute path";
    if (::stat(folder.c_str(), &st) != 0 && errno == ENOENT) MakeFolders(folder);
    if (::stat(folder.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "not a folder";
    if (!OwnedAndClosedToOthers(st)) return "not this user's own, or others may write to it";
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_NOEXEC)) return "mounted noexec";
    return {};
}

// A descriptor of the copy at path when it is this user's, closed to others and
// holds exactly the image; -1 otherwise.
int OpenValidCopy(const std::string& path, const unsigned char* image, std::size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    bool valid = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && OwnedAndClosedToOthers(st) &&
                 static_cast<std::size_t>(st.st_size) == size;
    unsigned char buffer[65536];
    for (std::size_t at = 0; valid && at < size;) {
        const ssize_t n = ::pread(fd, buffer, std::min(sizeof buffer, size - at), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        valid = n > 0 && std::memcmp(buffer, image + at, static_cast<std::size_t>(n)) == 0;
        if (valid) at += static_cast<std::size_t>(n);
    }
    if (!valid) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes the image under a temporary name in folder, makes it durable and then
// gives it its name in one rename: a process never sees a partial copy, and
// processes writing at once leave one whole copy. The temporary file is locked
// while it is written, so that a clean-up passes it over.
bool WriteCopy(const std::string& folder, const std::string& fileName, const unsigned char* image,
               std::size_t size, std::string& error) {
    std::string temporary = folder + "/." + fileName + "-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Errno("creating a copy in " + folder);
        return false;
    }
    // No write permission even for the owner: writing into a library in use
    // would change the code of the processes that run it.
    const bool written = ::flock(fd, LOCK_EX) == 0 && WriteAll(fd, image, size) && ::fchmod(fd, 0555) == 0 &&
                         ::fsync(fd) == 0 &&
                         ::rename(temporary.c_str(), (folder + "/" + fileName).c_str()) == 0;
    if (!written) {
        error = Errno("writing a copy in " + folder);
        ::unlink(temporary.c_str());
    }
    ::close(fd);
    return written;
}

// Whether path still names the file open as fd.
bool StillNamed(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Loads the copy of the image in folder, writing it first where it is missing or
// differs. The copy's descriptor stays open with a shared lock for the life of
// the process: RemoveUnusedLibraryCopies removes only what it can lock alone.
void* LoadFromFolder(const std::string& folder, const std::string& fileName, const unsigned char* image,
                     std::size_t size, std::string& path, std::string& error) {
    if (const std::string why = Unfit(folder); !why.empty()) {
        error = folder + ": " + why;
        return nullptr;
    }
    path = folder + "/" + fileName;
    for (int attempt = 0; attempt < kAttemptsPerFolder; ++attempt) {
        const int fd = OpenValidCopy(path, image, size);
        if (fd < 0) {
            if (!WriteCopy(folder, fileName, image, size, error)) return nullptr;
            continue;
        }
        if (::flock(fd, LOCK_SH) != 0 || !StillNamed(fd, path)) {
            ::close(fd);
            continue;
        }
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) return handle;
        error = ::dlerror();
        // The copy holds exactly this image, which cannot be loaded: no use to
        // anyone, unless another process has loaded it after all.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path)) ::unlink(path.c_str());
        ::close(fd);
        return nullptr;
    }
    error = path + ": replaced again and again while being loaded";
    return nullptr;
}

// An anonymous file in memory. Kernels that refuse executable memory files
// unless asked (vm.memfd_noexec) are asked; older ones reject the flag.
int MemoryFile(const char* name) {
    int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_EXEC);
    if (fd < 0 && errno == EINVAL) fd = ::memfd_create(name, MFD_CLOEXEC);
    return fd;
}

// Writes the image to a file in memory and loads it from there; on failure the
// descriptor is closed and error says why. The loader knows a library by its
// path, here "/proc/self/fd/N": a loaded library keeps its descriptor for the
// life of the process, so that no later library loaded through the same number
// is taken for it.
void* LoadFromMemory(const char* name, const unsigned char* image, std::size_t size, std::string& error) {
    const int fd = MemoryFile(name);
    if (fd < 0) {
        error = Errno("memory file");
        return nullptr;
    }
    void* handle = nullptr;
    if (!WriteAll(fd, image, size)) {
        error = Errno("writing a memory file");
    } else {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) error = ::dlerror();
    }
    if (!handle) ::close(fd);
    return handle;
}

} // namespace

EmbeddedLibrary::EmbeddedLibrary(const char* name, const unsigned char* image, std::size_t size,
                                 const std::vector<std::string>& folders) {
    if (size == 0) {
        m_error = std::string(name) + ": the program file carries no image of it";
        return;
    }
    if (!SegmentsWithin(image, size, m_error)) {
        m_error = std::string(name) + ": " + m_error;
        return;
    }
    const std::string fileName = LibraryCopyName(name, image, size);
    std::string errors;
    for (const std::string& folder : folders) {
        std::string path, error;
        m_handle = LoadFromFolder(folder, fileName, image, size, path, error);
        if (m_handle) {
            m_path = path;
            return;
        }
        qCWarning(lcPlatform) << "cannot load" << name << "from" << folder.c_str() << ":" << error.c_str();
        errors += error + "; ";
    }
    // Where no folder can hold a copy, the library still loads, only without a
    // path that tools outside this process can open.
    std::string error;
    m_handle = LoadFromMemory(name, image, size, error);
    if (m_handle)
        m_path = std::string("/memfd:") + name;
    else
        m_error = errors + error;
}

void* EmbeddedLibrary::Symbol(const char* name) const {
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

std::string LibraryCopyName(const char* name, const unsigned char* image, std::size_t size) {
    std::string ignored;
    std::string id = SegmentsWithin(image, size, ignored) ? BuildId(image) : std::string();
    if (id.empty()) {
        Md5 md5;
        md5.Update(image, size);
        id = md5.HexDigest();
    }
    return std::string(name) + "-" + id + ".so";
}

namespace {

// Calls visit(folder descriptor, file name) for each entry of folder.
template <class Visit> void ForEachEntry(const std::string& folder, Visit visit) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir))
        visit(::dirfd(dir), std::string_view(entry->d_name));
    ::closedir(dir);
}

} // namespace

std::vector<std::string> LibraryCopies(const std::string& folder, const char* name) {
    std::vector<std::string> copies;
    ForEachEntry(folder, [&](int, std::string_view file) {
        if (IsCopyName(file, name)) copies.push_back(folder + "/" + std::string(file));
    });
    return copies;
}

void RemoveUnusedLibraryCopies(const std::string& folder, const char* name, const std::string& keep) {
    ForEachEntry(folder, [&](int dir, std::string_view entry) {
        const std::string file(entry);
        if (file == keep || !(IsCopyName(file, name) || IsPartialCopyName(file, name))) return;
        const int fd = ::openat(dir, file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return;
        struct stat open {
        }, named{};
        // Only this user's own files, only when nobody holds them, and only the
        // very file that was locked (not one renamed to its name meanwhile).
        if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && open.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dir, file.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == open.st_dev &&
            named.st_ino == open.st_ino) {
            if (::unlinkat(dir, file.c_str(), 0) == 0)
                qCDebug(lcPlatform) << "removed the unused copy" << file.c_str() << "in" << folder.c_str();
        }
        ::close(fd);
    });
}

} // namespace platform
