// bench-update: the update download and the version key, timed as whole runs
// by bench/update.sh.
//   bench-update download ADDRESS FILE   the program download the progress dialog runs
//   bench-update key FILE                the version key of a file
#include "core/Constants.h"
#include "core/Download.h"
#include "core/PortalConfig.h"
#include "update/VersionKey.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "download") {
        int shown = -1;
        auto ok = DownloadToFile(argv[2], argv[3], DownloadUse::Program,
                                 [&](std::uint64_t r, std::uint64_t t) { shown = DownloadPercent(r, t); },
                                 nullptr, {"localhost", "127.0.0.1", "6182yx.com"});
        std::printf("%s %d%%\n", ok ? "complete" : ok.error().what.c_str(), shown);
        return ok ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "key") {
        auto md5 = FileMd5Hex(argv[2]);
        if (!md5) {
            std::fprintf(stderr, "%s\n", md5.error().what.c_str());
            return 1;
        }
        std::printf("%s\n", LocalVersionKey(*md5, kAppVersion).c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: bench-update download ADDRESS FILE | key FILE\n");
    return 2;
}
