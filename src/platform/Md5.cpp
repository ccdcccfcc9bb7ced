#include "platform/Md5.h"

#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

namespace platform {

struct Md5::Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1;
    ~Context() { EVP_MD_CTX_free(ctx); }
};

Md5::Md5() : m_context(std::make_unique<Context>()) {}

Md5::~Md5() = default;

void Md5::Update(const void* data, std::size_t size) {
    if (m_context->ok && size > 0) m_context->ok = EVP_DigestUpdate(m_context->ctx, data, size) == 1;
}

std::string Md5::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!m_context->ok || EVP_DigestFinal_ex(m_context->ctx, digest, &n) != 1) return {};
    m_context->ok = false;
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

namespace {
constexpr std::size_t kBlock = 1 << 20;
constexpr std::size_t kMostWaiting = 64 << 20;
} // namespace

Md5Behind::Md5Behind() : m_thread([this] { Work(); }) {
    m_block.reserve(kBlock);
}

Md5Behind::~Md5Behind() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void Md5Behind::Add(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const std::size_t n = std::min(size, kBlock - m_block.size());
        m_block.insert(m_block.end(), p, p + n);
        p += n;
        size -= n;
        if (m_block.size() == kBlock) {
            Hand(std::move(m_block));
            m_block = {};
            m_block.reserve(kBlock);
        }
    }
}

void Md5Behind::Hand(std::vector<char> block) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waitingBytes < kMostWaiting; });
    m_waitingBytes += block.size();
    m_waiting.push_back(std::move(block));
    lock.unlock();
    m_changed.notify_all();
}

void Md5Behind::Work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_ending || !m_waiting.empty(); });
        if (m_waiting.empty()) break;
        std::vector<char> block = std::move(m_waiting.front());
        m_waiting.pop_front();
        lock.unlock();
        m_md5.Update(block.data(), block.size());
        lock.lock();
        m_waitingBytes -= block.size();
        m_changed.notify_all();
    }
    m_ended = true;
    m_changed.notify_all();
}

std::string Md5Behind::HexDigest() {
    if (!m_block.empty()) Hand(std::move(m_block));
    m_block = {};
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ending = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_ended; });
    }
    return m_md5.HexDigest();
}

Result<std::string> Md5HexOfFile(const std::string& path) {
    // Non-blocking, so that a FIFO at the path cannot hold the caller; only
    // regular files are read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return FailErrno("open " + path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return FailErrno("stat " + path, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail("digest of " + path + ": not a regular file");
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Large reads: the digest does not depend on how the file is cut into pieces.
    std::vector<char> buffer(1 << 20);
    Md5 md5;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return FailErrno("read " + path, err);
        }
        if (n == 0) break;
        md5.Update(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    return md5.HexDigest();
}

} // namespace platform
