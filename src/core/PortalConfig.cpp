/*
 * Loads the portal settings once per process. Defaults() fills every field, Load() overwrites each
 * one that the INI file's [Portal] section names, and Portal() caches the result for the file that
 * PortalConfigPath() picks. That file is named by QUILLET3_CONFIG when the variable is set and
 * non-empty, else it lies beside the program file.
 */
#include "core/PortalConfig.h"

#include "platform/ProfileFile.h"
#include "platform/StartProcess.h"

#include <cstdlib>

namespace {
constexpr const char* kSection = "Portal";
}

PortalConfig PortalConfig::Defaults() {
    PortalConfig c;
    c.statHost = "tj.6182yx.com";
    c.userHost = "u.6182orvane.com";
    c.extLoginHost = "passport.6182orvane.com";
    c.qqOAuthHost = "graph.qq.com";
    c.homePage = "http://www.6182orvane.com/";
    c.probeSite = "http://www.baidu.com/";
    c.allowDomains = {"6182yx.com", "6182orvane.com", "6182game.cn"};
    return c;
}

PortalConfig PortalConfig::Load(const std::string& iniPath) {
    PortalConfig c = Defaults();
    platform::ProfileFile ini(iniPath);
    // Only a key that is present replaces its field; an absent key keeps the default.
    auto take = [&](const char* key, std::string& field) {
        if (auto v = ini.Find(kSection, key)) field = *v;
    };
    take("StatHost", c.statHost);
    take("UserHost", c.userHost);
    take("ExtLoginHost", c.extLoginHost);
    take("QQOAuthHost", c.qqOAuthHost);
    take("HomePage", c.homePage);
    take("ProbeSite", c.probeSite);
    // A present AllowDomains replaces all three entries: "a.com, b.com" gives {"a.com", "b.com",
    // ""}, a fourth comma-separated entry is ignored, and spaces around each entry are trimmed.
    if (auto v = ini.Find(kSection, "AllowDomains")) {
        std::array<std::string, 3> domains;
        std::size_t i = 0, start = 0;
        // start may equal the size after a trailing comma, so "a," yields an empty second entry.
        while (i < domains.size() && start <= v->size()) {
            auto comma = v->find(',', start);
            std::string d = v->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            while (!d.empty() && d.front() == ' ')
                d.erase(0, 1);
            while (!d.empty() && d.back() == ' ')
                d.pop_back();
            domains[i++] = d;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        c.allowDomains = domains;
    }
    return c;
}

std::string PortalConfigPath() {
    if (const char* env = std::getenv("QUILLET3_CONFIG"); env && *env) return env;
    std::string program = platform::ProgramPath();
    auto slash = program.find_last_of('/');
    // Without a slash in the program path, the result is the bare name "Portal.ini".
    return (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + kPortalConfigName;
}

const PortalConfig& Portal() {
    // A function-local static, so the file is loaded on the first call only, and the language
    // guards that first initialisation against concurrent calls; later changes to the file or the
    // variable are not seen.
    static const PortalConfig config = PortalConfig::Load(PortalConfigPath());
    return config;
}
