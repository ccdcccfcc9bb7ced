#include "platform/MemoryPolicy.h"

#include <malloc.h>

namespace platform {

void ReturnLargeBlocksToSystem() {
    ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}

void ReturnFreeHeapToSystem() {
    ::malloc_trim(0);
}

} // namespace platform
