/*
 * Upgrades catalogue databases at start. CheckVersion reads a target version and one statement
 * section per catalogue from UpdateDB.ini in the program folder. For each catalogue that was found
 * and whose recorded version is older, runStatements runs that section in one transaction, and the
 * new version is then stored in settings. compareVersions orders dotted versions part by part. The
 * first exception thrown stops the loop and leaves the remaining catalogues for the next start.
 */
#include "host/schema/UpdateVersion.h"

#include "host/schema/SplashSink.h"

#include <platform/core/IniFile.h>
#include <platform/core/Paths.h>
#include <platform/core/Settings.h>
#include <platform/db/Aliases.h>
#include <platform/db/Connection.h>

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace host {

namespace {

void splashProgress(int frame)
{
    if (splashSink().setProgress)
        splashSink().setProgress(frame);
}

// Leading digits as a number and the rest of a part.
void splitPart(const QString &part, qulonglong &number, QString &rest)
{
    // Splits "12b" into 12 and "b". An empty or digitless part gives 0, since toULongLong of empty
    // text fails to 0.
    qsizetype i = 0;
    while (i < part.size() && part.at(i).isDigit())
        ++i;
    number = part.left(i).toULongLong();
    rest = part.mid(i);
}

// Runs one catalogue's statements in one transaction. Throws on the first failure after
// rolling back.
void runStatements(const QString &alias, const QStringList &lines)
{
    const QString file = platform::db::aliasDatabaseFile(alias);
    if (file.isEmpty() || !QFileInfo::exists(file))
        throw std::runtime_error("the catalogue has no database");
    // A unique connection name lets removeDatabase drop only this connection.
    const QString name = platform::db::uniqueConnectionName(QStringLiteral("UpdateDB"));
    try {
        QSqlDatabase db = platform::db::openConnection(file, name, false);
        QSqlQuery q(db);
        // IMMEDIATE takes the write lock at once, so a file held elsewhere fails before any
        // statement runs.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw std::runtime_error(platform::db::sqlErrorText(q.lastError()).toStdString());
        for (const QString &line : lines) {
            // Each line reads "key=statement". A line without '=' or with nothing after it is
            // skipped.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString statement = (eq < 0 ? QString() : line.mid(eq + 1)).trimmed();
            if (statement.isEmpty())
                continue;
            if (!q.exec(statement)) {
                const QString why = platform::db::sqlErrorText(q.lastError());
                // Rolls back first so that no statement of the section stays applied.
                q.exec(QStringLiteral("ROLLBACK"));
                throw std::runtime_error(why.toStdString());
            }
            q.finish();
        }
        if (!q.exec(QStringLiteral("COMMIT"))) {
            const QString why = platform::db::sqlErrorText(q.lastError());
            q.exec(QStringLiteral("ROLLBACK"));
            throw std::runtime_error(why.toStdString());
        }
        // The query must be released before close and removeDatabase, or the connection would
        // still be in use.
        q = QSqlQuery();
        db.close();
    } catch (...) {
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

QString catalogueVersionName(const QString &alias)
{
    return QStringLiteral("LastStartVersion") + alias;
}

int compareVersions(const QString &a, const QString &b)
{
    // "1.10" vs "1.9": first parts equal, then 10 > 9 gives 1. A missing part counts as 0 with
    // empty text, so "1.0" equals "1". "2a" vs "2b" is decided by a case-sensitive text compare,
    // giving -1.
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        qulonglong na = 0, nb = 0;
        QString ra, rb;
        if (i < pa.size())
            splitPart(pa[i].trimmed(), na, ra);
        if (i < pb.size())
            splitPart(pb[i].trimmed(), nb, rb);
        if (na != nb)
            return na < nb ? -1 : 1;
        if (const int c = QString::compare(ra, rb); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

bool CheckVersion(const std::array<bool, catalogs::kCatalogueCount> &found, QString &lastStartVersion,
                  platform::Settings &settings)
{
    if (splashSink().setStatusText)
        splashSink().setStatusText(QStringLiteral("Check version"));
    splashProgress(0);

    const QString program = QLatin1String(kProgramVersion);
    bool ok = true;
    try {
        const platform::IniFile script(
            platform::joinPath(platform::programDir(), QStringLiteral("UpdateDB.ini")));
        // Without [Main] Version the program's own version is the target.
        const QString version = script.readString(QStringLiteral("Main"), QStringLiteral("Version"), program);
        for (int n = 1; n <= catalogs::kCatalogueCount; ++n) {
            const QString alias = catalogs::catalogueAlias(n);
            if (!found[n - 1] || !script.sectionExists(alias))
                continue;
            // A catalogue never upgraded counts as being at lastStartVersion.
            const QString recorded = settings.ReadString(catalogueVersionName(alias), lastStartVersion);
            if (compareVersions(version, recorded) <= 0)
                continue;
            runStatements(alias, script.readSectionLines(alias));
            // Written only after the commit, so a failed section is run again next start.
            settings.WriteString(catalogueVersionName(alias), version);
            splashProgress(5 * n);
            ProcessMessages();
        }
        // Reached only when every catalogue succeeded, so a failure leaves lastStartVersion
        // unchanged.
        if (compareVersions(program, lastStartVersion) > 0) {
            lastStartVersion = program;
            settings.WriteString(QStringLiteral("LastStartVersion"), lastStartVersion);
        }
    } catch (const std::exception &) {
        // The upgrade is tried again at the next start.
        ok = false;
    }
    splashProgress(20);
    ProcessMessages();
    return ok;
}

} // namespace host
