/*
 * Lists where copies of the web layer may be kept, in order of preference, and collects every copy
 * found in those folders, whatever its build.
 */
#include "app/WebLayerFiles.h"

#include "platform/EmbeddedLibrary.h"
#include "platform/ShellFolders.h"
#include "platform/StartProcess.h"

#include <filesystem>

std::vector<std::string> WebLayerFolders() {
    std::vector<std::string> folders;
    const std::string program = platform::ProgramPath();
    // When the program's path is unknown, only the cache folder is listed.
    if (!program.empty()) folders.push_back(std::filesystem::path(program).parent_path().string());
    folders.push_back(platform::ShellFolders::Cache() + "/6182/GameLogin");
    return folders;
}

std::vector<std::string> WebLayerCopies() {
    std::vector<std::string> copies;
    for (const std::string& folder : WebLayerFolders())
        for (std::string& copy : platform::LibraryCopies(folder, kWebLayerName))
            copies.push_back(std::move(copy));
    return copies;
}
