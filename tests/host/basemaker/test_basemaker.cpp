// The table builder on real SQLite files: create, alter with data kept, indexes, pack, the
// shipped schema files.
#include <host/schema/DatabaseCheck.h>
#include <host/schema/SchemaFile.h>
#include <host/schema/TableBuilder.h>

#include <fixtures/HeldFile.h>

#include <platform/core/Paths.h>
#include <platform/core/UiService.h>
#include <platform/db/Aliases.h>
#include <platform/db/Connection.h>
#include <platform/db/FieldTypes.h>

#include <QCryptographicHash>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace host;
namespace db = platform::db;

namespace {

const QString kAlias = QStringLiteral("TestDB");

// Builds one field row of a schema file in fixed-width columns: the name padded to 41 characters,
// the type to 10, a space, the size to 5, four spaces, then the key mark. For fieldLine("ID",
// "AutoInc", "", "*") the star lands at character 61 (41 + 10 + 1 + 5 + 4). leftJustified pads but
// never cuts, so a longer name or type would push every later column to the right.
QString fieldLine(const QString &name, const QString &type, const QString &size = {},
                  const QString &key = {})
{
    return name.leftJustified(41) + type.leftJustified(10) + QLatin1Char(' ') + size.leftJustified(5)
        + QStringLiteral("    ") + key;
}

// Builds a table heading: "Table: " and the file name padded together to 37 characters, then "/ "
// and the display name. For tableLine("BOOKS.DB", ...), "Table: BOOKS.DB" is 15 characters, so 22
// spaces come before the slash.
QString tableLine(const QString &file, const QString &display)
{
    return (QStringLiteral("Table: ") + file).leftJustified(37) + QStringLiteral("/ ") + display;
}

// In the schemas built here, each table block is a heading, this rule line, one line per field,
// and an optional list that starts with kIndexes and holds "IndexName=Field" lines.
const QString kDashes = QStringLiteral("-----------------------------------------------------------------");
const QString kIndexes = QStringLiteral("[Indexes]");

// A small two-table catalogue, first version.
QStringList schemaV1()
{
    // Both tables have an index called Title: in BOOKS it is on Title, in AUTHORS on Name. The
    // creation test relies on this to show that stored index names are qualified by table.
    return {tableLine("BOOKS.DB", "Книги"), kDashes,
            fieldLine("ID", "AutoInc", "", "*"), fieldLine("Title", "String", "30"),
            fieldLine("Year", "Integer"), fieldLine("Rating", "SmallInt"),
            kIndexes, QStringLiteral("Title=Title"),
            tableLine("AUTHORS.DB", "Авторы"), kDashes,
            fieldLine("ID", "AutoInc", "", "*"), fieldLine("Name", "String", "20"),
            kIndexes, QStringLiteral("Title=Name")};
}

// Second version: a new table, a narrowed title, the year as text, a new field, a wider name.
QStringList schemaV2()
{
    return {tableLine("BOOKS.DB", "Книги"), kDashes,
            fieldLine("ID", "AutoInc", "", "*"), fieldLine("Title", "String", "10"),
            fieldLine("Year", "String", "10"), fieldLine("Rating", "SmallInt"),
            fieldLine("Volume", "String", "5"),
            kIndexes, QStringLiteral("Title=Title"),
            tableLine("AUTHORS.DB", "Авторы"), kDashes,
            fieldLine("ID", "AutoInc", "", "*"), fieldLine("Name", "String", "100"),
            kIndexes, QStringLiteral("Title=Name"),
            tableLine("GENRE.DB", "Жанры"), kDashes,
            fieldLine("ID", "AutoInc", "", "*"), fieldLine("Name", "String", "30"),
            kIndexes, QStringLiteral("Genre=Name")};
}

// A temporary alias folder with helpers to look into its database.
class Catalogue {
public:
    // m_dir is already created as a member when this body runs, so the alias points at a "db"
    // folder inside a fresh temporary directory that no other test shares.
    Catalogue()
    {
        db::setAliasFolder(kAlias, m_dir.filePath(QStringLiteral("db")));
    }
    // The alias is removed in the body, before m_dir's own destructor deletes the folder, so the
    // next test starts with no alias left over.
    ~Catalogue() { db::deleteAlias(kAlias); }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString dbFile() const { return db::aliasDatabaseFile(kAlias); }

    // Writes the lines, joined by newlines, as UTF-8 and replaces any earlier file of that name.
    // Returns the full path to hand to CheckDatabase. If the file cannot be written, qFatal ends
    // the whole test run, not just this test.
    QString schema(const QString &name, const QStringList &lines) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write schema");
        f.write(lines.join(QLatin1Char('\n')).toUtf8());
        return f.fileName();
    }

