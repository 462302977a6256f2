#pragma once
// A genre table (key, parent, name and a few more fields) in a temporary database, with a
// data source for the trees.
#include "platform/db/Db.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace treetest {

using namespace platform::db;

struct GenreDb {
    QTemporaryDir dir;
    std::unique_ptr<TSession> session;
    std::unique_ptr<TTable> table;
    TDataSource source;

    // autoInc: the key is handed out by the database.
    explicit GenreDb(bool autoInc = false)
    {
        session = std::make_unique<TSession>();
        session->OpenFile(dir.filePath(QStringLiteral("genres.db")), true);
        session->ExecSQL(QStringLiteral("CREATE TABLE \"Genre\" (\"ID\" INTEGER %1, \"ParentID\" INTEGER, "
                                        "\"Name\" VARCHAR(40), \"Img\" SMALLINT, \"St\" INTEGER, \"Code\" VARCHAR(5), "
                                        "\"Literary\" BOOLEAN, \"Note\" MEMO, \"Pic\" GRAPHIC)")
                             .arg(autoInc ? QStringLiteral("PRIMARY KEY AUTOINCREMENT") : QStringLiteral("PRIMARY KEY")));
        table = std::make_unique<TTable>(session.get());
        table->TableName = QStringLiteral("Genre");
        source.SetDataSet(table.get());
    }
    void add(int id, const QVariant &parent, const QString &name, const QVariant &img = {}, bool literary = true)
    {
        session->ExecSQL(QStringLiteral("INSERT INTO \"Genre\" (\"ID\",\"ParentID\",\"Name\",\"Img\",\"Literary\") "
                                        "VALUES (?,?,?,?,?)"),
                         {id, parent, name, img, literary ? 1 : 0});
    }
    // Fiction 1 (Fantasy 2 (Elves 3), SF 4), Poetry 5; top-level records point to themselves.
    void standard()
    {
        add(1, 1, QStringLiteral("Fiction"));
        add(2, 1, QStringLiteral("Fantasy"));
        add(3, 2, QStringLiteral("Elves"));
        add(4, 1, QStringLiteral("SF"));
        add(5, 5, QStringLiteral("Poetry"));
    }
    int count() { return session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Genre\"")).toInt(); }
    QVariant value(const QString &sql, const QVariantList &params = {}) { return session->SelectValue(sql, params); }
    // "id:parent:name" of every record in key order.
    QString rows()
    {
        QStringList out;
        QSqlQuery q(session->database());
        q.exec(QStringLiteral("SELECT \"ID\",\"ParentID\",\"Name\" FROM \"Genre\" ORDER BY \"ID\""));
        while (q.next())
            out << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return out.join(QLatin1Char(' '));
    }
};

} // namespace treetest
