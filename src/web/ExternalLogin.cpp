#include "web/ExternalLogin.h"
#include "web/Log.h"

void OpenExternalLogin(QWidget*, const QString& url, const QString& title) {
    qCDebug(lcWeb) << "external sign-in" << title << url << "(no sign-in window yet)";
}
