#pragma once
// MD5 digests (RFC 1321) through OpenSSL.
#include "platform/Result.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// An MD5 computation on a thread of its own, fed with copies of the pieces, so
// that a transfer and the digest of what it writes run side by side. The pieces
// are gathered into blocks of 1 MiB; while 64 MiB wait, Add waits too.
class Md5Behind {
public:
    Md5Behind();
    ~Md5Behind();
    Md5Behind(const Md5Behind&) = delete;
    Md5Behind& operator=(const Md5Behind&) = delete;

    void Add(const void* data, std::size_t size);
    // Waits for every piece given so far; the digest as Md5::HexDigest gives it.
    std::string HexDigest();

private:
    void Hand(std::vector<char> block);
    void Work();

    Md5 m_md5;
    std::vector<char> m_block;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<char>> m_waiting;
    std::size_t m_waitingBytes = 0;
    bool m_ending = false;
    bool m_ended = false;
    std::thread m_thread;
};

// The digest of a whole regular file, or why the file could not be opened or read.
Result<std::string> Md5HexOfFile(const std::string& path);

} // namespace platform
