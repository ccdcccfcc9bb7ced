#pragma once
// The external-account sign-in window (QQ, Weibo, Weixin) of the login page.
#include <QString>

class QWidget;

// Opens the sign-in page `url` in its own window titled `title`, centred on the
// screen, after deleting the one opened before; the login page stays as it is.
void OpenExternalLogin(QWidget* loginPage, const QString& url, const QString& title);
