#pragma once
// The message link between the launcher's processes: posts, sends with an answer
// and "is a window", over local sockets, one endpoint per window id.
#include "ipc/Endpoint.h"
#include "ipc/Message.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ipc {

// The folder of the endpoints: $XDG_RUNTIME_DIR/6182Orvane-<display>/ (created 0700), else
// /tmp/6182Orvane-<display>-<uid>/; when that is not this user's own (another user made it first), the
// same name in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache). The path ends with "/". A folder
// that is not this user's own, or that others may enter, is never used; "" when there is none.
std::string EndpointFolder();
// The ids of the endpoint sockets in the folder, ascending; a socket left by a dead process is listed too
// (EndpointListens tells them apart).
std::vector<WindowId> EndpointsInFolder();

// Posts a message to the window's endpoint; returns at once (false when there is no endpoint).
// Messages posted to one window arrive in the order they were posted.
//
// Each thread keeps one connection per target window and reconnects when it broke. Call from a thread with a
// Qt event loop (the UI thread, or a QThread). A post also fails when the text is not UTF-8, the message
// exceeds the frame limit, or a megabyte of earlier posts still waits for a target that does not read.
bool PostMessage(WindowId to, const Message& m);
// Sends and waits for the answer, as SendMessage does; 0 at once when the window is gone, 0 after timeoutMs
// without answer (a negative timeout waits without limit). The calling thread dispatches nothing while it
// waits; a send to an endpoint of the calling thread calls its handler directly.
std::int64_t SendMessage(WindowId to, const Message& m, int timeoutMs = 10000);
// A process listens on the window's endpoint: a connection to it succeeds. Whether a
// window itself still exists is a question for the X server: a process that is
// stopped or too busy to accept may fail this test and still have its window.
bool EndpointListens(WindowId w);

} // namespace ipc
