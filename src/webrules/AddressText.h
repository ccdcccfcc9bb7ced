#pragma once
// The text of an address as a page wrote it, for reading positions from it.
#include <QString>

class QUrl;

// Scheme, ":", "//" and the authority when there is one, path, "?" query and
// "#" fragment. Escapes stay as the page wrote them ("%20", "%23", "%3F"), and
// "|" comes out bare, as the page writes it between a command's parts (QUrl
// cannot tell a bare "|" from "%7C"); non-ASCII characters come out
// percent-encoded as UTF-8, the form the engine hands them over in. The engine
// has already lowered the case of the scheme and of the host.
QString AddressText(const QUrl& url);

// Addresses no window of ours shows, whatever asks (a link, a redirect, a popup):
// "data:" pages and "qrc:", the program's own resources. The scheme is compared
// without regard to case.
bool IsRefusedPageAddress(const QUrl& url);
