#pragma once
// Downloads to a file in the launcher's request form.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class DownloadUse {
    Config,  // the address carries no scheme; no allow-list
    Program, // the first seven characters are skipped; the allow-list applies
};
using DownloadProgress = std::function<void(std::uint64_t received, std::uint64_t total)>;

// Saves the body of a GET to path in blocks of 512 bytes, calling progress after
// each. True when at least Content-Length bytes were saved; a 404 answer, a
// missing Content-Length or a refused address fails; a short body fails and
// leaves the partial file. cancel, when set, ends the download with failure.
bool DownloadToFile(std::string_view address, const std::string& path, DownloadUse use,
                    const DownloadProgress& progress = {}, const std::atomic<bool>* cancel = nullptr);
