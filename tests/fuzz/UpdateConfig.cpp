// The update server's "ConfigOrvn.htm" as it may come: read as the update check
// reads it (its published key and address, cut to their buffers), the key
// compared with ours and matched against a file's digest, the address split and
// put to the allow-list.
#include "core/Address.h"
#include "platform/ProfileText.h"
#include "update/VersionKey.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::ProfileText config(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string key = config.GetString("VerKey", "Orvn", "", 64);
    const std::string address = config.GetString("VerKey", "UpdAddr", "", 512);
    if (key.size() > 64 * 4 || address.size() > 512 * 4) std::abort(); // code points, up to 4 bytes each
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    (void)KeyNamesFile(key, md5);
    (void)LocalVersionKey(md5, key);
    (void)VersionDigits(key);
    const std::array<std::string, 3> domains = {"6182yx.com", "6182orvane.com", "6182game.cn"};
    (void)PassesAllowList(address, domains);
    const std::size_t scheme = address.find("://");
    if (scheme != std::string::npos) (void)SplitAddress(std::string_view(address).substr(scheme + 3));
    return 0;
}
