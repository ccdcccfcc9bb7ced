#pragma once
// Downloads to a file in the launcher's request form.
#include "core/PortalConfig.h"
#include "platform/HttpClient.h"
#include "platform/Result.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class DownloadUse {
    Config,  // the address carries no scheme; no allow-list
    Program, // the first seven characters are skipped; the allow-list applies
};
// Called after each piece of the body has been written: the bytes saved so far
// and the announced Content-Length.
using DownloadProgress = std::function<void(std::uint64_t received, std::uint64_t total)>;

// What a download saved.
struct Downloaded {
    std::uint64_t bytes = 0;
    std::string md5; // the body's MD5 digest when asked for (32 lower-case hexadecimal digits)
};
enum class BodyDigest { None, Md5 };

// Saves the body of a GET to path, written in the large pieces the connection
// delivers. Done when at least Content-Length bytes were saved. Fails: a refused
// address (before any connection), a 404 answer (for the program: any status of
// 400 or above), a missing or ambiguous
// Content-Length (two that differ), a destination that is not a regular file
// (a symbolic link there is replaced, never written through), a transfer below
// lowSpeed (1 KB/s for 60 s unless given), a write error, and cancel being set. A
// short body fails and leaves the partial file. A program's address must lie in
// one of allowDomains (the configured ones unless given). With BodyDigest::Md5,
// the digest of the saved body is computed beside the transfer.
platform::Result<Downloaded> DownloadToFile(std::string_view address, const std::string& path, DownloadUse use,
                                            const DownloadProgress& progress = {},
                                            const std::atomic<bool>* cancel = nullptr,
                                            const std::array<std::string, 3>& allowDomains = Portal().allowDomains,
                                            const platform::LowSpeedLimit& lowSpeed = {},
                                            BodyDigest digest = BodyDigest::None);

// The progress bar's position: received × 100 / total, truncated, in 64 bits (so
// files beyond 42 MB do not wrap); 100 for an empty body.
int DownloadPercent(std::uint64_t received, std::uint64_t total);
