#pragma once
// MD5 digests (RFC 1321) through OpenSSL.
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

// An MD5 computation fed piece by piece.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void Update(const void* data, std::size_t size);
    // The digest as 32 lower-case hexadecimal digits, two per byte in digest
    // order. Ends the computation.
    std::string HexDigest();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

// The digest of a whole regular file; false (and hex left empty) when the file
// cannot be opened or read.
bool Md5HexOfFile(const std::string& path, std::string& hex);

} // namespace platform
