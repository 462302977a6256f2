#include "host/schema/DatabaseCheck.h"

#include "host/schema/SchemaFile.h"
#include "host/schema/TableBuilder.h"
#include "host/schema/UpdateVersion.h"

#include <kit/controls/Language.h>
#include <kit/catalogue/CatalogueData.h>
#include <platform/core/Paths.h>
#include <platform/core/UiService.h>
#include <platform/db/Aliases.h>
#include <platform/db/Connection.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <stdexcept>

namespace host {

namespace {

SplashSink &sinkStore()
{
    static SplashSink sink;
    return sink;
}

void setProgress(int frame)
{
    if (sinkStore().setProgress)
        sinkStore().setProgress(frame);
}

void setTableText(const QString &text)
{
    if (sinkStore().setTableText)
        sinkStore().setTableText(text);
}

void repaint()
{
    if (sinkStore().repaint)
        sinkStore().repaint();
}

// A message of the language in use; fallback when the language file lacks it.
QString languageText(const char *id, const QString &fallback)
{
    kit::TLanguage lang(nullptr);
    lang.setLanguageFile(kit::languageFilePath());
    const QString text = lang.GetMessageText(QLatin1String(id));
    if (text == QLatin1String(id) || text.trimmed().isEmpty())
        return fallback;
    return text.trimmed();
}

// A pack failure, followed by the table's file name.
QString packErrorText(const QString &name)
{
    return languageText("PackErr", QStringLiteral("Ошибка сжатия")) + QLatin1Char(' ') + name;
}

void setStatusText(const QString &text)
{
    if (sinkStore().setStatusText)
        sinkStore().setStatusText(text);
}

// "<database>.bak-<version>", or with "-2", "-3"... when that copy exists already.
QString backupName(const QString &databaseFile)
{
    const QString base = databaseFile + QStringLiteral(".bak-") + QLatin1String(kProgramVersion);
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

// One connection of our own on an alias, closed and forgotten when it goes.
class AliasConnection {
public:
    AliasConnection(const QString &alias, bool create)
    {
        const QString folder = platform::db::checkedAliasFolder(alias);
        if (folder.isEmpty())
            throw std::runtime_error(QStringLiteral("Unknown alias: %1").arg(alias).toStdString());
        if (create && !QFileInfo::exists(folder) && !QDir().mkpath(folder))
            throw std::runtime_error(
                QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
        m_name = platform::db::uniqueConnectionName(QStringLiteral("BaseMaker"));
        m_db = platform::db::openConnection(platform::db::aliasDatabaseFile(alias), m_name, create);
    }
    ~AliasConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    AliasConnection(const AliasConnection &) = delete;
    AliasConnection &operator=(const AliasConnection &) = delete;

    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Both passes over the tables of an open file; file is its name as shown.
void checkTables(Schema &schema, QSqlDatabase &db, const QString &file, bool packAfter, bool packOnly);

QString schemaPath(const QString &schemaFile)
{
    if (QDir::isAbsolutePath(schemaFile))
        return schemaFile;
    return platform::joinPath(platform::programDir(), schemaFile);
}

} // namespace

CatalogueInUse::CatalogueInUse(const QString &file)
    : std::runtime_error(languageText("CatInUse", QStringLiteral("The catalogue file %1 is in use by another program."))
                             .arg(file)
                             .toStdString()),
      m_file(file)
{
}

void SetSplashSink(const SplashSink &sink)
{
    sinkStore() = sink;
}

const SplashSink &splashSink()
{
    return sinkStore();
}

void ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

int progressFrame(int i, int n)
{
    if (n <= 0)
        return 20;
    // Exact half-to-even on whole numbers: 20 * i / n.
    const long long num = 20LL * i;
    long long q = num / n;
    const long long r = num % n;
    if (2 * r > n || (2 * r == n && (q % 2) != 0))
        ++q;
    return static_cast<int>(q);
}

void ShowProgress(int i, int n)
{
    setProgress(progressFrame(i, n));
    repaint();
    ProcessMessages();
}

bool CheckDatabase(const QString &schemaFile, const QString &alias, bool packAfter, bool packOnly)
{
    setProgress(0);
    ProcessMessages();
    setTableText(QStringLiteral(" "));

    const QString path = schemaPath(schemaFile);
    if (!QFileInfo(path).isFile()) {
        platform::ui().message(nullptr, QStringLiteral("File Not Found - ") + path,
                               platform::MsgIcon::Error);
        return false;
    }
    Schema schema = readSchemaFile(path);

    AliasConnection conn(alias, true);
    const QString file = QDir::toNativeSeparators(conn.db().databaseName());
    try {
        checkTables(schema, conn.db(), file, packAfter, packOnly);
    } catch (const InUseError &) {
        // Whatever step met the lock, nothing of the file was changed.
        throw CatalogueInUse(file);
    }
    return true;
}

bool CheckDatabaseOrAsk(const QString &schemaFile, const QString &alias, bool packAfter, bool packOnly)
{
    for (;;) {
        try {
            return CheckDatabase(schemaFile, alias, packAfter, packOnly);
        } catch (const CatalogueInUse &e) {
            kit::TLanguage lang(nullptr);
            lang.setLanguageFile(kit::languageFilePath());
            if (!kit::AskRetryInUse(lang, e.file()))
                return false;
        }
    }
}

namespace {

void checkTables(Schema &schema, QSqlDatabase &db, const QString &file, bool packAfter, bool packOnly)
{
    TableBuilder builder(db);

    // A damaged file is only read: rebuilding indexes over a bad page could make it worse.
    auto damaged = [&file](const QString &problem) {
        return std::runtime_error(
            languageText("DbMalformed", QStringLiteral("The catalogue database %1 is damaged (%2)."))
                .arg(file, problem)
                .toStdString());
    };
    QString problem;
    if (!builder.schemaReadable(&problem))
        throw damaged(problem);
    if (builder.readOnly())
        throw std::runtime_error(
            languageText("DbReadOnly", QStringLiteral("The catalogue database %1 is read-only."))
                .arg(file)
                .toStdString());

    builder.useMemoryForRebuild();

    // Pass 1: what each table needs.
    if (!packOnly)
        for (SchemaTable &t : schema.Tables)
            builder.examine(t);

    // Converting rows or packing rewrites what is stored, so the whole file is checked first (it
    // reads every page). Otherwise only indexes are rebuilt, all in one transaction: the rebuild
    // reads every indexed table, and damage it meets undoes the whole check, file untouched.
    bool rewrites = packOnly || packAfter;
    for (const SchemaTable &t : schema.Tables)
        rewrites = rewrites || (t.TableState == SchemaTable::Alter && !builder.existingTableName(t.sqlName()).isEmpty());
    if (rewrites && !builder.quickCheck(&problem))
        throw damaged(problem);

    // Values about to be cut or converted: a copy of the file as it was comes first.
    bool lossy = false;
    for (const SchemaTable &t : schema.Tables)
        lossy = lossy || (!packOnly && builder.changesStoredValues(t));
    if (lossy) {
        const QString copy = backupName(db.databaseName());
        QString why;
        if (!builder.backupTo(copy, &why))
            throw std::runtime_error(
                languageText("DbBackupErr", QStringLiteral("The catalogue could not be copied to %1 (%2)."))
                    .arg(QDir::toNativeSeparators(copy), why)
                    .toStdString());
        setStatusText(languageText("DbBackup", QStringLiteral("Copy of the catalogue saved: %1"))
                          .arg(QDir::toNativeSeparators(copy)));
    }

    setProgress(0);
    repaint();

    // A table gone from a catalogue is made anew, empty, and the user is told which. The file
    // keeps how many of its schema's tables it held; a table a newer schema adds comes after all
    // older ones, so a missing table below that count, or with a later table present (a file
    // from before the count was kept), was lost; a new catalogue and an upgrade get their
    // tables silently.
    QStringList missing;
    const int recorded = packOnly ? 0 : builder.recordedTables();
    if (!packOnly) {
        bool laterExists = false;
        for (int n = static_cast<int>(schema.Tables.size()) - 1; n >= 0; --n) {
            const SchemaTable &t = schema.Tables[n];
            const bool exists = !builder.existingTableName(t.sqlName()).isEmpty();
            if (!exists && (laterExists || n < recorded))
                missing.prepend(t.FileName);
            laterExists = laterExists || exists;
        }
    }

    // Pass 2, in schema order.
    const int last = static_cast<int>(schema.Tables.size()) - 1;
    bool packed = false;
    QStringList packFailures;
    try {
        if (!rewrites)
            builder.begin();
        for (int n = 0; n <= last; ++n) {
            const SchemaTable &t = schema.Tables[n];
            setTableText(t.DisplayName);
            if (!packOnly)
                builder.apply(t, n);
            if (packOnly || packAfter) {
                if (builder.reindex(t.sqlName()) != 0)
                    platform::ui().message(nullptr, packErrorText(t.FileName), platform::MsgIcon::Error);
                else
                    packed = true;
            }
            ShowProgress(n, last);
        }
        if (!rewrites)
            builder.commit();
    } catch (const DamagedError &e) {
        if (!rewrites)
            builder.rollback();
        throw damaged(QString::fromUtf8(e.what()));
    } catch (...) {
        if (!rewrites)
            builder.rollback();
        throw;
    }
    if (!packOnly && last + 1 > recorded)
        builder.recordTables(last + 1);
    if (!missing.isEmpty())
        platform::ui().message(nullptr,
                               languageText("DbTableMade", QStringLiteral("The catalogue %1 had no table %2: it was made anew, empty."))
                                   .arg(file, missing.join(QStringLiteral(", "))),
                               platform::MsgIcon::Warning);
    // Compacting works on the whole file, so it runs once after the last table.
    if (packed) {
        QString why;
        if (builder.vacuum(&why) != 0)
            platform::ui().message(nullptr,
                                   packErrorText(QFileInfo(db.databaseName()).fileName())
                                       + QStringLiteral("\n") + why,
                                   platform::MsgIcon::Error);
    }
}

} // namespace

int PackTable(const QString &tableName, const QString &alias)
{
    try {
        if (platform::db::aliasFolder(alias).isEmpty()
            || !QFileInfo::exists(platform::db::aliasDatabaseFile(alias)))
            return 1;
        AliasConnection conn(alias, false);
        TableBuilder builder(conn.db());
        QString name = tableName;
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
        const int rc = builder.reindex(name);
        if (rc != 0)
            return rc;
        return builder.vacuum();
    } catch (const std::exception &) {
        return 1;
    }
}

} // namespace host
