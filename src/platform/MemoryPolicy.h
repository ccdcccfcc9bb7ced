#pragma once
// How this process's heap gives memory back to the system.

namespace platform {

// Blocks of 1 MiB and more are mapped on their own and go back to the system when
// freed. (By default the C library raises that limit after such a block is freed,
// so that the next block of that size comes from the heap, which then cannot
// shrink below it.) Only for processes that do not draw pages: one that draws a
// page every frame allocates and frees blocks of its picture's size each time,
// and mapping each of them anew costs a page fault for every 4 KiB of it.
void ReturnLargeBlocksToSystem();

// Gives the heap's free memory back to the system now (the C library's trim,
// which also releases free pages in the middle of the heap). What a process that
// draws pages does once in a while instead of the above: the pictures that pages
// are read into stay in its heap until then, but its frames reuse their blocks.
void ReturnFreeHeapToSystem();

} // namespace platform
