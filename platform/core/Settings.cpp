/*
 * Keeps the program's settings as values under one key of a RegistryStore, and the proxy password
 * in a SecretStore instead. Each Settings call maps to store calls on m_key, converting between
 * DWORD and string on the way. The password goes through secretStore(), which is the keychain
 * store unless setSecretStore() put in another; each KeychainSecretStore method builds one
 * qtkeychain job and blocks in runJob until it finishes or times out. The value-writing methods
 * refuse the password's name and ReadString never returns it, so it can only travel through
 * ReadProxyPass and WriteProxyPass.
 */
#include "platform/core/Settings.h"

#include "platform/core/IniFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <stdexcept>

namespace platform {
namespace {

// A function-local static returned by reference, so that setSecretStore can assign it and
// secretStore read it; nullptr means no override.
SecretStore *&secretOverride()
{
    static SecretStore *store = nullptr;
    return store;
}

// Keeps at most MaxShortString UTF-16 units. Example: in a 300-unit text whose zero-based unit 254
// opens a surrogate pair, n drops from 255 to 254, so 254 units come back rather than a lone high
// half.
QString cut255(const QString &value)
{
    if (value.size() <= Settings::MaxShortString)
        return value;
    qsizetype n = Settings::MaxShortString;
    if (value.at(n - 1).isHighSurrogate())
        --n; // never leave half a character
    return value.left(n);
}

// Compared without case, so "proxypass" is refused too; every write method runs this first,
// directly or through WriteString.
void refuseSecret(const QString &name)
{
    if (name.compare(Settings::ProxyPassName, Qt::CaseInsensitive) == 0)
        throw std::logic_error("The proxy password is kept in the keyring only");
}

// Runs one keychain job to its end (or the time-out) in a local event loop.
SecretStore::Status runJob(QKeychain::Job *job, int timeoutMs, QString &error,
                           std::function<void(QKeychain::Job *)> onDone = {})
{
    // The jobs need Qt's event loop; without an application object the job is deleted unstarted
    // and the keyring counts as unavailable.
    if (!QCoreApplication::instance()) {
        delete job;
        error = QStringLiteral("No keyring without an application object");
        return SecretStore::Unavailable;
    }
    struct Result {
        bool done = false;
        QKeychain::Error code = QKeychain::NoError;
        QString text;
    };
    // Shared with the finished handler, which can run after this frame has returned when the job
    // ends after the time-out; the QPointer likewise goes null once the loop is destroyed, so a
    // late answer never quits a dead loop.
    auto result = std::make_shared<Result>();
    QEventLoop loop;
    QPointer<QEventLoop> loopPtr(&loop);
    job->setAutoDelete(true); // also cleans up a job that outlives a time-out
    QObject::connect(job, &QKeychain::Job::finished, job, [result, loopPtr, onDone](QKeychain::Job *j) {
        result->done = true;
        result->code = j->error();
        result->text = j->errorString();
        if (onDone && j->error() == QKeychain::NoError)
            onDone(j);
        if (loopPtr)
            loopPtr->quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // The job may report before start() returns; the loop is entered only when it has not, and
    // user input stays blocked while waiting.
    if (!result->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Still not done after the loop: the timer ended it, so this counts as no answer.
    if (!result->done) {
        error = QStringLiteral("The keyring did not answer");
        return SecretStore::Unavailable;
    }
    error = result->text;
    // Not-found is a normal answer, so its text is dropped; no backend or no support means
    // Unavailable, anything else Failed.
    switch (result->code) {
    case QKeychain::NoError: error.clear(); return SecretStore::Ok;
    case QKeychain::EntryNotFound: error.clear(); return SecretStore::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return SecretStore::Unavailable;
    default: return SecretStore::Failed;
    }
}

} // namespace

SecretStore::Status KeychainSecretStore::read(const QString &service, const QString &key,
                                              QString &secret, QString &error)
{
    secret.clear();
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    // secret is filled only when the job ends with NoError, since runJob calls onDone only then;
    // otherwise it stays cleared.
    return runJob(job, m_timeoutMs, error, [&secret](QKeychain::Job *j) {
        secret = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
    });
}

SecretStore::Status KeychainSecretStore::write(const QString &service, const QString &key,
                                               const QString &secret, QString &error)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    // The keyring must never quietly fall back to a plain file.
    job->setInsecureFallback(false);
    return runJob(job, m_timeoutMs, error);
}

SecretStore::Status KeychainSecretStore::remove(const QString &service, const QString &key,
                                                QString &error)
{
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    return runJob(job, m_timeoutMs, error);
}

SecretStore &secretStore()
{
    static KeychainSecretStore keychain;
    return secretOverride() ? *secretOverride() : keychain;
}

void setSecretStore(SecretStore *store)
{
    secretOverride() = store;
}

// An empty section makes the key Root itself; without a store the object creates the user's store
// and owns it through m_own.
Settings::Settings(RegistryStore *store, const QString &section)
    : m_store(store), m_key(section.isEmpty() ? Root : Root + QLatin1Char('\\') + section)
{
    if (!m_store) {
        m_own = std::make_unique<RegistryStore>();
        m_store = m_own.get();
    }
}

bool Settings::ReadBool(const QString &name, bool defaultValue) const
{
    return ReadInteger(name, defaultValue ? 1 : 0) != 0;
}

// A DWORD is taken as signed, e.g. 0xFFFFFFFF gives -1; a string that parseInt32 rejects, a binary
// value or a missing one gives defaultValue.
int Settings::ReadInteger(const QString &name, int defaultValue) const
{
    switch (m_store->valueType(m_key, name)) {
    case RegType::Dword:
        return int(qint32(m_store->readDword(m_key, name)));
    case RegType::String: {
        int n = 0;
        return parseInt32(m_store->readString(m_key, name), n) ? n : defaultValue;
    }
    default:
        return defaultValue;
    }
}

QString Settings::ReadString(const QString &name, const QString &defaultValue) const
{
    if (name.compare(ProxyPassName, Qt::CaseInsensitive) == 0)
        return defaultValue; // never taken from the store, whatever an old one left there
    switch (m_store->valueType(m_key, name)) {
    case RegType::String:
        return m_store->readString(m_key, name);
    // A DWORD gives its signed decimal text, e.g. 0xFFFFFFFE reads as "-2".
    case RegType::Dword:
        return QString::number(qint32(m_store->readDword(m_key, name)));
    default:
        return defaultValue;
    }
}

// Always a string, whatever type the value had before; ReadBool reads it back as a number through
// ReadInteger.
void Settings::WriteBool(const QString &name, bool value)
{
    refuseSecret(name);
    m_store->writeString(m_key, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void Settings::WriteInteger(const QString &name, int value)
{
    refuseSecret(name);
    // An existing string value stays a string: with "12" stored, WriteInteger(5) writes "5";
    // otherwise -1 is stored as the DWORD 0xFFFFFFFF.
    if (m_store->valueType(m_key, name) == RegType::String)
        m_store->writeString(m_key, name, QString::number(value));
    else
        m_store->writeDword(m_key, name, quint32(value));
}

void Settings::WriteString(const QString &name, const QString &value)
{
    refuseSecret(name);
    m_store->writeString(m_key, name, value);
}

void Settings::WriteString255(const QString &name, const QString &value)
{
    WriteString(name, cut255(value));
}

bool Settings::ValueExists(const QString &name) const
{
    return m_store->valueExists(m_key, name);
}

bool Settings::DeleteValue(const QString &name)
{
    return m_store->deleteValue(m_key, name);
}

QString Settings::ReadProxyPass(bool *ok, QString *error) const
{
    QString secret, why;
    const SecretStore::Status st = secretStore().read(KeychainService, ProxyPassName, secret, why);
    // A missing entry is no failure: ok is true and the result empty.
    const bool good = st == SecretStore::Ok || st == SecretStore::NotFound;
    if (ok)
        *ok = good;
    if (error)
        *error = good ? QString() : why;
    return st == SecretStore::Ok ? secret : QString();
}

bool Settings::WriteProxyPass(const QString &password, QString *error)
{
    QString why;
    const SecretStore::Status st = password.isEmpty()
        ? secretStore().remove(KeychainService, ProxyPassName, why)
        : secretStore().write(KeychainService, ProxyPassName, password, why);
    // Removing an entry that is not there counts as success; a failed write or removal does not,
    // yet the clear copy below is deleted either way.
    const bool good = st == SecretStore::Ok || (password.isEmpty() && st == SecretStore::NotFound);
    // A password that some older store kept in the clear is never read: it goes at any write.
    if (m_store->valueExists(m_key, ProxyPassName))
        m_store->deleteValue(m_key, ProxyPassName);
    if (error)
        *error = good ? QString() : why;
    return good;
}

} // namespace platform
