#include "Settings.h"

#include "IniFile.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <stdexcept>

namespace platform {
namespace {

// The public CDDB service proposed until the user picks another.
const QString DefaultCddbServer = QStringLiteral("gnudb.gnudb.org");

QList<SettingInfo> buildCatalogue()
{
    using T = SettingType;
    const QString prog = programDir();
    const QString data = writableDataDir();
    auto b = [](const char *name, bool def) { return SettingInfo{QString::fromLatin1(name), T::Bool, def, {}}; };
    auto i = [](const char *name, int def) { return SettingInfo{QString::fromLatin1(name), T::Integer, def, {}}; };
    auto s = [](const char *name, const QString &def) { return SettingInfo{QString::fromLatin1(name), T::String, def, {}}; };
    auto s255 = [](const char *name, const QString &def) {
        return SettingInfo{QString::fromLatin1(name), T::String255, def, {}};
    };
    auto none = [](const char *name, T type) {
        return SettingInfo{QString::fromLatin1(name), type, QVariant(), {}, false};
    };

    // The settings dialog writes these, in this order.
    QList<SettingInfo> c = {
        b("BookInfo", true),
        b("BookContent", true),
        b("BookNote", true),
        b("BookPlace", true),
        b("ShowAddBookInfo", true),
        s255("DefFormats", {}),
        s255("DefBinding", {}),
        s255("DefCondition", {}),
        s255("DefPubPlace", {}),
        s255("DefPubOrg", {}),
        s255("DefLanguages", {}),
        s("BookReader", {}),
        b("VideoInfo", true),
        b("VideoContent", true),
        b("VideoNote", true),
        b("VideoPlace", true),
        b("ShowAddVideoInfo", true),
        b("CDInfo", true),
        b("CDContent", true),
        b("CDNote", true),
        b("ShowAddCDInfo", true),
        b("AddQuery", true),
        b("AddEmpty", true),
        b("CheckOnLoadBook", true),
        b("CheckOnLoadVideo", true),
        b("CheckOnLoadCD", true),
        b("CheckOnLoadComp", true),
        b("PackOnCheckBook", false),
        b("PackOnCheckVideo", false),
        b("PackOnCheckCD", false),
        b("PackOnCheckComp", false),
        s("CurLanguage", QStringLiteral("english.lng")),
        i("DefaultBookState", -1),
        i("DefaultVideoState", 1),
        i("DefaultCDState", 1),
        i("DefaultDataState", 1),
        s("BReportPath", joinPath(prog, QStringLiteral("reports/books"))),
        s("VReportPath", joinPath(prog, QStringLiteral("reports/video"))),
        s("BookFiles", joinPath(data, QStringLiteral("BookFiles"))),
        SettingInfo{QStringLiteral("BookCollectAuthorStr"), T::String255, QString(), QStringLiteral("BAuthorS")},
        i("OutBookColor", 255),
        i("OutVideoColor", 255),
        i("OutAudioColor", 255),
        i("OutDataColor", 255),
        i("BookCollectAuthors", 2),
        s255("ExlibImageType", {}),
        b("OutFirst", true),
        b("AddSprQuery", true),
        b("CreateDesktopShortcut", true),
        s255("CDDBServer", DefaultCddbServer),
        s255("CDDBServers", DefaultCddbServer),
        s255("CDDBPort", QStringLiteral("8880")),
        s255("HTTPPort", QStringLiteral("80")),
        s255("CGIPath", QStringLiteral("/~cddb/cddb.cgi")),
        s255("ProxyServer", {}),
        s255("ProxyPort", {}),
        s255("ProxyUser", {}),
        s255("ProxyPass", {}), // lives in the keyring, never in the store
        i("CDDBProt", 1),
        b("UseProxy", false),
        b("UseProxyAut", false),
        s("FontName", QStringLiteral("Arial")),
        i("FontSize", 8),
        i("FontStyle", 0),
        // Kept outside the dialog.
        SettingInfo{QStringLiteral("LastStartVersion"), T::String, QStringLiteral("1.4.5"), {}, false},
        none("RememberBook", T::Integer),
        none("LastPathImage", T::String),
        none("DataInfo", T::Bool),
        none("DataNote", T::Bool),
        none("ShowAddDataInfo", T::Bool),
        none("ScanHidden", T::Bool),
        none("ScanReadOnly", T::Bool),
        none("ScanSystem", T::Bool),
        none("SaveScanParams", T::Bool),
        none("ScanMask", T::String),
        none("ScanDisc", T::String),
    };
    return c;
}

SecretStore *&secretOverride()
{
    static SecretStore *store = nullptr;
    return store;
}

QString cut255(const QString &value)
{
    if (value.size() <= Settings::MaxShortString)
        return value;
    qsizetype n = Settings::MaxShortString;
    if (value.at(n - 1).isHighSurrogate())
        --n; // never leave half a character
    return value.left(n);
}

void refuseSecret(const QString &name)
{
    if (name.compare(Settings::ProxyPassName, Qt::CaseInsensitive) == 0)
        throw std::logic_error("The proxy password is kept in the keyring only");
}

// Runs one keychain job to its end (or the time-out) in a local event loop.
SecretStore::Status runJob(QKeychain::Job *job, int timeoutMs, QString &error,
                           std::function<void(QKeychain::Job *)> onDone = {})
{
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
    if (!result->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!result->done) {
        error = QStringLiteral("The keyring did not answer");
        return SecretStore::Unavailable;
    }
    error = result->text;
    switch (result->code) {
    case QKeychain::NoError: error.clear(); return SecretStore::Ok;
    case QKeychain::EntryNotFound: error.clear(); return SecretStore::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return SecretStore::Unavailable;
    default: return SecretStore::Failed;
    }
}

} // namespace

const QList<SettingInfo> &settingsCatalogue()
{
    // Some defaults are paths under the program and data folders: built again when those move
    // (tests), which is the only time earlier references become stale.
    static QList<SettingInfo> catalogue;
    static QString builtFor;
    const QString folders = programDir() + QLatin1Char('\n') + writableDataDir();
    if (catalogue.isEmpty() || builtFor != folders) {
        catalogue = buildCatalogue();
        builtFor = folders;
    }
    return catalogue;
}

const SettingInfo *findSetting(const QString &name)
{
    for (const SettingInfo &s : settingsCatalogue())
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QVariant settingDefault(const QString &name)
{
    const SettingInfo *s = findSetting(name);
    return s ? s->hostDefault : QVariant();
}

SecretStore::Status KeychainSecretStore::read(const QString &service, const QString &key,
                                              QString &secret, QString &error)
{
    secret.clear();
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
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
    case RegType::Dword:
        return QString::number(qint32(m_store->readDword(m_key, name)));
    default:
        return defaultValue;
    }
}

bool Settings::ReadBool(const QString &name) const
{
    return ReadBool(name, settingDefault(name).toBool());
}

int Settings::ReadInteger(const QString &name) const
{
    return ReadInteger(name, settingDefault(name).toInt());
}

QString Settings::ReadString(const QString &name) const
{
    return ReadString(name, settingDefault(name).toString());
}

void Settings::WriteBool(const QString &name, bool value)
{
    refuseSecret(name);
    m_store->writeString(m_key, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void Settings::WriteInteger(const QString &name, int value)
{
    refuseSecret(name);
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
    const bool good = st == SecretStore::Ok || (password.isEmpty() && st == SecretStore::NotFound);
    // A password that some older store kept in the clear is never read: it goes at any write.
    if (m_store->valueExists(m_key, ProxyPassName))
        m_store->deleteValue(m_key, ProxyPassName);
    if (error)
        *error = good ? QString() : why;
    return good;
}

} // namespace platform
