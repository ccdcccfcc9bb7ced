#include "webrules/AddressText.h"

#include <QUrl>

namespace {

// The fully encoded component keeps every escape as the page wrote it ("%20",
// "%23", "%3F" stay escapes); only the bar, which the page writes bare between the
// parts of a command and which QUrl always escapes, is given back.
QString Component(QString encoded) {
    return encoded.replace(QLatin1String("%7C"), QLatin1String("|"), Qt::CaseInsensitive);
}

} // namespace

QString AddressText(const QUrl& url) {
    constexpr auto kForm = QUrl::FullyEncoded;
    QString text = url.scheme() + QLatin1Char(':');
    if (!url.authority(kForm).isEmpty() || url.toString(kForm).startsWith(text + QLatin1String("//")))
        text += QLatin1String("//") + url.authority(kForm);
    text += Component(url.path(kForm));
    if (url.hasQuery()) text += QLatin1Char('?') + Component(url.query(kForm));
    if (url.hasFragment()) text += QLatin1Char('#') + Component(url.fragment(kForm));
    return text;
}

bool IsRefusedPageAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("data") || scheme == QLatin1String("qrc");
}
