/*
 * Exports the web layer's entry points as one static table, returned by address on each call.
 */
#include "web/WebEntry.h"

#include "web/GameProcess.h"
#include "web/WebProfile.h"

extern "C" __attribute__((visibility("default"))) const WebEntry* OrvaneWebEntry() {
    static const WebEntry entry{
        sizeof(WebEntry), RegisterAppScheme, InitWebEngine, RunLoginBackground, PostCloseToMainWindow,
        CreateGameWindow,
    };
    return &entry;
}
