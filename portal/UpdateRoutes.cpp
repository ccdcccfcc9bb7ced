/*
 * Serves the launcher's update check and the file it points to, from one published program file
 * that tests can change while the server runs. AddUpdateRoutes builds a Publication from the
 * command line and hands it to one UpdateServer, which three handlers share. The control address
 * replaces the current Publication, and the configuration and download handlers each work on a
 * copy taken under the lock. The configuration answer carries a key derived from the file's MD5
 * digest and the version's digits, with the digest cached per path, and a download address on the
 * portal's own port. Downloads can be slowed, cut short or failed on demand.
 */
#include "UpdateRoutes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Publication {
    std::string file;
    std::string downloadHost = "download.localhost";
    std::string version = "3.0.0.1";
    std::string key;        // empty: the file's own key
    bool upperKey = false;  // the file's own key in upper case
    std::string address;    // empty: the portal's download address
    int status = 200;       // of the download
    // The announced Content-Length is the file size plus this amount, and the body ends at the
    // file's end.
    std::size_t short_ = 0; // bytes announced beyond the file
    std::size_t rate = 0;   // bytes a second; 0: as fast as possible
};

std::string ReadMd5HexOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopenable file yields empty text, which callers treat as "no digest".
    if (!in) return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    // The file is read in 1 MiB pieces, so even large files never sit wholly in memory. The last,
    // partial read still counts through gcount.
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0) EVP_DigestUpdate(ctx, buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, digest, &n);
    EVP_MD_CTX_free(ctx);
    std::string hex;
    char two[3];
    // MD5 gives n = 16 bytes, so the result is 32 lowercase hex characters.
    for (unsigned int i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// The digest of a file, read again only when its size or time of change is not
// what it was: a published file of 200 MB would otherwise cost every
// configuration request some 0.4 s.
std::string Md5HexOfFile(const std::string& path) {
    struct Known {
        std::uintmax_t size;
        std::filesystem::file_time_type changed;
        std::string md5;
    };
    static std::mutex mutex;
    static std::map<std::string, Known> known;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return {};
    const auto changed = std::filesystem::last_write_time(path, ec);
    if (ec) return {};
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = known.find(path);
        // The file is reread only when its size or its last-write time differs from the cached
        // entry.
        if (it != known.end() && it->second.size == size && it->second.changed == changed) return it->second.md5;
    }
    // The digest is computed outside the lock, so two threads can both read a changed file. The
    // second simply stores the same entry again.
    std::string md5 = ReadMd5HexOfFile(path);
    std::lock_guard<std::mutex> lock(mutex);
    // Failed reads are not cached, so the next request tries again.
    if (!md5.empty()) known[path] = {size, changed, md5};
    return md5;
}

// The key the launcher computes of a program file: its digest cut to make room
// for the version's digits, then those digits.
std::string VersionKey(const std::string& path, const std::string& version, bool upper) {
    std::string digits;
    for (char c : version)
        if (c != '.') digits += c;
    std::string md5 = Md5HexOfFile(path);
    if (md5.empty()) return {};
    // The first 28 of the 32 hex characters are kept and "3001" is appended, for 32 in all. Digits
    // longer than the digest leave only the digits.
    std::string key = md5.substr(0, md5.size() > digits.size() ? md5.size() - digits.size() : 0) + digits;
    if (upper)
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
    return key;
}

class UpdateServer {
public:
    // m_start is kept apart from m_now so that each control call can start again from the
    // command-line settings.
    explicit UpdateServer(Publication start) : m_start(std::move(start)), m_now(m_start) {}

    void Control(const httplib::Request& req) {
        // Settings not named in this call go back to their start values. key, keycase and addr are
        // always reset: absent ones become empty or false.
        Publication p = m_start;
        auto param = [&](const char* name) {
            return req.has_param(name) ? req.get_param_value(name) : std::string();
        };
        if (req.has_param("publish")) p.file = param("publish");
        if (req.has_param("version")) p.version = param("version");
        p.key = param("key");
        p.upperKey = param("keycase") == "upper";
        p.address = param("addr");
        // atoi gives 0 for text that is not a number.
        if (req.has_param("status")) p.status = std::atoi(param("status").c_str());
        if (req.has_param("short")) p.short_ = std::strtoull(param("short").c_str(), nullptr, 10);
        if (req.has_param("rate")) p.rate = std::strtoull(param("rate").c_str(), nullptr, 10);
        std::lock_guard<std::mutex> l(m_mutex);
        m_now = p;
    }