    // Runs statements; returns the rows of the last one.
    QList<QVariantList> sql(const QStringList &statements) const
    {
        // The inner block lets the QSqlDatabase and QSqlQuery go out of scope before
        // removeDatabase; Qt needs that to drop the "probe" connection without an in-use warning.
        QList<QVariantList> rows;
        {
            QSqlDatabase d = db::openConnection(dbFile(), QStringLiteral("probe"), true);
            QSqlQuery q(d);
            for (const QString &s : statements) {
                // Rows are cleared before each statement, so only the last statement's rows come
                // back. Any statement that fails stops the whole run and prints the statement with
                // the driver's error text.
                rows.clear();
                if (!q.exec(s))
                    qFatal("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
                while (q.next()) {
                    QVariantList r;
                    // Each row is copied column by column, so callers read results as
                    // rows[row][column].
                    for (int i = 0; i < q.record().count(); ++i)
                        r << q.value(i);
                    rows << r;
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        return rows;
    }
    QList<QVariantList> sql(const QString &s) const { return sql(QStringList{s}); }

    QStringList columns(const QString &table) const
    {
        QStringList out;
        for (const QVariantList &r : sql(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
            out << r[1].toString() + QLatin1Char(' ') + r[2].toString();
        return out;
    }
    // Lists tables or indexes by name, sorted, leaving out SQLite's own objects such as automatic
    // indexes. The type goes straight into the SQL text; callers pass only "table" or "index".
    QStringList names(const QString &type) const
    {
        QStringList out;
        for (const QVariantList &r :
             sql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' AND name NOT LIKE 'sqlite_%' ORDER BY name").arg(type)))
            out << r[0].toString();
        return out;
    }

private:
    QTemporaryDir m_dir;
};

// The shipped books schema, as a file of its own; extra lines are added to its last table's
// index list.
QString booksSchema(const Catalogue &c, const QStringList &extraIndexLines = {})
{
    // CATALOG_SOURCE_DIR is a path string set at build time and joined to the literal here. The
    // extra lines are appended after the file's last line, so they land in whatever list ends the
    // file.
    QFile shipped(QStringLiteral(CATALOG_SOURCE_DIR "/data/bookdb.ini"));
    if (!shipped.open(QIODevice::ReadOnly))
        qFatal("cannot read bookdb.ini");
    QStringList lines = QString::fromUtf8(shipped.readAll()).split(QLatin1Char('\n'));
    lines << extraIndexLines;
    return c.schema("books.ini", lines);
}

// 2,000 rows in each table with an index, texts with Cyrillic, quotes, % and _.
void fillBooks(const Catalogue &c)
{
    // The recursive CTE counts i from 1 to 2000. It is put before each INSERT, so every table gets
    // its 2000 generated rows in a single statement.
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) ");
    // Multiplying by 7919 (odd and not a multiple of 5) modulo 2000 reaches each remainder once.
    // The short names are therefore all different but arrive out of order: i = 1 gives Автор_1919,
    // i = 2 gives Автор_1838. Their index is thus filled out of key order. The doubled quote
    // stores O'Brien.
    c.sql({n + QStringLiteral("INSERT INTO AUTHORS (ID, FullName, ShortName) SELECT i, 'Фёдор \"' || i || '\" 50%', "
                              "'Автор_' || ((i * 7919) % 2000) || ' O''Brien' FROM n"),
           n + QStringLiteral("INSERT INTO BOOKS (ID, Title, MainAuthor) SELECT i, 'Книга «' || i || '» 100%_', "
                              "'Автор_' || (i % 97) FROM n"),
           n + QStringLiteral("INSERT INTO CR_AUTHORS (ID, AuthorID, Type, Main) SELECT i, 1 + (i * 13) % 2000, '1', 1 FROM n"),
           n + QStringLiteral("INSERT INTO CONT_UNIT (ID, LiterarySerie, Name) SELECT i, i % 37, 'Рассказ ' || i FROM n"),
           n + QStringLiteral("INSERT INTO CR_CONTENT (BookID, UnitID) SELECT i, 2001 - i FROM n"),
           n + QStringLiteral("INSERT INTO HISTORY (StateID, BookID, DTF) SELECT i % 3, (i * 31) % 2000, '2026-01-01' FROM n")});
}

// What a file stores, as far as a check could change it: every table and index as sqlite_master
// lists it (the page a tree starts on aside), each index's columns, collation, order and
// uniqueness, every row of every table, and the file's page and free page counts.
QStringList stored(const Catalogue &c)
{
    QStringList out;
    // The page a tree starts on (rootpage) is left out of the select, because a rebuilt index may
    // start elsewhere. Ordering by type and name makes two snapshots comparable line by line.
    for (const QVariantList &r : c.sql(QStringLiteral(
             "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name")))
        out << QStringLiteral("%1 %2 on %3: %4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
    for (const QVariantList &r : c.sql(QStringLiteral(
             "SELECT m.name, l.\"unique\", l.origin, l.partial, x.seqno, x.name, x.coll, x.desc, x.key "
             "FROM sqlite_master m, pragma_index_list(m.tbl_name) l, pragma_index_xinfo(m.name) x "
             "WHERE m.type = 'index' AND l.name = m.name ORDER BY m.name, x.seqno"))) {
        QStringList v;
        for (const QVariant &x : r)
            v << x.toString();
        out << v.join(QLatin1Char('|'));
    }
    for (const QVariantList &t : c.sql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        // Each table's rows, read in rowid order, are reduced to one SHA-1. The type id goes into
        // the hash with each value, so integer 1 turning into text "1" still changes the digest.
        // Ordering by rowid requires every table to have a rowid.
        QCryptographicHash rows(QCryptographicHash::Sha1);
        const auto all = c.sql(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t[0].toString()));
        for (const QVariantList &r : all)
            for (const QVariant &v : r)
                rows.addData(QStringLiteral("%1:%2;").arg(v.typeId()).arg(v.toString()).toUtf8());
        out << QStringLiteral("%1: %2 rows %3").arg(t[0].toString()).arg(all.size()).arg(QString::fromLatin1(rows.result().toHex()));
    }
    // The page count and free-page count catch a check that grows the file or leaves pages free,
    // even when every table and row still matches.
    out << QStringLiteral("pages %1, free %2")
               .arg(c.sql(QStringLiteral("PRAGMA page_count"))[0][0].toInt())
               .arg(c.sql(QStringLiteral("PRAGMA freelist_count"))[0][0].toInt());
    return out;
}

// MD5 of the raw bytes of the whole file. A file that cannot be opened gives an empty array, which
// callers assert against before using the digest.
QByteArray fileDigest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

// The check of the alias with a schema, alone or as start-up runs it (on a thread of its own).
bool check(const QString &schema, bool sideBySide)
{
    // Alone: a direct call with both trailing flags off, as most tests here make it. Side by side:
    // start takes the request, with "Checking" as its text, and finish turns what start returned
    // into the result.
    if (!sideBySide)
        return CheckDatabase(schema, kAlias, false, false);
    SideBySideCheck checks;
    return checks.finish(checks.start({schema, kAlias, false, QStringLiteral("Checking")}));
}

} // namespace

// m_ui records every request made through the platform UI and answers from its scripted list, so
// tests assert on what the user would have been told.
class TestBaseMaker : public QObject {
    Q_OBJECT

    platform::ScriptedUiService m_ui;

private slots:
    // Installed once for the whole run, before any test, so messages from the code under test
    // reach m_ui instead of a real dialog.
    void initTestCase() { platform::setUi(&m_ui); }
    // Before each test, requests are cleared so each test sees only its own messages. The splash
    // sink is emptied because some tests install lambdas that capture their locals by reference,
    // and those would dangle once that test returned.
    void init()
    {
        m_ui.requests.clear();
        SetSplashSink({});
    }

    void createsTablesIndexesAndShowsProgress()
    {
        Catalogue c;
        QList<int> frames;
        QStringList texts;
        // The sink takes four callbacks; here the first collects frame numbers and the second the
        // texts shown, both into locals of this test.
        SetSplashSink({[&](int f) { frames << f; }, [&](const QString &t) { texts << t; }, {}, {}});
        QVERIFY(CheckDatabase(c.schema("v1.ini", schemaV1()), kAlias, false, false));
        QCOMPARE(frames, (QList<int>{0, 0, 0, 20}));
        QCOMPARE(texts, (QStringList{" ", "Книги", "Авторы"}));
        // Tables are stored under the schema's file name without the .DB extension.
        QCOMPARE(c.names("table"), (QStringList{"AUTHORS", "BOOKS"}));
        QCOMPARE(c.columns("BOOKS"), (QStringList{"ID INTEGER", "Title VARCHAR(30)", "Year INTEGER",
                                                  "Rating SMALLINT"}));
        // One index name on two tables.
        QCOMPARE(c.names("index"), (QStringList{db::qualifiedIndexName("AUTHORS", "Title"),
                                                db::qualifiedIndexName("BOOKS", "Title")}));
        // No collation of ours in the stored schema.
        const auto ddl = c.sql(QStringLiteral("SELECT group_concat(sql, ' ') FROM sqlite_master"));
        // The stored DDL must not name kNoCaseCollation. SQLite refuses statements on a schema
        // that uses a collation the opening connection has not registered, so other tools could
        // not use the file.
        QVERIFY(!ddl[0][0].toString().contains(QLatin1String(db::kNoCaseCollation), Qt::CaseInsensitive));
        // Creating a new catalogue neither tells nor asks the user anything.
        QVERIFY(m_ui.requests.isEmpty());
    }

    // A table gone from a catalogue is made anew, empty, and the user is told which, wherever it
    // stood in the schema (the last one too); a new catalogue and an upgrade that adds a table
    // get their tables without a word. Schemas: "v1", "v2" or a shipped schema file.
    void droppedTableIsNamed_data()
    {
        QTest::addColumn<QString>("made");      // the schema the catalogue was made with
        QTest::addColumn<QStringList>("drop");  // tables dropped afterwards
        QTest::addColumn<QString>("checked");   // the schema of the next check
        QTest::addColumn<QStringList>("named"); // tables the one message names; none: silent

        QTest::newRow("first table") << "v1" << QStringList{"BOOKS"} << "v1" << QStringList{"BOOKS.DB"};
        QTest::newRow("last table") << "v1" << QStringList{"AUTHORS"} << "v1" << QStringList{"AUTHORS.DB"};
        QTest::newRow("every table") << "v1" << QStringList{"BOOKS", "AUTHORS"} << "v1"
                                     << QStringList{"BOOKS.DB", "AUTHORS.DB"};
        QTest::newRow("nothing lost") << "v1" << QStringList{} << "v1" << QStringList{};
        QTest::newRow("upgrade adds a table") << "v1" << QStringList{} << "v2" << QStringList{};
        QTest::newRow("upgrade, then the last table lost") << "v2" << QStringList{"GENRE"} << "v2"
                                                           << QStringList{"GENRE.DB"};
        QTest::newRow("upgrade with an older table lost") << "v1" << QStringList{"BOOKS"} << "v2"
                                                          << QStringList{"BOOKS.DB"};
        QTest::newRow("older schema after a newer one") << "v2" << QStringList{"AUTHORS"} << "v1"
                                                        << QStringList{"AUTHORS.DB"};
        QTest::newRow("books: author pictures") << "bookdb.ini" << QStringList{"AUTHIMG"} << "bookdb.ini"
                                                << QStringList{"AUTHIMG.DB"};
        QTest::newRow("video: series") << "videodb.ini" << QStringList{"SERIES"} << "videodb.ini"
                                       << QStringList{"SERIES.DB"};
        QTest::newRow("audio: formats") << "cddb.ini" << QStringList{"FORMATS"} << "cddb.ini"
                                        << QStringList{"FORMATS.DB"};
        QTest::newRow("disks: pictures") << "datadb.ini" << QStringList{"T_IMAGE"} << "datadb.ini"
                                         << QStringList{"T_IMAGE.DB"};
        QTest::newRow("books: first and last") << "bookdb.ini" << QStringList{"BOOKS", "AUTHIMG"}
                                               << "bookdb.ini" << QStringList{"BOOKS.DB", "AUTHIMG.DB"};
    }
    void droppedTableIsNamed()
    {
        QFETCH(QString, made);
        QFETCH(QStringList, drop);
        QFETCH(QString, checked);
        QFETCH(QStringList, named);
        Catalogue c;
        // v1 and v2 are written into the temporary folder again on each call, with the same name
        // and content; any other name is taken as a shipped schema file under the source tree.
        const auto schema = [&](const QString &name) {
            if (name == QLatin1String("v1"))
                return c.schema("v1.ini", schemaV1());
            if (name == QLatin1String("v2"))
                return c.schema("v2.ini", schemaV2());
            return QStringLiteral(CATALOG_SOURCE_DIR "/data/") + name;
        };
        // The first check creates every table; the silence just after it shows that a new
        // catalogue's tables are not reported as lost.
        QVERIFY(CheckDatabase(schema(made), kAlias, false, false));
        QVERIFY(m_ui.requests.isEmpty()); // a new catalogue
        // Taken after the first check and before the drops, so it holds every table the first
        // schema made, including those about to be dropped.
        const QStringList tables = c.names("table");
        for (const QString &t : drop)
            c.sql(QStringLiteral("DROP TABLE \"%1\"").arg(t));

        QVERIFY(CheckDatabase(schema(checked), kAlias, false, false));
        // Every table of the first schema must exist after the second check, dropped or not.
        for (const QString &t : tables)
            QVERIFY2(c.names("table").contains(t), qPrintable(t)); // made anew
        if (named.isEmpty()) {
            QVERIFY2(m_ui.requests.isEmpty(), qPrintable(m_ui.messages().join('\n')));
        } else {
            // All dropped tables are named together in a single message, not one message per
            // table.
            QCOMPARE(m_ui.messages().size(), 1);
            const QString text = m_ui.messages().first();
            for (const QString &t : named)
                QVERIFY2(text.contains(t), qPrintable(text));
            // The leading space in " NAME.DB" keeps a surviving table's name from matching inside
            // a longer named one, such as AUTHORS inside CR_AUTHORS.DB. This assumes the message
            // puts a space before each name.
            for (const QString &t : tables) // no table that was there is named
                if (!drop.contains(t))
                    QVERIFY2(!text.contains(QStringLiteral(" %1.DB").arg(t)), qPrintable(t + ": " + text));
        }
        // Nothing missing: nothing said.
        m_ui.requests.clear();
        // Requests were cleared just before, so only what this third check says is counted.
        QVERIFY(CheckDatabase(schema(checked), kAlias, false, false));
        QVERIFY(m_ui.requests.isEmpty());
    }

    void alterKeepsDataAndOrder()
    {
        Catalogue c;
        QVERIFY(CheckDatabase(c.schema("v1.ini", schemaV1()), kAlias, false, false));
        // Extra is a column no schema lists. The second row gives 'Идиот' a NULL Year, so NULL
        // must pass through the Integer-to-String change unaltered. Deleting ID 1 leaves IDs 2 and
        // 3.
        c.sql({QStringLiteral("ALTER TABLE BOOKS ADD COLUMN Extra VARCHAR(8)"),
               QStringLiteral("INSERT INTO BOOKS (Title, Year, Rating) VALUES ('Бедные люди', 1846, 2)"),
               QStringLiteral("INSERT INTO BOOKS (Title, Year, Rating, Extra) VALUES "
                              "('Идиот', NULL, 4, 'keep'), ('Бесы', 1872, 3, NULL)"),
               QStringLiteral("DELETE FROM BOOKS WHERE ID = 1"),
               QStringLiteral("INSERT INTO AUTHORS (Name) VALUES ('Фёдор Достоевский')")});

        // One check applies all of v2's changes to both tables and creates GENRE.
        QVERIFY(CheckDatabase(c.schema("v2.ini", schemaV2()), kAlias, false, false));

        // Kept columns first (the one the schema does not know among them), then the changed and
        // added fields in schema order.
        QCOMPARE(c.columns("BOOKS"), (QStringList{"ID INTEGER", "Rating SMALLINT", "Extra VARCHAR(8)",
                                                  "Title VARCHAR(10)", "Year VARCHAR(10)",
                                                  "Volume VARCHAR(5)"}));
        // Rows keep their own values (matched by row, not by position).
        const auto rows = c.sql(QStringLiteral("SELECT ID, Title, Year, Rating, Extra, Volume FROM BOOKS ORDER BY ID"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][0].toInt(), 2);
        QCOMPARE(rows[0][1].toString(), QStringLiteral("Идиот"));
        QVERIFY(rows[0][2].isNull());
        QCOMPARE(rows[0][3].toInt(), 4);
        QCOMPARE(rows[0][4].toString(), QStringLiteral("keep"));
        QCOMPARE(rows[1][0].toInt(), 3);
        QCOMPARE(rows[1][1].toString(), QStringLiteral("Бесы"));
        // 1872, stored as an integer under v1, comes back as the text "1872" once Year is a string
        // field.
        QCOMPARE(rows[1][2].toString(), QStringLiteral("1872"));
        QCOMPARE(rows[1][3].toInt(), 3);
        // Volume is new, so rows that existed before it hold NULL there.
        QVERIFY(rows[1][5].isNull());
        // Widened: the Cyrillic name is whole.
        QCOMPARE(c.sql(QStringLiteral("SELECT Name FROM AUTHORS"))[0][0].toString(),
                 QStringLiteral("Фёдор Достоевский"));
        QCOMPARE(c.names("table"), (QStringList{"AUTHORS", "BOOKS", "GENRE"}));
        // BOOKS keeps its Title index through the rebuild, and GENRE gets its Genre index when the
        // table is created.
        QVERIFY(c.names("index").contains(db::qualifiedIndexName("BOOKS", "Title")));
        QVERIFY(c.names("index").contains(db::qualifiedIndexName("GENRE", "Genre")));
    }

    void narrowingCutsCyrillic()
    {
        Catalogue c;
        QVERIFY(CheckDatabase(c.schema("v1.ini", schemaV1()), kAlias, false, false));
        // The title is 24 characters. Narrowing Title from 30 to 10 must keep the first 10
        // characters, "Преступлен", not the first 10 bytes, which would be only 5 Cyrillic
        // letters.
        c.sql(QStringLiteral("INSERT INTO BOOKS (Title, Year) VALUES ('Преступление и наказание', 1866)"));
        QVERIFY(CheckDatabase(c.schema("v2.ini", schemaV2()), kAlias, false, false));
        const auto rows = c.sql(QStringLiteral("SELECT ID, Title, Year FROM BOOKS"));
        QCOMPARE(rows[0][0].toInt(), 1);
        QCOMPARE(rows[0][1].toString(), QStringLiteral("Преступлен"));
        // Year was stored as the integer 1866 and reads back as text after the change.
        QCOMPARE(rows[0][2].toString(), QStringLiteral("1866"));
    }

    void failingConversionLeavesTableIntact()
    {
        Catalogue c;
        QVERIFY(CheckDatabase(c.schema("v1.ini", schemaV1()), kAlias, false, false));
        // '1984' converts to a number, but 'Мы', the second row, does not; that is why the message
        // must name "row 2".
        c.sql(QStringLiteral("INSERT INTO BOOKS (Title, Year) VALUES ('1984', 1949), ('Мы', 1920)"));
        QStringList v3 = schemaV1();
        // Index 3 of schemaV1 is BOOKS' Title line, after the heading, the rule line and ID.
        v3[3] = fieldLine("Title", "Integer"); // "Мы" is no number
        // A table that would otherwise be created, placed after the table whose conversion fails.
        v3 << tableLine("LATER.DB", "") << kDashes << fieldLine("A", "Integer");
        const QStringList before = c.columns("BOOKS");
        // The check has to throw; if it returns normally, QFAIL fails the test.
        try {
            CheckDatabase(c.schema("v3.ini", v3), kAlias, false, false);
            QFAIL("the alter should have failed");
        } catch (const std::exception &e) {
            const QString msg = QString::fromUtf8(e.what());
            QVERIFY2(msg.contains(QLatin1String("Title")) && msg.contains(QLatin1String("row 2")),
                     qPrintable(msg));
        }
        // BOOKS keeps its old column list, both rows and its Title index: the failed alter leaves
        // no part of itself behind.
        QCOMPARE(c.columns("BOOKS"), before);
        QCOMPARE(c.sql(QStringLiteral("SELECT count(*) FROM BOOKS"))[0][0].toInt(), 2);
        QCOMPARE(c.names("table"), (QStringList{"AUTHORS", "BOOKS"})); // nothing after the failure
        QVERIFY(c.names("index").contains(db::qualifiedIndexName("BOOKS", "Title")));
    }

    void unchangedTableGetsIndexesBack()
    {
        Catalogue c;
        const QString v1 = c.schema("v1.ini", schemaV1());
        QVERIFY(CheckDatabase(v1, kAlias, false, false));
        // Three differences the schema must still treat as no change: its index dropped, an extra
        // column no schema lists, and a field name that differs only in case.
        c.sql({QStringLiteral("INSERT INTO BOOKS (Title) VALUES ('a')"),
               QStringLiteral("DROP INDEX \"%1\"").arg(db::qualifiedIndexName("BOOKS", "Title")),
               QStringLiteral("ALTER TABLE BOOKS ADD COLUMN Extra INTEGER"),
               QStringLiteral("ALTER TABLE BOOKS RENAME COLUMN Title TO title")});
        const QStringList before = c.columns("BOOKS");

        // readSchemaFile parses the same file the check reads. Only the first table, BOOKS, is
        // examined, on a connection of its own that is out of scope before removeDatabase.
        Schema s = readSchemaFile(v1);
        {
            QSqlDatabase d = db::openConnection(c.dbFile(), QStringLiteral("examine"), false);
            TableBuilder b(d);
            b.examine(s.Tables[0]);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("examine"));
        // Field names match without case, and an unknown column is no change.
        QCOMPARE(s.Tables[0].TableState, SchemaTable::Unchanged);

        // A full check afterwards remakes the dropped index and leaves the columns, the lower-case
        // name and Extra, exactly as they were.
        QVERIFY(CheckDatabase(v1, kAlias, false, false));
        QCOMPARE(c.columns("BOOKS"), before);
        QVERIFY(c.names("index").contains(db::qualifiedIndexName("BOOKS", "Title")));
    }

    void duplicateKeysFail()
    {
        Catalogue c;
        // Neither field has a key mark, so the table accepts the repeated rows inserted next.
        const QStringList v1{tableLine("LINKS.DB", "Связи"), kDashes, fieldLine("A", "Integer"),
                             fieldLine("B", "Integer")};
        QVERIFY(CheckDatabase(c.schema("v1.ini", v1), kAlias, false, false));
        // (1, 1) appears twice, so making A and B the key must fail on those rows.
        c.sql(QStringLiteral("INSERT INTO LINKS VALUES (1, 1), (1, 1), (1, 2)"));
        const QStringList v2{tableLine("LINKS.DB", "Связи"), kDashes, fieldLine("A", "Integer", "", "*"),
                             fieldLine("B", "Integer", "", "*")};
        // The failure is a std::runtime_error. The table keeps all three rows, and no column is in
        // its primary key: the pk flags sum to 0.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CheckDatabase(c.schema("v2.ini", v2), kAlias, false, false));
        QCOMPARE(c.sql(QStringLiteral("SELECT count(*) FROM LINKS"))[0][0].toInt(), 3);
        QCOMPARE(c.sql(QStringLiteral("SELECT sum(pk) FROM pragma_table_info('LINKS')"))[0][0].toInt(), 0);

        // rowid 2 is the second (1, 1). Once it is gone, the pairs are distinct, and the same v2
        // file, reused by its path, goes through.
        c.sql(QStringLiteral("DELETE FROM LINKS WHERE rowid = 2"));
        QVERIFY(CheckDatabase(c.path("v2.ini"), kAlias, false, false));
        // Key columns are listed in their pk order, A then B.
        QCOMPARE(c.sql(QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('LINKS') WHERE pk > 0"))[0][0].toString(),
                 QStringLiteral("A,B"));
        QCOMPARE(c.sql(QStringLiteral("SELECT count(*) FROM LINKS"))[0][0].toInt(), 2);
    }

    void autoIncNeverReused()
    {
        Catalogue c;
        QVERIFY(CheckDatabase(c.schema("v1.ini", schemaV1()), kAlias, false, false));
        // The rows get IDs 1 to 3. After deleting 3, the highest number ever given is 3 while the
        // highest present is 2.
        c.sql({QStringLiteral("INSERT INTO BOOKS (Title) VALUES ('a'), ('b'), ('c')"),
               QStringLiteral("DELETE FROM BOOKS WHERE ID = 3")});
        QVERIFY(CheckDatabase(c.schema("v2.ini", schemaV2()), kAlias, true, false)); // alter + pack
        // 'd' must get 4, not 3, so the counter of the highest number ever given survives both the
        // alter and the pack.
        c.sql(QStringLiteral("INSERT INTO BOOKS (Title) VALUES ('d')"));
        QCOMPARE(c.sql(QStringLiteral("SELECT max(ID) FROM BOOKS"))[0][0].toInt(), 4);
        c.sql(QStringLiteral("DELETE FROM BOOKS WHERE ID = 4"));
        // PackTable returns 0 on success; the nonzero results at the end of packMissingTable are
        // its failures.
        QCOMPARE(PackTable(QStringLiteral("BOOKS.DB"), kAlias), 0);
        c.sql(QStringLiteral("INSERT INTO BOOKS (Title) VALUES ('e')"));
        // 'e' gets 5, not 4, so packing on its own also keeps the counter past the deleted 4.
        QCOMPARE(c.sql(QStringLiteral("SELECT max(ID) FROM BOOKS"))[0][0].toInt(), 5);
        QVERIFY(m_ui.requests.isEmpty());
    }

    void addedAutoIncNumbersRows()
    {
        Catalogue c;
        // A table with no key at all. Its rows get IDs only when v2 adds an AutoInc key field
        // after Name.
        const QStringList v1{tableLine("PLAIN.DB", ""), kDashes, fieldLine("Name", "String", "10")};
        QVERIFY(CheckDatabase(c.schema("v1.ini", v1), kAlias, false, false));
        c.sql(QStringLiteral("INSERT INTO PLAIN VALUES ('x'), ('y'), ('z')"));
        const QStringList v2{tableLine("PLAIN.DB", ""), kDashes, fieldLine("Name", "String", "10"),
                             fieldLine("ID", "AutoInc", "", "*")};
        QVERIFY(CheckDatabase(c.schema("v2.ini", v2), kAlias, false, false));
        // The existing rows are numbered 1 to 3 in the order they were stored, so 'z', inserted
        // last, gets 3, and the next insert continues at 4.
        const auto rows = c.sql(QStringLiteral("SELECT ID, Name FROM PLAIN ORDER BY ID"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0][0].toInt(), 1);
        QCOMPARE(rows[2][0].toInt(), 3);
        QCOMPARE(rows[2][1].toString(), QStringLiteral("z"));
        c.sql(QStringLiteral("INSERT INTO PLAIN (Name) VALUES ('w')"));
        QCOMPARE(c.sql(QStringLiteral("SELECT max(ID) FROM PLAIN"))[0][0].toInt(), 4);
    }

    void packMissingTable()
    {
        Catalogue c;
        QVERIFY(CheckDatabase(c.schema("v1.ini", schemaV1()), kAlias, false, false));
        // GHOST exists only in this schema, never in the database made from v1. BOOKS is listed
        // too, so the run also covers a table that does exist.
        const QStringList ghost{tableLine("GHOST.DB", "Призрак"), kDashes, fieldLine("A", "Integer"),
                                tableLine("BOOKS.DB", "Книги"), kDashes, fieldLine("ID", "AutoInc", "", "*")};
        // With the last flag set, the check still returns true; the failed pack of GHOST is only a
        // message, and GHOST is not created.
        QVERIFY(CheckDatabase(c.schema("ghost.ini", ghost), kAlias, false, true));
        QCOMPARE(m_ui.messages(), QStringList{QStringLiteral("Ошибка сжатия GHOST.DB")});
        // With a language file the text is its own.
        QTemporaryDir prog;
        QFile lng(prog.filePath("english.lng"));
        QVERIFY(lng.open(QIODevice::WriteOnly));
        // The PackErr key in the [Messages] section replaces the default text; the file name still
        // follows it after a space.
        lng.write("[Messages]\nPackErr=Packing failed:\n");
        lng.close();
        // The program folder is reset before QVERIFY, because a failing QVERIFY returns at once.
        // That would leave this temporary folder, deleted when the function ends, as the program
        // folder for later tests.
        platform::setProgramDir(prog.path());
        m_ui.requests.clear();
        const bool ok = CheckDatabase(c.path("ghost.ini"), kAlias, false, true);
        platform::setProgramDir(QString());
        QVERIFY(ok);
        QCOMPARE(m_ui.messages(), QStringList{QStringLiteral("Packing failed: GHOST.DB")});
        QCOMPARE(c.names("table"), (QStringList{"AUTHORS", "BOOKS"})); // packing creates nothing
        // A missing table and an unknown alias are both reported by nonzero results, not by
        // exceptions.
        QVERIFY(PackTable(QStringLiteral("GHOST.DB"), kAlias) != 0);
        QVERIFY(PackTable(QStringLiteral("BOOKS.DB"), QStringLiteral("NoSuchAlias")) != 0);
    }

    // Notes keep their text exactly, also when it looks like a number.
    void memoKeepsText()
    {
        Catalogue c;
        const QStringList v1{tableLine("NOTES.DB", ""), kDashes, fieldLine("ID", "AutoInc", "", "*"),
                             fieldLine("Note", "Blob(0,0)"), fieldLine("Rich", "Blob(0,3)")};
        QVERIFY(CheckDatabase(c.schema("v1.ini", v1), kAlias, false, false));
        // '007' and '1.50' would lose their leading and trailing zeros if stored with numeric
        // affinity, so typeof must report text.
        c.sql(QStringLiteral("INSERT INTO NOTES (Note, Rich) VALUES ('007', '1.50')"));
        const auto rows = c.sql(QStringLiteral("SELECT typeof(Note), Note, Rich FROM NOTES"));
        QCOMPARE(rows[0][0].toString(), QStringLiteral("text"));
        QCOMPARE(rows[0][1].toString(), QStringLiteral("007"));
        QCOMPARE(rows[0][2].toString(), QStringLiteral("1.50"));
        // size is an out parameter of fieldTypeFromDeclared; its value is not checked here.
        int size = -1;
        // section(' ', 1) takes the declared type from a "name TYPE" entry returned by columns().
        QCOMPARE(db::fieldTypeFromDeclared(c.columns("NOTES")[1].section(' ', 1), &size), db::ftMemo);
        QCOMPARE(db::fieldTypeFromDeclared(c.columns("NOTES")[2].section(' ', 1), &size), db::ftFmtMemo);
    }

    // A damaged database is reported by name and not written to at all: a check that converts
    // a table looks at the whole file first; one that only rebuilds indexes meets the damage in
    // the tables it reads and undoes the rebuild of the tables before.
    void damagedDatabaseIsLeftAlone_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("table"); // the table filled with rows, over which the damage falls
        QTest::addColumn<bool>("converts");  // the second check converts a table
        QTest::newRow("garbage over a table page") << 0 << "BOOKS" << false;
        QTest::newRow("cut short") << 1 << "BOOKS" << false;
        QTest::newRow("header overwritten") << 2 << "BOOKS" << false;
        QTest::newRow("garbage over the second table, the first rebuilt") << 0 << "AUTHORS" << false;
        QTest::newRow("garbage, a table to convert") << 0 << "BOOKS" << true;
        QTest::newRow("cut short, a table to convert") << 1 << "AUTHORS" << true;
    }
    void damagedDatabaseIsLeftAlone()
    {
        QFETCH(int, damage);
        QFETCH(QString, table);
        QFETCH(bool, converts);
        Catalogue c;
        const QString v1 = c.schema("v1.ini", schemaV1());
        QVERIFY(CheckDatabase(v1, kAlias, false, false));
        // All rows go in one transaction: three short BOOKS rows first, then 400 rows of 200 x's
        // each into the chosen table. That table and its index then span many pages where the
        // damage can fall.
        QStringList fill{QStringLiteral("BEGIN")};
        for (int i = 0; i < 3; ++i)
            fill << QStringLiteral("INSERT INTO BOOKS (Title, Year) VALUES ('Книга %1', %1)").arg(i);
        for (int i = 0; i < 400; ++i)
            fill << (table == QLatin1String("BOOKS")
                         ? QStringLiteral("INSERT INTO BOOKS (Title, Year) VALUES ('Книга %1 %2', %1)")
                         : QStringLiteral("INSERT INTO AUTHORS (Name) VALUES ('Автор %1 %2')"))
                        .arg(i).arg(QString(200, QLatin1Char('x')));
        fill << QStringLiteral("COMMIT");
        c.sql(fill);
        // The converting cases check again with v2, which changes BOOKS; the others use v1 again,
        // so the check only rebuilds indexes.
        const QString again = converts ? c.schema("v2.ini", schemaV2()) : v1;
        QFile f(c.dbFile());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // The offsets below assume 4096-byte pages. With more than 40 pages, the damaged page lies
        // inside the file, and halving the file cuts into data.
        QVERIFY(bytes.size() > 40 * 4096);
        switch (damage) {
        // Case 0 writes 3000 bytes of 0xA5 starting 8 bytes into the page at offset 20 * 4096
        // (81920), which is the 21st page. Case 1 drops the second half. Any other value
        // overwrites the 16-byte header string that begins every SQLite database.
        case 0: bytes.replace(20 * 4096 + 8, 3000, QByteArray(3000, '\xA5')); break;
        case 1: bytes.truncate(bytes.size() / 2); break;
        default: bytes.replace(0, 16, QByteArray("not a database!!")); break;
        }
        // The file is emptied and rewritten through the same handle, so bytes is exactly what is
        // on disk when the check starts.
        f.resize(0);
        f.seek(0);
        f.write(bytes);
        f.close();

        try {
            CheckDatabase(again, kAlias, false, false);
            QFAIL("a damaged database was taken as sound");
        } catch (const std::exception &e) {
            const QString msg = QString::fromUtf8(e.what());
            // The message must name the database file and call it damaged.
            QVERIFY2(msg.contains(c.dbFile()) && msg.contains(QStringLiteral("damaged")), qPrintable(msg));
            // What SQLite said, not run together with the driver's own words after it.
            for (const char *driver : {"Unable to execute statement", "Unable to fetch row", "Unable to begin"})
                QVERIFY2(!msg.contains(QLatin1String(driver)), qPrintable(msg));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Afterwards the file is equal byte for byte, and no rollback journal is left beside it.
        QCOMPARE(f.readAll(), bytes);
        QVERIFY(!QFileInfo::exists(c.dbFile() + QStringLiteral("-journal")));
    }

    // A database that cannot be written says so, instead of the first statement that failed.
    void readOnlyDatabaseSaysSo()
    {
        Catalogue c;
        QVERIFY(CheckDatabase(c.schema("v1.ini", schemaV1()), kAlias, false, false));
        {
            // Opened through Qt's SQLite driver with its read-only option, not through
            // openConnection, so the builder gets a handle that cannot write.
            QSqlDatabase ro = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ro"));
            ro.setDatabaseName(c.dbFile());
            ro.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(ro.open());
            TableBuilder builder(ro);
            // readOnly reports the handle's state. quickCheck still passes because the file itself
            // is sound.
            QVERIFY(builder.readOnly());
            QVERIFY(builder.quickCheck());
            // parseSchema takes the lines directly, with no schema file on disk.
            Schema schema = parseSchema(schemaV1());
            for (SchemaTable &t : schema.Tables) {
                builder.examine(t);
                try {
                    // Each table in turn must fail the same way, and the message must name
                    // read-only rather than a later step's "already exists".
                    builder.apply(t, 0);
                    QFAIL("a read-only database was changed");
                } catch (const BuildError &e) {
                    const QString msg = QString::fromUtf8(e.what());
                    QVERIFY2(msg.contains(QStringLiteral("read-only")) && !msg.contains(QStringLiteral("already exists")),
                             qPrintable(msg));
                }
            }
            ro.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ro"));
    }

    // A step the file refuses says why, never what a later step then meets ("index ... already
    // exists" after a drop that could not be done); a full disk is named as such, so that the
    // check can say so. The file stays as it was.
    void refusedStepSaysWhy_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("said");
        QTest::newRow("index drop refused") << false << "cannot drop index Title of table BOOKS.DB";
        QTest::newRow("disk full") << true << "the disk is full";
    }
    void refusedStepSaysWhy()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, said);
        Catalogue c;
        QVERIFY(CheckDatabase(c.schema("v1.ini", schemaV1()), kAlias, false, false));
        const QStringList indexes = c.names("index");
        const QStringList books = c.columns("BOOKS");
        QString msg;
        bool toldFull = false;
        {
            QSqlDatabase d = db::openConnection(c.dbFile(), QStringLiteral("refusing"), true);
            QSqlQuery q(d);
            if (fullDisk) {
                // The file may not grow by a page: as a full disk, for this connection.
                QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
                QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(q.value(0).toInt())));
            } else {
                // The authorizer denies only DROP INDEX, and only on this connection. A lambda
                // with no captures converts to the plain function pointer the C API needs. The
                // unchanged v1 schema still drops and remakes each index, so the first drop is
                // refused.
                sqlite3_set_authorizer(
                    db::sqliteHandle(d),
                    [](void *, int action, const char *, const char *, const char *, const char *) {
                        return action == SQLITE_DROP_INDEX ? SQLITE_DENY : SQLITE_OK;
                    },
                    nullptr);
            }
            q.finish();
            TableBuilder builder(d);
            // v2 for the full disk, since its changes need new pages; v1 for the refused drop.
            Schema schema = parseSchema(fullDisk ? schemaV2() : schemaV1());
            // n counts the tables so each apply gets the table's position in the schema.
            int n = 0;
            for (SchemaTable &t : schema.Tables) {
                builder.examine(t);
                try {
                    builder.apply(t, n++);
                } catch (const BuildError &e) {
                    msg = QString::fromUtf8(e.what());
                    // DiskFullError is a kind of BuildError; the cast tells the full-disk case
                    // apart from other refusals.
                    toldFull = dynamic_cast<const DiskFullError *>(&e) != nullptr;
                    break;
                }
            }
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("refusing"));
        QVERIFY2(msg.contains(said) && !msg.contains(QStringLiteral("already exists")), qPrintable(msg));
        QCOMPARE(toldFull, fullDisk);
        // After either failure, the same indexes and the same BOOKS columns are present.
        QCOMPARE(c.names("index"), indexes);
        QCOMPARE(c.columns("BOOKS"), books);
    }

    // Values about to be cut or converted: the database is copied beside itself first, and the
    // splash says where; a change that keeps every value makes no copy.
    void lossyRebuildKeepsACopy_data()
    {
        QTest::addColumn<QString>("titleLine"); // the new line of the Title field
        QTest::addColumn<bool>("rows");
        QTest::addColumn<int>("earlierCopies");
        QTest::addColumn<QString>("copySuffix"); // empty: no copy
        QTest::newRow("narrowed") << fieldLine("Title", "String", "5") << true << 0 << ".bak-1.4.5";
        QTest::newRow("narrowed, a copy exists") << fieldLine("Title", "String", "5") << true << 1 << ".bak-1.4.5-2";
        QTest::newRow("text to number") << fieldLine("Title", "Integer") << true << 0 << ".bak-1.4.5";
        QTest::newRow("widened") << fieldLine("Title", "String", "60") << true << 0 << "";
        QTest::newRow("narrowed, no rows") << fieldLine("Title", "String", "5") << false << 0 << "";
        QTest::newRow("unchanged") << fieldLine("Title", "String", "30") << true << 0 << "";
    }
    void lossyRebuildKeepsACopy()
    {
        QFETCH(QString, titleLine);
        QFETCH(bool, rows);
        QFETCH(int, earlierCopies);
        QFETCH(QString, copySuffix);
        Catalogue c;
        QVERIFY(CheckDatabase(c.schema("v1.ini", schemaV1()), kAlias, false, false));
        // '1984' fits even in 5 characters and converts to a number, yet both lossy rows expect a
        // copy. The copy depends on the kind of change and on rows being present, not on whether
        // this value would be lost.
        if (rows)
            c.sql(QStringLiteral("INSERT INTO BOOKS (Title, Year) VALUES ('1984', 1949)"));
        // A file already carrying the plain suffix makes the new copy take "-2" after it.
        const QString earlier = c.dbFile() + QStringLiteral(".bak-1.4.5");
        if (earlierCopies > 0) {
            QFile e(earlier);
            QVERIFY(e.open(QIODevice::WriteOnly));
            e.write("earlier copy");
        }
        QStringList v2 = schemaV1();
        // Index 3 is BOOKS' Title line, which is replaced by the row's variant.
        v2[3] = titleLine;
        QStringList status;
        // Only the third callback, which receives status texts, is set here.
        SetSplashSink({{}, {}, [&](const QString &t) { status << t; }, {}});
        QVERIFY(CheckDatabase(c.schema("v2.ini", v2), kAlias, false, false));
        SetSplashSink({});
        // Copies are counted by the "*.bak-*" pattern in the folder that holds the database, the
        // earlier copy included.
        const QStringList copies = QDir(QFileInfo(c.dbFile()).path())
                                       .entryList({QStringLiteral("*.bak-*")}, QDir::Files, QDir::Name);
        if (copySuffix.isEmpty()) {
            QCOMPARE(copies.size(), earlierCopies);
            QVERIFY(status.isEmpty());
            return;
        }
        const QString copy = c.dbFile() + copySuffix;
        QCOMPARE(copies.size(), earlierCopies + 1);
        QVERIFY(QFileInfo::exists(copy));
        QCOMPARE(status.size(), 1);
        // The one status text gives the copy's full path.
        QVERIFY2(status[0].contains(copy), qPrintable(status[0]));
        if (earlierCopies > 0) {
            QFile e(earlier);
            QVERIFY(e.open(QIODevice::ReadOnly));
            QCOMPARE(e.readAll(), QByteArray("earlier copy"));
        }
        // The copy holds the values as they were.
        {
            // The copy opens as a database of its own and still holds '1984' in Title.
            QSqlDatabase bak = db::openConnection(copy, QStringLiteral("bak"), false);
            QSqlQuery q(bak);
            QVERIFY(q.exec(QStringLiteral("SELECT Title FROM BOOKS")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("1984"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bak"));
    }

    // Every index is dropped and made again at each check, and nothing else of the file changes:
    // the same tables and indexes (names, columns, collation, uniqueness), the same rows, the
    // same number of pages; SQLite finds the file sound. Alone and side by side, as start-up
    // runs it.
    void checkKeepsWhatIsStored_data()
    {
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("alone") << false;
        QTest::newRow("side by side") << true;
    }
    void checkKeepsWhatIsStored()
    {
        QFETCH(bool, sideBySide);
        Catalogue c;
        const QString schema = booksSchema(c);
        QVERIFY(CheckDatabase(schema, kAlias, false, false));
        fillBooks(c);
        // The indexes filled row by row take as many pages as made at once, or more.
        const int pages = c.sql(QStringLiteral("PRAGMA page_count"))[0][0].toInt();
        QVERIFY(check(schema, sideBySide));
        // Building each index in one go must need no more pages than filling it row by row did.
        QVERIFY(c.sql(QStringLiteral("PRAGMA page_count"))[0][0].toInt() <= pages);
        const QStringList before = stored(c);
        // Tables, index columns and row digests together give more than 40 lines, so the snapshot
        // covers the whole file and not a near-empty one.
        QVERIFY(before.size() > 40);

        // The snapshot comes from after the first check, which may shrink the file; this second
        // check must change nothing in it.
        QVERIFY(check(schema, sideBySide));
        QVERIFY2(m_ui.requests.isEmpty(), qPrintable(m_ui.messages().join('\n')));
        QCOMPARE(stored(c), before);
        QCOMPARE(c.sql(QStringLiteral("PRAGMA integrity_check"))[0][0].toString(), QStringLiteral("ok"));

        // Indexes of the first and the last table gone: made again just as they were.
        c.sql({QStringLiteral("DROP INDEX \"%1\"").arg(db::qualifiedIndexName(QStringLiteral("AUTHORS"), QStringLiteral("Name"))),
               QStringLiteral("DROP INDEX \"%1\"").arg(db::qualifiedIndexName(QStringLiteral("AUTHIMG"), QStringLiteral("Author")))});
        QVERIFY(check(schema, sideBySide));
        QCOMPARE(stored(c), before);
        QCOMPARE(c.sql(QStringLiteral("PRAGMA integrity_check"))[0][0].toString(), QStringLiteral("ok"));
        QVERIFY(m_ui.requests.isEmpty());
    }

    // A check that fails part-way is told once and leaves the file byte for byte as it was: the
    // file held by another connection (asked to try again, and given up), or an index on a field
    // its table lacks, in the last table, after every other index was made again.
    void failedCheckLeavesFileAsItWas_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("held, alone") << true << false;
        QTest::newRow("held, side by side") << true << true;
        QTest::newRow("index on a missing field, alone") << false << false;
        QTest::newRow("index on a missing field, side by side") << false << true;
    }
    void failedCheckLeavesFileAsItWas()
    {
        QFETCH(bool, held);
        QFETCH(bool, sideBySide);
        Catalogue c;
        QVERIFY(CheckDatabase(booksSchema(c), kAlias, false, false));
        fillBooks(c);
        const QStringList before = stored(c);
        // The held case keeps the shipped schema unchanged. The other case appends an index
        // "Missing" on a field that does not exist; per the error expected below, it falls into
        // AUTHIMG's list, the file's last table.
        const QString schema = held ? booksSchema(c) : booksSchema(c, {QStringLiteral("Missing=NoSuchField")});
        const QByteArray digest = fileDigest(c.dbFile());
        QVERIFY(!digest.isEmpty());

        // HeldFile holds the database file open; when only the missing-field failure is tested, it
        // lets go at once.
        testfixture::HeldFile other(c.dbFile());
        if (held)
            QVERIFY(other.held());
        else
            other.release();
        // A scripted Cancel for a retry question, so the check gives up at the first ask.
        m_ui.pushButton(platform::BtnCancel);
        int thrown = 0;
        QString what;
        bool result = true;
        try {
            result = check(schema, sideBySide);
        } catch (const std::exception &e) {
            ++thrown;
            what = QString::fromUtf8(e.what());
        }
        // Answers are cleared because cases that ask nothing leave the Cancel unused, and it would
        // otherwise answer a later test.
        m_ui.answers.clear();
        // The digest is compared while the file is still held, before release.
        QCOMPARE(fileDigest(c.dbFile()), digest);
        other.release();
        if (held && sideBySide) {
            // Asked once whether to try again; given up, nothing more is said.
            QVERIFY(!result);
            QCOMPARE(thrown, 0);
            QCOMPARE(m_ui.requests.size(), 1);
            QCOMPARE(m_ui.requests.first().buttons, unsigned(platform::BtnRetry | platform::BtnCancel));
            // The question names the file in native separators, as the user would see it.
            QVERIFY2(m_ui.messages().first().contains(QDir::toNativeSeparators(c.dbFile())), qPrintable(m_ui.messages().first()));
        } else {
            // Thrown once, for the caller to show.
            QCOMPARE(thrown, 1);
            QVERIFY(m_ui.requests.isEmpty());
            if (held) {
                QVERIFY2(what.contains(QDir::toNativeSeparators(c.dbFile())), qPrintable(what));
            } else {
                // The error names both the missing index and the table it was listed under.
                QVERIFY2(what.contains(QStringLiteral("Missing")) && what.contains(QStringLiteral("AUTHIMG")), qPrintable(what));
            }
        }
        QCOMPARE(stored(c), before);
        QCOMPARE(c.sql(QStringLiteral("PRAGMA integrity_check"))[0][0].toString(), QStringLiteral("ok"));
        QVERIFY(!QFileInfo::exists(c.dbFile() + QStringLiteral("-journal")));
    }

    void missingSchemaFile()
    {
        Catalogue c;
        // A schema path that does not exist returns false, shows "File Not Found - " with the
        // path, and creates no database file.
        QVERIFY(!CheckDatabase(c.path("nothere.ini"), kAlias, false, false));
        QCOMPARE(m_ui.messages(), QStringList{QStringLiteral("File Not Found - ") + c.path("nothere.ini")});
        QVERIFY(!QFile::exists(c.dbFile()));
    }

    // A bare schema name is looked up beside the program, wherever the current folder is.
    void bareNameFromProgramDir()
    {
        Catalogue c;
        QTemporaryDir prog;
        QFile f(prog.filePath("small.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(schemaV1().join('\n').toUtf8());
        f.close();
        platform::setProgramDir(prog.path());
        // The bare name is resolved against the program folder set just above. That folder is
        // reset before QVERIFY for the same reason as in packMissingTable.
        const bool ok = CheckDatabase(QStringLiteral("small.ini"), kAlias, false, false);
        platform::setProgramDir(QString());
        QVERIFY(ok);
        QCOMPARE(c.names("table"), (QStringList{"AUTHORS", "BOOKS"}));
    }

    void shippedSchemas_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected"); // "TABLE:Field,Field,..."
        QTest::newRow("books") << "bookdb.ini" << QStringList{
            "BOOKS:ID,Title,MainAuthor,SerieID,PublisherID,PublishYear,StateID,InfoID,Volume,DateReturn,Rating,ISBN,BBK,UDK,Image,Pages,Price,Circulation,Binding,Condition,Format,Language,PubOrg,PubPlace,Type",
            "AUTHORS:ID,FullName,ShortName,BirthDay,DeadDay,Info,LangID,Email",
            "SERIES:ID,SeriesName,Volumes,Literary,PublishID,ParentID",
            "PUBLISHER:ID,Name", "INFO:ID,Info",
            "STATES:ID,Name,LineColor,Address,Phone,NotVisible", "GENRE:ID,Name,ParentID",
            "CR_GENRE:BookID,GenreID",
            "CONT_UNIT:ID,LiterarySerie,AuthorID,TypeID,Year,Name,OriginName,SeriePos,Language,Note",
            "TYPES:ID,TypeName", "CR_CONTENT:BookID,UnitID,Pos_Start,Pos_End",
            "CR_AUTHORS:ID,AuthorID,Type,Main", "TRANS:ID,Name", "CR_TRANS:UnitID,TransID",
            "PLACES:Place,Position,BookID", "PARAMETERS:ID,Name", "PARAMSVALUE:ParamID,TypeID,ParamValue",
            "CROSSPARAM:ParamValue,BookID,TypeID", "PLACEVALUE:Value,Type", "PATH_BK:BookID,Path",
            "BINDING:ID,Name", "CONDITION:ID,Name,Number", "FORMATS:ID,Name", "LANGUAGES:ID,Name,ShortName",
            "PUBORG:ID,Name", "PUBPLACE:ID,Name", "HISTORY:StateID,BookID,DTF,DTTPlan,DTTFact",
            "URLS:Order,Name,URL,ID,Type,ParentID",
            "CR_CONTEST:UnitID,Year,ContestID,NominationID,Place", "CONTESTS:ContestID,ContestName",
            "NOMINATION:NominationID,Name", "AUTHIMG:ID,AuthorID,NPP,Image,Description"};
        QTest::newRow("video") << "videodb.ini" << QStringList{
            "CASSETTE:ID,InfoID,Number,Name,TypeID,PublishID,SerieID,StateID,Year,DateReturn,Image",
            "FILMS:ID,Name,OriginalName,Year,FilmLength,Note", "STATES:ID,State,LineColor",
            "COMPANY:ID,Type,Name,CountryID", "GENRES:ID,Genre", "CR_GENRE:ID,GenreID",
            "CR_FILMS:ID,FilmID,LabelPos,System,Sound,Speed,Trans,Codec,FileName,FileSize,ScrSize,SubTitle,TransOff",
            "PEOPLES:ID,Name,Image,Note", "INFO:ID,Info", "SPECIALTY:ID,Specialty,ShortSpec",
            "CTYPES:ID,Type,Times,ShowLabel,ShowMainT,ShowDigiT,ShowNoteT,ShowSpeed",
            "CR_PEOPLE:ID,SpecialtyID,PeopleID", "CR_CREATOR:FilmID,CompanyID", "PLACEVALUE:Value,Type",
            "PLACES:ID,Place,Position", "CROSSPARAM:ID,TypeID,ParamValue", "PARAMETERS:ID,Name",
            "PARAMSVALUE:ParamID,TypeID,ParamValue", "COUNTRY:ID,Name", "SERIES:ID,SerieName"};
        QTest::newRow("cd") << "cddb.ini" << QStringList{
            "CD:DiscID,DiscNum,Name,Year,Time,CDDBSN,InfoID,StateID,PublisherID,GenreID,TypeID,FormatID,PatternSide1,PatternSide2,DateRecord,DateOut,DateReturn,Cover",
            "INFO:ID,Info", "BANDS:BandID,Band,Comment,Image", "SONGS:SongID,Song,Time,Year,Comment,Text",
            "ALBUMS:AlbumID,Album,Year,Time,Cover", "CR_BANDS:SongID,BandID", "CR_ABANDS:BandID,AlbumID",
            "CR_ALBUMS:SongID,AlbumID,BandID,Number,Time", "CR_CD:SongID,DiscID,Number,Side,Time",
            "GENRES:GenreID,Name", "PUBLISHER:ID,Name,ImgLabel,Note", "STATES:ID,Name,LineColor",
            "PARAMETERS:ID,Name", "PARAMSVALUE:ParamID,TypeID,ParamValue",
            "CROSSPARAM:TypeID,ParamValue,DiscID", "PLACES:DiscID,Place,Position", "PLACEVALUE:Value,Type",
            "STYPES:TypeID,Name,Sides", "FORMATS:ID,Name"};
        QTest::newRow("disks") << "datadb.ini" << QStringList{
            "T_CATEGORY:F_CATEGORYID,F_CATEGORYNAME,F_CATIMAGEID,F_PARENTCATID", "STATES:ID,NAME,LineColor",
            "T_PLACE:F_PLACEID,F_PLACENAME", "PARAMETERS:ID,Name", "PARAMSVALUE:ParamID,TypeID,ParamValue",
            "CROSSPARAM:ParamValue,TypeID,DiskID",
            "T_DISKS:F_DISKID,F_STATEID,F_PLACEID,F_DISKSERIE,F_LABEL,F_DISKNUM,F_DISKNAME,F_DISKSIZE,F_DISKFREE,F_DISKLETTER,F_FOLDERS,F_FILES,F_DISKTYPE,F_DATERETURN,F_DISKDESCR,F_CATEGORYID,F_DISKCOUNT,F_MAINDISKID,F_DISKNOM,F_DISKFS",
            "T_STRUCTURE:F_DISKID,F_DISKSTRU", "T_IMAGE:F_DISKID,F_IMAGE"};
    }
    // Every table and field the catalogues use exists after a check of an empty catalogue; a
    // second check changes nothing; the sqlite3 shell reads, checks and writes the file.
    void shippedSchemas()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        Catalogue c;
        const QString schemaFile = QStringLiteral(CATALOG_SOURCE_DIR "/data/") + file;
        QVERIFY(CheckDatabase(schemaFile, kAlias, false, false));
        QVERIFY(m_ui.requests.isEmpty());
        for (const QString &e : expected) {
            // Each entry splits at ':' into the table and its comma-separated fields. Names are
            // compared in upper case, so case differences between the expectations and the stored
            // columns do not count.
            const QString table = e.section(QLatin1Char(':'), 0, 0);
            QStringList have;
            for (const QVariantList &r : c.sql(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
                have << r[1].toString().toUpper();
            // An empty table_info result means the table does not exist.
            QVERIFY2(!have.isEmpty(), qPrintable(table));
            for (const QString &f : e.section(QLatin1Char(':'), 1).split(QLatin1Char(',')))
                QVERIFY2(have.contains(f.toUpper()), qPrintable(table + QLatin1Char('.') + f));
        }
        // Exactly as many tables as the entries list, so the check made no table beyond them.
        QCOMPARE(c.names("table").size(), expected.size());

        // After the first check, every table of the file must examine as unchanged on a separate
        // connection, and every field an index names must exist in its table.
        Schema s = readSchemaFile(schemaFile);
        {
            QSqlDatabase d = db::openConnection(c.dbFile(), QStringLiteral("again"), false);
            TableBuilder b(d);
            for (SchemaTable &t : s.Tables) {
                b.examine(t);
                QVERIFY2(t.TableState == SchemaTable::Unchanged, qPrintable(t.FileName));
                for (const IndexDescription &ix : t.Indexes)
                    for (const QString &f : ix.Fields)
                        QVERIFY2(t.field(f), qPrintable(t.FileName + QLatin1Char(' ') + ix.Name));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("again"));

        // The shell part comes last, so a machine without sqlite3 skips only this part, after
        // every other assertion has run.
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        QProcess p;
        const QString firstTable = expected[0].section(QLatin1Char(':'), 0, 0);
        // The shell runs each argument after the file name as SQL, in order: the integrity check,
        // a count of the first table, and a delete that writes to the file.
        p.start(shell, {c.dbFile(), QStringLiteral("PRAGMA integrity_check;"),
                        QStringLiteral("SELECT count(*) FROM \"%1\";").arg(firstTable),
                        QStringLiteral("DELETE FROM \"%1\";").arg(firstTable)});
        // Waits up to 30 seconds for the shell to finish.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // Standard output must be exactly "ok" and then "0": the freshly made table is empty, and
        // the DELETE prints nothing.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{"ok", "0"}));
        QVERIFY2(p.readAllStandardError().isEmpty(), "the shell complained");
    }
};

// QTEST_MAIN provides main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestBaseMaker)
#include "test_basemaker.moc"
