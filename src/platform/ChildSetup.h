#pragma once
// What a launcher process's child does between fork and exec, for a QProcess's
// child-process modifier: a session of its own, the lowest priority (nice 19)
// that none of its threads can leave, every signal back to its default and unblocked, and no descriptor of the
// launcher's beyond standard input, output and error kept across exec.
// Async-signal-safe, as a child of a threaded process requires.
namespace platform {

void PrepareChildProcess();

} // namespace platform
