#pragma once
// A shared library carried as bytes inside the program file: the program stays
// one file, and a process that never loads the library never maps the libraries
// it needs. A process that loads it keeps a copy of the image as a file of its
// own, named after the image's build id, and loads it from there: debuggers,
// perf and the sanitizers find the library under a real path.
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class EmbeddedLibrary {
public:
    // Loads the library image (an ELF shared object) named name, binding all its
    // symbols at once: a symbol missing from the program is an error here, not a
    // crash later. The image is kept as the file CopyName(name, image) in the
    // first of folders that can hold it (a folder of this user's own that no
    // other user can write to, not mounted noexec); a copy there with other bytes
    // is replaced. Where no folder can hold it, the image is loaded from a file
    // in memory. On failure IsLoaded() is false and Error() says why.
    EmbeddedLibrary(const char* name, const unsigned char* image, std::size_t size,
                    const std::vector<std::string>& folders);
    // The library (and its file, held against removal) stays for the life of the
    // process: the objects it made may outlive this (exit handlers, Qt's own
    // registries).
    ~EmbeddedLibrary() = default;
    EmbeddedLibrary(const EmbeddedLibrary&) = delete;
    EmbeddedLibrary& operator=(const EmbeddedLibrary&) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    const std::string& Error() const { return m_error; }
    // The file the library was loaded from: a copy in one of the folders, or
    // "/memfd:<name>" for a file in memory; empty when it is not loaded.
    const std::string& Path() const { return m_path; }
    // The address of the exported symbol name, or nullptr.
    void* Symbol(const char* name) const;

private:
    void* m_handle = nullptr;
    std::string m_error;
    std::string m_path;
};

// The file name of the copy of a library image: "<name>-<build id>.so", the
// build id in hexadecimal from the image's GNU build-id note (the MD5 digest of
// the image when it has none).
std::string LibraryCopyName(const char* name, const unsigned char* image, std::size_t size);

// The copies of the library name in folder (files named "<name>-<hex>.so").
std::vector<std::string> LibraryCopies(const std::string& folder, const char* name);

// Removes the copies of the library name in folder but keep (a file name) that
// no process has loaded: a copy in use stays until its last process has ended.
void RemoveUnusedLibraryCopies(const std::string& folder, const char* name, const std::string& keep);

} // namespace platform
