#pragma once
// The message-link endpoint of a page process before it has a game window: a
// hidden native child of the login background, noted in the process's profile
// slot, so that "清除缓存" can ask a process that shows only its login page to
// clear its profile. A child, never a top-level window, so that nobody takes it
// for a launcher's main window.
#include <QWidget>
#include <cstdint>
#include <memory>

namespace ipc {
class Endpoint;
}

class ProfileEndpoint : public QWidget {
    Q_OBJECT
public:
    explicit ProfileEndpoint(QWidget* parent);
    ~ProfileEndpoint() override;

private:
    std::uint64_t m_id = 0;
    std::unique_ptr<ipc::Endpoint> m_endpoint;
};
