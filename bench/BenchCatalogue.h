#pragma once
// The catalogue a list benchmark measures: built from a shipped schema in a temporary program
// folder (settings, language files, scripted UI service), filled, and the sqlite3 shell found to
// run the same statements on its file.
#include "host/schema/DatabaseCheck.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace bench {

struct BenchCatalogue {
    QTemporaryDir dir;
    platform::ScriptedUiService ui;
    QString file;    // the catalogue's database file
    QString program; // the sqlite3 shell

    BenchCatalogue()
    {
        qputenv("CATALOG_CONFIG_DIR", dir.filePath(QStringLiteral("config")).toUtf8());
        platform::setUi(&ui);
        platform::setProgramDir(dir.path());
        for (const QString &f : {QStringLiteral("english.lng"), QStringLiteral("russian.lng")})
            QFile::copy(QStringLiteral(CATALOG_SOURCE_DIR "/data/") + f, dir.filePath(f));
    }
    ~BenchCatalogue() { platform::setUi(nullptr); }
    BenchCatalogue(const BenchCatalogue &) = delete;
    BenchCatalogue &operator=(const BenchCatalogue &) = delete;

    // The catalogue under alias from a schema file of data/, filled by fill; keepCopy (when not
    // empty) receives a copy of it for looking into. False when the schema or the shell is missing.
    bool open(const QString &alias, const QString &schema, const std::function<void(const QString &)> &fill,
              const QString &keepCopy)
    {
        platform::db::setAliasFolder(alias, dir.filePath(QStringLiteral("db")));
        if (!host::CheckDatabase(QStringLiteral(CATALOG_SOURCE_DIR "/data/") + schema, alias, false, false))
            return false;
        fill(alias);
        file = platform::db::aliasDatabaseFile(alias);
        if (!keepCopy.isEmpty())
            QFile::copy(file, keepCopy);
        program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (program.isEmpty()) {
            std::fprintf(stderr, "sqlite3 shell not found\n");
            return false;
        }
        return true;
    }
};

} // namespace bench
