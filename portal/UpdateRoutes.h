#pragma once
// The update server: "/update/ConfigOrvn.htm" and the published program file.
//
// Options (read from the portal's command line; other options are ignored):
//   --publish FILE          the program file to publish (none: the configuration
//                           address answers 404)
//   --download-host NAME    host name of the download address (default
//                           "download.localhost", which libcurl resolves to the
//                           loopback address itself); the port is the portal's
//   --publish-version V     the version whose digits end the published key
//                           (default 3.0.0.1)
//
// Control address (every call starts again from the options above):
//   /__control/update?publish=FILE&version=V&key=K&keycase=upper&addr=A
//                     &status=N&short=N&rate=N
//     key      publish this key instead of the file's own
//     keycase  upper: the file's key in upper-case hexadecimal
//     addr     publish this download address instead
//     status   answer the download with this status and an error page
//     short    announce N bytes more than the file has and end the body early
//     rate     send the file at N bytes a second
#include <httplib.h>

void AddUpdateRoutes(httplib::Server& server, int argc, char** argv);
