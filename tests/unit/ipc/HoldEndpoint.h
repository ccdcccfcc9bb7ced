#pragma once
// The other process of the link tests: an endpoint whose answers show what arrived.
#include "ipc/Link.h"

#include <QCoreApplication>
#include <QThread>

// Ask it to sleep for wParam milliseconds before it answers lParam.
inline constexpr std::uint32_t kSlowMessage = WM_USER + 100;

// A WM_COPYDATA is answered with the byte count of its text, a slow message with
// its lParam after wParam milliseconds, any other message with lParam - wParam.
inline int HoldEndpoint(ipc::WindowId id) {
    ipc::Endpoint endpoint(id, [](const ipc::Message& m) -> std::int64_t {
        if (m.id == WM_COPYDATA) return static_cast<std::int64_t>(m.text.size());
        if (m.id == kSlowMessage) {
            QThread::msleep(static_cast<unsigned long>(m.wParam));
            return m.lParam;
        }
        return m.lParam - static_cast<std::int64_t>(m.wParam);
    });
    if (!endpoint.IsListening()) return 2;
    return QCoreApplication::exec();
}
