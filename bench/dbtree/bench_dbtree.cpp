// Building a data-aware tree over a large self-referencing table: the whole tree, and with
// smart loading the top level plus the path to one deep record. The reference fills a plain
// tree widget from the same rows with a hash from key to item.
#include "platform/db/Db.h"
#include "trees/DBTreeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

using namespace platform::db;
using namespace trees;

namespace {

void line(const char *name, double ours, double reference)
{
    std::printf("bench %s: ours %.4f s, reference %.4f s, ratio %.2f\n", name, ours, reference,
                reference > 0 ? ours / reference : 0.0);
}

// Builds the same tree in two passes. The first pass makes every item and records its (id, parent)
// pair. The second pass attaches the items, so a child read before its parent still finds the
// parent's item. The query, the reading of the rows and the linking are all inside the timing.
double referenceBuild(TSession &session)
{
    QElapsedTimer t;
    t.start();
    QTreeWidget tree;
    QHash<qint64, QTreeWidgetItem *> byKey;
    QList<QPair<qint64, qint64>> links;
    QSqlQuery q(session.database());
    q.exec(QStringLiteral("SELECT \"ID\",\"ParentID\",\"Name\" FROM \"Genre\""));
    while (q.next()) {
        auto *item = new QTreeWidgetItem(QStringList{q.value(2).toString()});
        const qint64 id = q.value(0).toLongLong();
        byKey.insert(id, item);
        links.append({id, q.value(1).toLongLong()});
    }
    for (const auto &[id, parent] : links) {
        // A row whose ParentID equals its own ID is a top-level record, as the fill below writes
        // them. A parent key missing from the hash also gives nullptr from value(), so that item
        // becomes top-level too.
        QTreeWidgetItem *p = parent == id ? nullptr : byKey.value(parent);
        if (p)
            p->addChild(byKey.value(id));
        else
            tree.addTopLevelItem(byKey.value(id));
    }
    // elapsed() is in milliseconds; dividing by 1000 gives seconds, the unit line() prints.
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    TSession session;
    session.OpenFile(dir.filePath(QStringLiteral("bench.db")), true);
    session.ExecSQL(QStringLiteral("CREATE TABLE \"Genre\" (\"ID\" INTEGER PRIMARY KEY, \"ParentID\" INTEGER, \"Name\" VARCHAR(40))"));
    // 200 top-level records, 10 children each, 10 grandchildren each: 22,200 records.
    session.StartTransaction();
    // id counts every inserted row, so after the loops it is 200 × (1 + 10 + 10 × 10) = 22,200,
    // the key of the last row inserted.
    int id = 0;
    for (int a = 0; a < 200; ++a) {
        const int top = ++id;
        // A top-level row stores its own ID as ParentID, not NULL.
        session.ExecSQL(QStringLiteral("INSERT INTO \"Genre\" VALUES (?,?,?)"), {top, top, QStringLiteral("Genre %1").arg(top)});
        for (int b = 0; b < 10; ++b) {
            const int mid = ++id;
            session.ExecSQL(QStringLiteral("INSERT INTO \"Genre\" VALUES (?,?,?)"), {mid, top, QStringLiteral("Genre %1").arg(mid)});
            for (int c = 0; c < 10; ++c) {
                ++id;
                session.ExecSQL(QStringLiteral("INSERT INTO \"Genre\" VALUES (?,?,?)"), {id, mid, QStringLiteral("Genre %1").arg(id)});
            }
        }
    }
    session.Commit();
    // The reference is timed once, on the committed rows, before the data-aware table is opened.
    const double reference = referenceBuild(session);

    TTable table(&session);
    table.TableName = QStringLiteral("Genre");
    TDataSource source;
    source.SetDataSet(&table);
    table.Open();

    auto bind = [&](TDBTreeView &tree) {
        tree.KeyField = QStringLiteral("ID");
        tree.ParentField = QStringLiteral("ParentID");
        tree.ListField = QStringLiteral("Name");
        tree.SetDataSource(&source);
    };
    {
        QElapsedTimer t;
        t.start();
        // Construction and bind() are both inside the timer, so the full build counts from the
        // empty view to the bound data source.
        TDBTreeView tree;
        bind(tree);
        line("dbtree_full_build_22200", t.elapsed() / 1000.0, reference);
    }
    {
        QElapsedTimer t;
        t.start();
        TDBTreeView tree;
        // Smart loading is added to the options before bind(), so it is already set when the data
        // source is attached.
        tree.SetOptions(tree.Options() | trSmartRecordLoad);
        bind(tree);
        // id is 22,200 here: the last grandchild of the last middle record, two levels below its
        // top-level record.
        tree.SelectByKey(id); // the last, deepest record
        line("dbtree_smart_load_22200", t.elapsed() / 1000.0, reference);
        // Compares the nodes made under smart loading with all 22,200 records.
        std::printf("smart loading made %d of %d nodes\n", tree.Nodes().Count(), id);
    }
    return 0;
}
