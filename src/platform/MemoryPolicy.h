#pragma once
// How this process's heap gives memory back to the system.

namespace platform {

// Blocks of 1 MiB and more are mapped on their own and go back to the system when
// freed. (By default the C library raises that limit after such a block is freed,
// so the pictures that pages are read into, freed again at once, stay in a heap
// that cannot shrink: a game process kept about 15 MB it no longer used.)
void ReturnLargeBlocksToSystem();

} // namespace platform
