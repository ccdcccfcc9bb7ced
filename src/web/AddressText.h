#pragma once
// The text of an address as a page wrote it, for reading positions from it.
#include <QString>

class QUrl;

// Scheme, ":", "//" and the authority when there is one, path, "?" query and
// "#" fragment. Unlike QUrl's string forms this keeps "|" (and the other
// characters a URL does not need escaped) as written; non-ASCII characters come
// out percent-encoded as UTF-8, the form the engine hands them over in. The
// engine has already lowered the case of the scheme and of the host.
QString AddressText(const QUrl& url);