    // Returns a copy taken under the lock, so a handler keeps one consistent publication even if
    // Control runs at the same time.
    Publication Now() {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_now;
    }

    void Config(const httplib::Request& req, httplib::Response& res) {
        Publication p = Now();
        std::error_code ec;
        if (p.file.empty() || !std::filesystem::is_regular_file(p.file, ec)) {
            res.status = 404;
            res.set_content("no program published", "text/plain");
            return;
        }
        // An explicit key is published as given. A computed one is empty if the file cannot be
        // read.
        std::string key = p.key.empty() ? VersionKey(p.file, p.version, p.upperKey) : p.key;
        std::string address = p.address.empty()
                                  ? "http://" + p.downloadHost + ":" + std::to_string(req.local_port) +
                                        "/download/" + std::filesystem::path(p.file).filename().string()
                                  : p.address;
        res.set_content("[VerKey]\r\nOrvn=" + key + "\r\nUpdAddr=" + address + "\r\n", "text/plain");
    }

    // Whatever name the download path carries, the currently published file is served.
    void Download(const httplib::Request&, httplib::Response& res) {
        Publication p = Now();
        std::error_code ec;
        auto size = std::filesystem::file_size(p.file, ec);
        auto in = std::make_shared<std::ifstream>(p.file, std::ios::binary);
        // A missing or unopenable file gives 404 even when a failing status was configured.
        if (ec || !*in) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        if (p.status != 200) { // an error page, as a failing server sends one
            res.status = p.status;
            res.set_content("<html><body><h1>" + std::to_string(p.status) + "</h1></body></html>",
                            "text/html");
            return;
        }
        const auto started = std::chrono::steady_clock::now();
        const std::size_t rate = p.rate;
        res.set_content_provider(
            static_cast<std::size_t>(size) + p.short_, "application/octet-stream",
            [in, size, rate, started](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Past the file's end (an announced length beyond it): end the answer here.
                if (offset >= size) return false;
                // The library supplies the offset on every call, so the code seeks to it each time
                // rather than relying on the stream's position.
                std::size_t chunk = std::min<std::size_t>({length, size - offset, 256 * 1024});
                // When throttling, about 20 writes a second are sent. At a rate of 100000, each
                // chunk is 5000 bytes.
                if (rate > 0) chunk = std::min<std::size_t>(chunk, std::max<std::size_t>(rate / 20, 1));
                std::vector<char> buffer(chunk);
                in->seekg(static_cast<std::streamoff>(offset));
                in->read(buffer.data(), static_cast<std::streamsize>(chunk));
                if (in->gcount() <= 0) return false;
                // A failed write, such as when the client has gone, ends the answer.
                if (!sink.write(buffer.data(), static_cast<std::size_t>(in->gcount()))) return false;
                if (rate > 0) {
                    // The deadline is measured from the start, not from the previous chunk, so
                    // time spent writing is not added to the delay. At 100000 bytes a second, the
                    // chunk ending at byte 5000 waits until 50 ms after the start.
                    auto due = started + std::chrono::microseconds((offset + chunk) * 1000000ull / rate);
                    std::this_thread::sleep_until(due);
                }
                return true;
            });
    }

private:
    const Publication m_start;
    std::mutex m_mutex;
    Publication m_now;
};

} // namespace

void AddUpdateRoutes(httplib::Server& server, int argc, char** argv) {
    Publication start;
    // i + 1 < argc skips an option that has no value after it. Options that belong to main are
    // passed over here.
    for (int i = 1; i + 1 < argc; ++i) {
        std::string k = argv[i];
        if (k == "--publish")
            start.file = argv[++i];
        else if (k == "--download-host")
            start.downloadHost = argv[++i];
        else if (k == "--publish-version")
            start.version = argv[++i];
    }
    // The UpdateServer is shared by the three handlers, whose captures keep it alive after this
    // function returns.
    auto update = std::make_shared<UpdateServer>(start);
    server.Get("/update/ConfigOrvn.htm",
               [update](const httplib::Request& req, httplib::Response& res) { update->Config(req, res); });
    // Matches a single path segment after /download/, so paths with a deeper folder are not
    // served.
    server.Get(R"(/download/[^/]+)",
               [update](const httplib::Request& req, httplib::Response& res) { update->Download(req, res); });
    server.Get("/__control/update", [update](const httplib::Request& req, httplib::Response& res) {
        update->Control(req);
        res.set_content("ok", "text/plain");
    });
}
