#pragma once
// Where a process that shows pages keeps the copy of the web layer it loads
// (app/WebModule.cpp): a file named after the layer's build id, beside the
// program file or, where that folder cannot hold it (a system copy in a folder
// the user cannot write), in the user's cache folder.
#include <string>
#include <vector>

// The name of the web layer's copies: "quillet3-web-<build id>.so".
inline constexpr char kWebLayerName[] = "quillet3-web";

// The folders a copy may be kept in, in order of preference: the program's own
// folder, then "$XDG_CACHE_HOME/6182/GameLogin".
std::vector<std::string> WebLayerFolders();

// Every copy in those folders, of whatever build (for the uninstallation).
std::vector<std::string> WebLayerCopies();
