/*
 * Builds the CDDB server description from the settings. Each read falls back to its default in the
 * settings catalogue, and the proxy fields are filled only when a proxy is used.
 */
#include "catalogs/CddbSettings.h"
#include "catalogs/SettingsCatalogue.h"

#include "platform/core/Settings.h"

namespace catalogs {

platform::CddbServer readCddbServer(const platform::Settings &s, QString *keyringError)
{
    using platform::CddbServer;
    CddbServer out;
    // A CDDBProt of 0 selects CDDBP, which reads CDDBPort. Any other value selects HTTP, which
    // reads HTTPPort. The catalogue default of 1 therefore gives HTTP on port "80".
    out.protocol = readInteger(s, QStringLiteral("CDDBProt")) == 0 ? CddbServer::Cddbp : CddbServer::Http;
    out.host = readString(s, QStringLiteral("CDDBServer")).trimmed();
    out.port = readString(s, out.protocol == CddbServer::Cddbp ? QStringLiteral("CDDBPort")
                                                               : QStringLiteral("HTTPPort")).trimmed();
    out.cgiPath = readString(s, QStringLiteral("CGIPath")).trimmed();
    out.useProxy = readBool(s, QStringLiteral("UseProxy"));
    // Without a proxy, the proxy fields keep their defaults and the keyring is never asked.
    if (!out.useProxy)
        return out;
    out.proxyHost = readString(s, QStringLiteral("ProxyServer")).trimmed();
    out.proxyPort = readString(s, QStringLiteral("ProxyPort")).trimmed();
    out.proxyAuth = readBool(s, QStringLiteral("UseProxyAut"));
    if (out.proxyAuth) {
        // The user name is used as stored, without trimming, unlike the host and port fields.
        out.proxyUser = readString(s, QStringLiteral("ProxyUser"));
        bool ok = true;
        QString why;
        out.proxyPassword = s.ReadProxyPass(&ok, &why);
        // The reason is reported only when the keyring read fails and the caller passed a place
        // for it.
        if (!ok && keyringError)
            *keyringError = why;
    }
    return out;
}

} // namespace catalogs
