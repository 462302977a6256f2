// A schema file from arbitrary bytes, built into an empty database; the input may hold a
// second schema after a line "=====", which then alters what the first one built.
// Run: build-fuzz/fuzz/fuzz_schema -max_len=4096 data/bookdb.ini
#include "host/schema/SchemaFile.h"
#include "host/schema/TableBuilder.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

namespace {

QStringList linesOf(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.split(QLatin1Char('\n'));
}

bool build(QSqlDatabase &db, const QStringList &lines)
{
    host::Schema schema;
    try {
        schema = host::parseSchema(lines);
    } catch (const host::SchemaError &) {
        return false;
    }
    host::TableBuilder builder(db);
    for (host::SchemaTable &t : schema.Tables) {
        try {
            builder.examine(t);
        } catch (const std::runtime_error &) {
            return false;
        }
    }
    for (int n = 0; n < schema.Tables.size(); ++n) {
        try {
            builder.apply(schema.Tables[n], n);
        } catch (const std::runtime_error &) {
            // reported to the user, the table rolled back; the next one goes on
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = input.indexOf("\n=====");
    const QByteArray first = cut < 0 ? input : input.left(cut);
    const QByteArray second = cut < 0 ? QByteArray() : input.mid(cut + 6);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            abort();
        platform::db::registerFunctions(db);
        if (build(db, linesOf(first))) {
            // A row in every table, so that an alteration has data to carry over.
            const QStringList tables = db.tables();
            for (const QString &t : tables) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(platform::db::quoteIdent(t)));
            }
            if (!second.isEmpty())
                build(db, linesOf(second));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fuzz"));
    return 0;
}
