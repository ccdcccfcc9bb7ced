#pragma once
// The external-account sign-in window (QQ, Weibo, Weixin) of the login page.
#include <QString>

class QWidget;

// Opens the sign-in page `url` in its own window titled `title`, replacing the
// previous one. Not built yet: the login page stays as it is.
void OpenExternalLogin(QWidget* loginPage, const QString& url, const QString& title);
