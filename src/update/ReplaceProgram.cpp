#include "update/ReplaceProgram.h"

// The update download is not built yet: nothing is replaced.
bool ReplaceProgram(const std::string&) {
    return false;
}
