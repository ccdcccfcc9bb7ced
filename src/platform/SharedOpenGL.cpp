#include "platform/SharedOpenGL.h"

#include <QOpenGLContext>

// Qt's own setter of the global share context (exported by Qt Gui, not declared in
// its public headers); the getter is QOpenGLContext::globalShareContext().
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace platform {

NoSharedOpenGL::NoSharedOpenGL() {
    if (QOpenGLContext::globalShareContext()) return;
    auto* standIn = new QOpenGLContext;
    qt_gl_set_global_share_context(standIn);
    m_standIn = standIn;
}

NoSharedOpenGL::~NoSharedOpenGL() {
    LeaveNone();
}

void NoSharedOpenGL::LeaveNone() {
    if (!m_standIn) return;
    auto* standIn = static_cast<QOpenGLContext*>(m_standIn);
    if (QOpenGLContext::globalShareContext() == standIn) qt_gl_set_global_share_context(nullptr);
    delete standIn;
    m_standIn = nullptr;
}

} // namespace platform
