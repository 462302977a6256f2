// A small module that links the dataset layer as each catalogue plug-in does, with one session
// of its own. Built twice, so that two copies of the layer live in one process.
#include "platform/db/Session.h"
#include "platform/db/DataSetTypes.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cstring>

namespace {

platform::db::TSession *session = nullptr;

void copyOut(const QString &text, char *out, int size)
{
    const QByteArray b = text.toUtf8();
    std::strncpy(out, b.constData(), size_t(size) - 1);
    out[size - 1] = '\0';
}

} // namespace

extern "C" {

// Opens (making it) the database file and stores mark in its one table; 0 on success, the
// error text in error otherwise.
__attribute__((visibility("default"))) int moduleOpen(const char *file, const char *mark, char *error, int size)
{
    try {
        delete session;
        session = new platform::db::TSession();
        session->OpenFile(QString::fromUtf8(file), true);
        session->ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS Marks (Mark VARCHAR(40))"));
        session->ExecSQL(QStringLiteral("INSERT INTO Marks (Mark) VALUES (?)"), {QString::fromUtf8(mark)});
        return 0;
    } catch (const platform::db::EDatabaseError &e) {
        copyOut(e.message(), error, size);
        return 1;
    }
}

// What the session reads back, both through the raw handle and through its Qt connection,
// joined by "|".
__attribute__((visibility("default"))) int moduleRead(char *out, int size)
{
    try {
        const QString raw = session->SelectValue(QStringLiteral("SELECT Mark FROM Marks")).toString();
        QSqlQuery q(session->database());
        QString viaQt = QStringLiteral("(none)");
        if (!q.exec(QStringLiteral("SELECT Mark FROM Marks")))
            viaQt = q.lastError().text();
        else if (q.next())
            viaQt = q.value(0).toString();
        copyOut(raw + QLatin1Char('|') + viaQt, out, size);
        return 0;
    } catch (const platform::db::EDatabaseError &e) {
        copyOut(e.message(), out, size);
        return 1;
    }
}

__attribute__((visibility("default"))) void moduleClose()
{
    delete session;
    session = nullptr;
}

// The session's connection name.
__attribute__((visibility("default"))) void moduleConnection(char *out, int size)
{
    copyOut(session ? session->database().connectionName() : QString(), out, size);
}

} // extern "C"
