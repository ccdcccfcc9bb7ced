// Every `#include "folder/..."` under src/ must follow the layer table: a folder
// may include only itself and the folders listed for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#ifndef ORVANE_SOURCE_DIR
#error "ORVANE_SOURCE_DIR must name the source folder"
#endif

namespace {

// Each folder maps to the folders it may include besides itself. A folder missing from this table
// fails the test, and an include naming a folder not listed is treated as outside code and
// ignored.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"platform", {}},
    {"res", {"res", "platform"}},
    {"skin", {"res", "platform"}},
    {"core", {"platform"}},
    {"ipc", {"platform"}},
    {"dialogs", {"core", "skin", "res", "platform"}},
    {"update", {"core", "skin", "res", "platform"}},
    {"mainwnd", {"core", "ipc", "dialogs", "skin", "res", "platform"}},
    {"webrules", {"core", "ipc", "platform"}},
    {"web", {"webrules", "core", "ipc", "dialogs", "skin", "res", "platform"}},
    {"app", {"platform", "res", "skin", "core", "ipc", "dialogs", "update", "mainwnd", "webrules", "web"}},
};

// Walks every .h, .cpp and .in file under src and checks each quoted include against the table.
TEST(Layering, IncludesFollowTheLayerTable) {
    const std::filesystem::path src = std::filesystem::path(ORVANE_SOURCE_DIR) / "src";
    // Captures the first path component of a quoted include, so "core/HotKey.h" yields core.
    // Angle-bracket includes and quoted ones without a slash never match.
    const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/)");
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".in")) continue;
        // The first component of the path relative to src. For a file directly in src this is the
        // file name itself, which the next check skips.
        const std::string folder = *std::filesystem::relative(entry.path(), src).begin();
        auto allowed = kMayInclude.find(folder);
        if (folder == entry.path().filename()) continue; // a file directly in src/
        // ASSERT ends the whole test at the first unlisted folder rather than reporting every file
        // in it.
        ASSERT_NE(allowed, kMayInclude.end()) << "folder " << folder << " is not in the layer table";
        ++files;
        std::ifstream in(entry.path());
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1];
            // Only includes of listed folders other than the file's own are checked.
            if (target == folder || !kMayInclude.count(target)) continue; // own folder, or not ours
            EXPECT_TRUE(allowed->second.count(target)) << entry.path().string() << ":" << lineNo << ": "
                                                       << folder << "/ may not include " << target << "/";
        }
    }
    // A wrong ORVANE_SOURCE_DIR would find no files and pass with nothing checked, so at least one
    // file must be seen.
    EXPECT_GT(files, 0);
}

} // namespace
