#pragma once
// What the rest of the program calls in the web layer. The program file carries
// this layer as a library of its own, loaded only by the processes that show
// pages: the others never map the web engine. Those processes reach the layer
// through this one table.
#include "skin/DlgResult.h"

#include <cstdint>

struct WebEntry {
    // The size of this table as the layer was built with it: a loader refuses a
    // layer built from another version of this header.
    std::uint32_t size;
    void (*RegisterAppScheme)();
    bool (*InitWebEngine)(bool loginPage);
    DlgResult (*RunLoginBackground)(std::uintptr_t mainWindow, int mainWindowTabs);
    void (*PostCloseToMainWindow)(std::uintptr_t mainWindow);
    bool (*CreateGameWindow)(std::uintptr_t mainWindow);
};

// The name under which the loaded layer exports OrvaneWebEntry.
inline constexpr char kWebEntrySymbol[] = "OrvaneWebEntry";

extern "C" const WebEntry* OrvaneWebEntry();
