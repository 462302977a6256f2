#pragma once
// The CDDB server of the audio-CD look-up as the settings describe it.

#include "platform/cddb/CddbServer.h"

namespace platform {
class Settings;
}

namespace catalogs {

// The server from the settings (CDDBServer, CDDBProt, CDDBPort or HTTPPort, CGIPath, UseProxy,
// ProxyServer, ProxyPort, UseProxyAut, ProxyUser, with their host defaults) and the proxy
// password from the keyring, asked for only when the proxy needs it. A keyring that does not
// answer leaves the password empty and its reason in keyringError.
platform::CddbServer readCddbServer(const platform::Settings &settings, QString *keyringError = nullptr);

} // namespace catalogs
