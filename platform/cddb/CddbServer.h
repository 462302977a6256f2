#pragma once
// Where a CDDB look-up goes: protocol, server, CGI path and HTTP proxy.
#include <QString>

namespace platform {

// Where and how to look a disc up.
struct CddbServer {
    enum Protocol { Cddbp = 0, Http = 1 }; // the numbers the settings store
    Protocol protocol = Http;
    QString host;
    QString port;                 // text, as the settings hold it; checked when a look-up starts
    QString cgiPath = QStringLiteral("/~cddb/cddb.cgi"); // HTTP only
    // An HTTP proxy, for HTTP look-ups only.
    bool useProxy = false;
    QString proxyHost;
    QString proxyPort;
    bool proxyAuth = false;
    QString proxyUser;
    QString proxyPassword;        // never shown, logged or written anywhere
};

} // namespace platform
