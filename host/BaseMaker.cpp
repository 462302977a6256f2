/*
 * Checks or rebuilds the tables of a database against a schema file, and packs them, while
 * reporting progress to a splash screen through optional callbacks. CheckDatabase opens its own
 * connection on the alias, lets TableBuilder examine every table first and then apply the changes
 * in schema order, reindexing each table as asked. It compacts the whole file once at the end.
 * PackTable does the reindex and compaction for a single table. The splash callbacks live in one
 * shared SplashSink that SetSplashSink replaces, and a callback left empty is simply skipped.
 */
#include "BaseMaker.h"

#include "SchemaFile.h"
#include "TableBuilder.h"

#include <kit/Language.h>
#include <platform/core/Paths.h>
#include <platform/core/UiService.h>
#include <platform/db/Aliases.h>
#include <platform/db/Connection.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

namespace host {

namespace {

SplashSink &sinkStore()
{
    // A function-local static, so the sink exists on first use and the three helpers below always
    // see what SetSplashSink stored last.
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

// A pack failure, followed by the table's file name; the text of the language in use.
QString packErrorText(const QString &name)
{
    const QString id = QStringLiteral("PackErr");
    kit::TLanguage lang(nullptr);
    lang.setLanguageFile(kit::languageFilePath());
    // A lookup that gives back the id itself or only blank text falls back to the built-in text
    // below.
    QString text = lang.GetMessageText(id);
    if (text == id || text.trimmed().isEmpty())
        text = QStringLiteral("Ошибка сжатия");
    return text.trimmed() + QLatin1Char(' ') + name;
}

// One connection of our own on an alias, closed and forgotten when it goes.
class AliasConnection {
public:
    // Throws std::runtime_error for an alias with no folder, or, when create is set, for a folder
    // that is missing and cannot be made; create is passed on to openConnection as well.
    AliasConnection(const QString &alias, bool create)
    {
        const QString folder = platform::db::aliasFolder(alias);
        if (folder.isEmpty())
            throw std::runtime_error(QStringLiteral("Unknown alias: %1").arg(alias).toStdString());
        if (create && !QFileInfo::exists(folder) && !QDir().mkpath(folder))
            throw std::runtime_error(
                QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
        // The counter gives each connection its own Qt connection name, BaseMaker1 then BaseMaker2
        // and so on, so that two of them can be open at the same time.
        static int counter = 0;
        m_name = QStringLiteral("BaseMaker%1").arg(++counter);
        m_db = platform::db::openConnection(platform::db::aliasDatabaseFile(alias), m_name, create);
    }
    ~AliasConnection()
    {
        m_db.close();
        // The handle is closed and replaced by an empty one before removeDatabase, because Qt
        // warns and keeps the connection while a QSqlDatabase still refers to it.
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

QString schemaPath(const QString &schemaFile)
{
    // A relative name such as "base.sch" is taken from the program's folder, not from the current
    // directory.
    if (QDir::isAbsolutePath(schemaFile))
        return schemaFile;
    return platform::joinPath(platform::programDir(), schemaFile);
}

} // namespace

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
    // With no range at all, the bar is shown as full.
    if (n <= 0)
        return 20;
    // Exact half-to-even on whole numbers: 20 * i / n.
    const long long num = 20LL * i;
    long long q = num / n;
    const long long r = num % n;
    // Rounds 20 * i / n half to even: i = 3, n = 8 gives 60 / 8, so q = 7 and r = 4; 2r equals n
    // and q is odd, so the frame is 8. i = 1, n = 8 gives q = 2, r = 4, and q stays 2.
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

    // Returns false only when the schema file is missing; exceptions from the connection, the
    // schema reader or the builder are not caught here, and pack failures are reported but still
    // return true.
    const QString path = schemaPath(schemaFile);
    if (!QFileInfo(path).isFile()) {
        platform::ui().message(nullptr, QStringLiteral("File Not Found - ") + path,
                               platform::MsgIcon::Error);
        return false;
    }
    Schema schema = readSchemaFile(path);

    // create is true, so a missing alias folder is made first.
    AliasConnection conn(alias, true);
    TableBuilder builder(conn.db());

    // Pass 1: what each table needs.
    if (!packOnly)
        for (SchemaTable &t : schema.Tables)
            builder.examine(t);

    setProgress(0);
    repaint();

    // Pass 2, in schema order.
    const int last = static_cast<int>(schema.Tables.size()) - 1;
    bool packed = false;
    QStringList packFailures;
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
        // Frames run from 0 to 20 over the tables: with five tables (last = 4) they are 0, 5, 10,
        // 15, 20, and a single table (last = 0) goes straight to 20.
        ShowProgress(n, last);
    }
    // Compacting works on the whole file, so it runs once after the last table.
    if (packed) {
        QString why;
        if (builder.vacuum(&why) != 0)
            platform::ui().message(nullptr,
                                   packErrorText(QFileInfo(conn.db().databaseName()).fileName())
                                       + QStringLiteral("\n") + why,
                                   platform::MsgIcon::Error);
    }
    return true;
}

int PackTable(const QString &tableName, const QString &alias)
{
    try {
        // An unknown alias or a database file that does not exist gives 1, before any connection
        // is opened, so nothing is created.
        if (platform::db::aliasFolder(alias).isEmpty()
            || !QFileInfo::exists(platform::db::aliasDatabaseFile(alias)))
            return 1;
        AliasConnection conn(alias, false);
        TableBuilder builder(conn.db());
        QString name = tableName;
        // Only the part before the first dot is used as the table name, so an extension given with
        // the name is dropped.
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
        const int rc = builder.reindex(name);
        if (rc != 0)
            return rc;
        // Gives 0, or the nonzero code of the reindex or of the compaction that failed.
        return builder.vacuum();
    } catch (const std::exception &) {
        return 1;
    }
}

} // namespace host
