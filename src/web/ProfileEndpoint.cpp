/*
 * Makes a hidden 1×1 native child whose window id names a message endpoint that clears the
 * profile's cache or cookies on request. The id is recorded with the profile when the endpoint
 * listens. A zero id leaves the widget without an endpoint.
 */
#include "web/ProfileEndpoint.h"

#include "ipc/Endpoint.h"
#include "ipc/Messages.h"
#include "web/Log.h"
#include "web/WebProfile.h"

ProfileEndpoint::ProfileEndpoint(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NativeWindow);
    setGeometry(0, 0, 1, 1);
    hide();
    m_id = static_cast<std::uint64_t>(winId());
    if (!m_id) return;
    m_endpoint = std::make_unique<ipc::Endpoint>(m_id, [this](const ipc::Message& m) -> std::int64_t {
        if (const auto clear = ipc::ClearBrowserData::From(m)) {
            qCDebug(lcWeb) << "login page" << m_id << "asked to clear its profile";
            ClearProfileData(clear->what == ipc::ClearBrowserData::What::Cookies);
        }
        return 0;
    });
    if (m_endpoint->IsListening())
        NoteProfileEndpoint(m_id);
    else
        qCWarning(lcWeb) << "login page" << m_id << "cannot listen";
}

ProfileEndpoint::~ProfileEndpoint() {
    // The endpoint is closed before its id is forgotten.
    m_endpoint.reset();
    if (m_id) ForgetProfileEndpoint(m_id);
}
