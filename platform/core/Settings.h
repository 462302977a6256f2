#pragma once
// The program's settings in the registry store, and the desktop keyring for the one secret.
#include "platform/core/Registry.h"

#include <QString>

#include <memory>

namespace platform {

// The desktop keyring, where the proxy password lives. Replaceable for tests.
class SecretStore {
public:
    enum Status { Ok, NotFound, Unavailable, Failed };
    virtual ~SecretStore() = default;
    virtual Status read(const QString &service, const QString &key, QString &secret,
                        QString &error) = 0;
    virtual Status write(const QString &service, const QString &key, const QString &secret,
                         QString &error) = 0;
    virtual Status remove(const QString &service, const QString &key, QString &error) = 0;
};

// The keyring through qtkeychain (Secret Service, KWallet...). Waits for each answer in a local
// event loop, at most timeoutMs.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(int timeoutMs = 15000) : m_timeoutMs(timeoutMs) {}
    Status read(const QString &service, const QString &key, QString &secret, QString &error) override;
    Status write(const QString &service, const QString &key, const QString &secret,
                 QString &error) override;
    Status remove(const QString &service, const QString &key, QString &error) override;

private:
    int m_timeoutMs;
};

// The store in use: KeychainSecretStore unless setSecretStore() gave another (not owned;
// nullptr restores the keyring).
SecretStore &secretStore();
void setSecretStore(SecretStore *store);

// The settings section: key "Software\Varnel", section "Catalog" of the per-user registry.
//
// - Bool: written as the string "0" or "1"; read as a whole number (a string is converted,
//   a DWORD taken as it is), true when not 0; a text that is no number gives the default.
// - Integer: written as a DWORD, except when the value already exists as a string: then the
//   decimal text is written as a string. A DWORD reads back as a signed 32-bit number, so
//   0x8000000F comes back as -2147483633 and is written back unchanged.
// - String: written and read unchanged. A DWORD read as a string gives its decimal text.
// - String255: a string cut to 255 characters on writing.
// A missing value or key always gives the caller's default; a binary value read as one of
// these types gives the default too. A damaged store file throws RegistryError.
//
// The proxy password is never written to the store: it goes to the keyring only.
class Settings {
public:
    static constexpr int MaxShortString = 255;
    static inline const QString Root = QStringLiteral("Software\\Varnel");
    static inline const QString DefaultSection = QStringLiteral("Catalog");
    static inline const QString KeychainService = QStringLiteral("Varnel Catalog");
    static inline const QString ProxyPassName = QStringLiteral("ProxyPass");

    // On the user's store, or on the given one (not owned) for tests.
    explicit Settings(RegistryStore *store = nullptr, const QString &section = DefaultSection);

    // "Software\Varnel\Catalog": the registry key of the section (also for the grid layouts).
    QString key() const { return m_key; }
    static QString catalogKey() { return Root + QLatin1Char('\\') + DefaultSection; }
    RegistryStore &store() { return *m_store; }

    bool ReadBool(const QString &name, bool defaultValue) const;
    int ReadInteger(const QString &name, int defaultValue) const;
    QString ReadString(const QString &name, const QString &defaultValue) const;

    // Writing "ProxyPass" through these throws std::logic_error, and ReadString("ProxyPass")
    // always gives the default: the password goes through ReadProxyPass/WriteProxyPass only.
    void WriteBool(const QString &name, bool value);
    void WriteInteger(const QString &name, int value);
    void WriteString(const QString &name, const QString &value);
    void WriteString255(const QString &name, const QString &value);

    bool ValueExists(const QString &name) const;
    bool DeleteValue(const QString &name);

    // The proxy password from the keyring. When the keyring does not answer: an empty text,
    // ok = false and the reason in error. A password that was never stored is empty with ok.
    QString ReadProxyPass(bool *ok = nullptr, QString *error = nullptr) const;
    // Stores the password in the keyring (an empty one removes it). Returns false with the
    // reason when no keyring took it: then it is stored nowhere, and the caller tells the user
    // (message id "PassNoKeyring"). A copy in the clear left by an older store is removed.
    bool WriteProxyPass(const QString &password, QString *error = nullptr);

private:
    std::unique_ptr<RegistryStore> m_own;
    RegistryStore *m_store;
    QString m_key;
};

} // namespace platform
