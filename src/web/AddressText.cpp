/*
 * Rebuilds a URL's text from its parts, each encoded only for Unicode, so characters the parser
 * left unescaped stay as written.
 */
#include "web/AddressText.h"

#include <QUrl>

QString AddressText(const QUrl& url) {
    constexpr auto kForm = QUrl::EncodeUnicode;
    QString text = url.scheme() + QLatin1Char(':');
    if (!url.authority(kForm).isEmpty() || url.toString(kForm).startsWith(text + QLatin1String("//")))
        text += QLatin1String("//") + url.authority(kForm);
    text += url.path(kForm);
    if (url.hasQuery()) text += QLatin1Char('?') + url.query(kForm);
    if (url.hasFragment()) text += QLatin1Char('#') + url.fragment(kForm);
    return text;
}
