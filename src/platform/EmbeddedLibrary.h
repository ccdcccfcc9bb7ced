#pragma once
// A shared library carried as bytes inside the program file, loaded without ever
// being written to a file of its own: the program stays one file, and a process
// that never loads the library never maps the libraries it needs.
#include <cstddef>
#include <string>

namespace platform {

class EmbeddedLibrary {
public:
    // Loads the library image (an ELF shared object) named name, binding all its
    // symbols at once: a symbol missing from the program is an error here, not a
    // crash later. On failure IsLoaded() is false and Error() says why.
    EmbeddedLibrary(const char* name, const unsigned char* image, std::size_t size);
    // The library (and the file in memory it was loaded from) stays for the life
    // of the process: the objects it made may outlive this (exit handlers, Qt's
    // own registries).
    ~EmbeddedLibrary() = default;
    EmbeddedLibrary(const EmbeddedLibrary&) = delete;
    EmbeddedLibrary& operator=(const EmbeddedLibrary&) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    const std::string& Error() const { return m_error; }
    // The address of the exported symbol name, or nullptr.
    void* Symbol(const char* name) const;

private:
    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace platform
