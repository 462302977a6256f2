// Queries: SQL lines, parameters, result names, live queries with cached updates.
#include "tests/platform/db/DbFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/LargeBlocks.h"
#include "platform/db/PageToucher.h"
#include "platform/db/StatementWatch.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

using namespace platform::db;
using namespace dbtest;

namespace {

// Builds the rows most tests read: four discs (DiscID 1 to 4 in insert order), genres Rock = 1 and
// Jazz = 2, bands X, Y, Y on disc 1 and Z on disc 2, and T_DISKS with a set (1), its one member
// (2, F_MAINDISKID 1) and a single disk (3). Disc 4 has no genre, and discs 3 and 4 have no bands;
// later tests rely on these null and empty cases.
QStringList ddl()
{
    return {
        QStringLiteral("CREATE TABLE CD (\"DiscID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(100), \"GenreID\" INTEGER)"),
        QStringLiteral("CREATE TABLE Genres (\"GenreID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(15))"),
        QStringLiteral("CREATE TABLE Bands (\"BandID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Band\" VARCHAR(50), \"DiscID\" INTEGER)"),
        QStringLiteral("INSERT INTO Genres (Name) VALUES ('Rock'), ('Jazz')"),
        QStringLiteral("INSERT INTO CD (Name, GenreID) VALUES ('Ёлочные', 1), ('абвгд', 2), ('Яблоко', 1), ('бета', NULL)"),
        QStringLiteral("INSERT INTO Bands (Band, DiscID) VALUES ('X', 1), ('Y', 1), ('Y', 1), ('Z', 2)"),
        QStringLiteral("CREATE TABLE T_DISKS (\"F_DISKID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"F_DISKNAME\" VARCHAR(100), "
                       "\"F_MAINDISKID\" INTEGER, \"F_DISKNOM\" INTEGER)"),
        QStringLiteral("INSERT INTO T_DISKS (F_DISKNAME, F_MAINDISKID, F_DISKNOM) VALUES ('set', NULL, 1)"),
        QStringLiteral("INSERT INTO T_DISKS (F_DISKNAME, F_MAINDISKID, F_DISKNOM) VALUES ('set 2', 1, 2)"),
        QStringLiteral("INSERT INTO T_DISKS (F_DISKNAME, F_MAINDISKID, F_DISKNOM) VALUES ('single', NULL, 1)"),
    };
}

// Fills a query and its update statements for the set-member pattern and turns cached updates on;
// callers that want live writes set CachedUpdates back afterwards. The query keeps a pointer to
// upd, so upd must stay alive while the query can post or apply. For f_diskid 1 the select returns
// disks 1 and 2 in F_DISKNOM order; for 3 it returns disk 3 alone.
void setChildSql(TQuery &q, TUpdateSQL &upd)
{
    q.SQL.Add(QStringLiteral("Select * from t_disks"));
    // The same name stands twice, and the scanner lists a name only once, so one bound value fills
    // both places.
    q.SQL.Add(QStringLiteral("where f_Maindiskid=:f_diskid or f_diskid=:f_diskid"));
    q.SQL.Add(QStringLiteral("order by f_disknom"));
    // New values bind by field name, while the WHERE takes the key through its OLD_ form;
    // DeleteSQL below does the same with old_f_diskid.
    upd.ModifySQL.Add(QStringLiteral("update t_disks set F_DISKNAME=:F_DISKNAME, F_DISKNOM=:F_DISKNOM where F_DISKID=:OLD_F_DISKID"));
    // F_DISKID is left out so that AUTOINCREMENT assigns it; cachedUpdatesApplied expects 4 for
    // the appended row.
    upd.InsertSQL.Add(QStringLiteral("Insert into t_disks (f_maindiskid,f_disknom) values(:f_maindiskid,:f_disknom)"));
    upd.DeleteSQL.Add(QStringLiteral("delete from t_disks where f_diskid=:old_f_diskid"));
    q.UpdateObject = &upd;
    q.CachedUpdates = true;
}

// The set-member query opened on one disk, with its update statements.
struct ChildQuery {
    TQuery q;
    TUpdateSQL upd;
    // setChildSql turns caching on, so the cached flag is set after it; liveWithoutCache relies on
    // that to write at once. The parameter is bound before Open because opening runs the select
    // with it.
    ChildQuery(TSession *s, int diskId, bool cached) : q(s)
    {
        setChildSql(q, upd);
        q.CachedUpdates = cached;
        q.ParamByName(QStringLiteral("f_diskid")).SetValue(diskId);
        q.Open();
    }
};

// Forty tapes, names with Cyrillic, quotes, % and _.
QStringList tapes()
{
    // Forty rows whose names mix Cyrillic, double quotes, an apostrophe and the LIKE wildcards %
    // and _. Any step that rebuilds or escapes text on the way would show up in the names compared
    // later.
    QStringList sql{QStringLiteral("CREATE TABLE Tape (\"ID\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(60))")};
    for (int i = 1; i <= 40; ++i)
        sql << QStringLiteral("INSERT INTO Tape VALUES (%1, 'Лента \"%1\" 100%_''x''')").arg(i);
    return sql;
}

// Must stay in step with the INSERT in tapes(), because tests compare model names against it.
QString tapeName(int id) { return QStringLiteral("Лента \"%1\" 100%_'x'").arg(id); }

// A list of the tapes that reads its first five rows as it opens, with a model on it.
struct TapeList {
    // SetFirstRead(5) in the constructor makes Open fetch five rows and leave the rest for later.
    TQuery q;
    TUpdateSQL upd;
    // Links q to model; the model's rows follow the rows q has read so far, not the table.
    TDataSource source;
    TDatasetModel model;
    // Only ModifySQL is set, so edits can post while inserts and deletes have no statement. The
    // query is not opened here; tests open it themselves, after any signal spies are in place.
    explicit TapeList(TSession *s, const QString &select = QStringLiteral("SELECT ID, Name FROM Tape ORDER BY ID"))
        : q(s)
    {
        q.SQL.Add(select);
        upd.ModifySQL.Add(QStringLiteral("UPDATE Tape SET Name = :Name WHERE ID = :OLD_ID"));
        q.UpdateObject = &upd;
        q.SetFirstRead(5);
        source.SetDataSet(&q);
        model.setDataSource(&source);
    }
    // Column 1 is the second column of the select, Name in every list whose names are compared.
    // Only rows the model already has are listed, so all forty appear only after the rest is read.
    QStringList names()
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.data(model.index(row, 1)).toString();
        return out;
    }
};

} // namespace

// Each private slot is one QTest case; a slot ending in _data supplies rows for the slot of the
// same name, which runs once per row.
class TestDbQuery : public QObject {
    Q_OBJECT
private slots:
    void linesReplacedByIndex()
    {
        Fixture fx(ddl());
        TQuery q(fx.session.get());
        // "CD.DB" is a quoted name ending in .DB; the suffix is dropped when the SQL is run, so
        // the select reads table CD (see sqlTextsScanned).
        q.SQL.Add(QStringLiteral("SELECT Cd.DiscID, Cd.Name FROM \"CD.DB\" Cd"));
        q.SQL.Add(QString());
        q.SQL.Add(QStringLiteral("ORDER BY Cd.DiscID"));
        q.Open();
        QCOMPARE(q.RecordCount(), 4);
        // GenreID 1 keeps Ёлочные and Яблоко; in the descending UNOCASE order that follows, Яблоко
        // comes first.
        q.SQL[1] = QStringLiteral("WHERE Cd.GenreID = 1");
        QVERIFY(!q.Active()); // changing the SQL closes the query
        q.SQL[2] = QStringLiteral("ORDER BY Cd.Name COLLATE UNOCASE DESC");
        q.Open();
        QCOMPARE(column(q, QStringLiteral("Name")), (QStringList{QString::fromUtf8("Яблоко"), QString::fromUtf8("Ёлочные")}));
        QCOMPARE(QString(q.SQL[1]), QStringLiteral("WHERE Cd.GenreID = 1"));
        // Only three lines exist, so index 7 is rejected with an error rather than growing the
        // list.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.SQL[7] = QStringLiteral("x"));
        // With no UpdateObject the result cannot be edited, and Edit throws instead of entering
        // edit state.
        QVERIFY(!q.CanModify());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Edit());
        // A bad statement is a readable error and the query stays closed.
        q.SQL[0] = QStringLiteral("SELECT Nope FROM CD");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());
        QVERIFY(!q.Active());
    }

    // LIKE, UPPER and a table ordered by a text field must all treat Cyrillic upper and lower case
    // alike.
    void cyrillicCaseInsensitive()
    {
        Fixture fx(ddl());
        TQuery q(fx.session.get());
        q.SQL.SetText(QStringLiteral("SELECT Name FROM CD WHERE Name LIKE :p ORDER BY Name COLLATE UNOCASE"));
        // %Б% matches абвгд, бета and Яблоко through their lower-case б; Ёлочные has none and is
        // left out.
        q.ParamByName(QStringLiteral("p")).SetValue(QString::fromUtf8("%Б%"));
        q.Open();
        // LIKE ignores case for Cyrillic letters.
        QCOMPARE(column(q, QStringLiteral("Name")),
                 (QStringList{QString::fromUtf8("абвгд"), QString::fromUtf8("бета"), QString::fromUtf8("Яблоко")}));
        q.Close();
        q.SQL.SetText(QStringLiteral("SELECT Name FROM CD WHERE UPPER(Name) = :p"));
        // UPPER maps Яблоко to ЯБЛОКО, so exactly one of the four discs matches.
        q.ParamByName(QStringLiteral("p")).SetValue(QString::fromUtf8("ЯБЛОКО"));
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        // A table ordered by a text field ignores case too.
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("CD");
        // Ordering by IndexFieldNames sorts all four names, placing Ёлочные between бета and
        // Яблоко.
        t.IndexFieldNames = QStringLiteral("Name");
        t.Open();
        QCOMPARE(column(t, QStringLiteral("Name")),
                 (QStringList{QString::fromUtf8("абвгд"), QString::fromUtf8("бета"), QString::fromUtf8("Ёлочные"),
                              QString::fromUtf8("Яблоко")}));
    }

    // Refresh reruns the select and finds the current record again by its data, so it stays on
    // бета even when that record's number changes.
    void refreshKeepsTheRecord()
    {
        Fixture fx(ddl());
        TQuery q(fx.session.get());
        q.SQL.Add(QStringLiteral("SELECT Name FROM CD ORDER BY Name COLLATE UNOCASE"));
        q.Open();
        QVERIFY(q.Locate(QStringLiteral("Name"), QString::fromUtf8("бета")));
        QCOMPARE(q.RecNo(), 2);
        // Latin 'Aaa' sorts ahead of every Cyrillic name, which pushes бета from record 2 to
        // record 3.
        fx.exec(QStringLiteral("INSERT INTO CD (Name) VALUES ('Aaa')"));
        q.Refresh();
        QCOMPARE(q.FieldByName(QStringLiteral("Name"))->getAsString(), QString::fromUtf8("бета"));
        QCOMPARE(q.RecNo(), 3);
    }

    // Result field names: repeated names get _1 and _2 in select order, an aggregate gets a
    // readable name, and FieldByName ignores case.
    void resultNames()
    {
        Fixture fx(ddl());
        TQuery q(fx.session.get());
        // With GROUP BY Cd.DiscID the first row is disc 1, genre Rock, with bands X, Y, Y. Two of
        // them are distinct, so COUNT OF Band is 2. The three DiscID columns become DiscID,
        // DiscID_1 and DiscID_2 in the order they stand, with Bands.* expanding in place.
        q.SQL.Add(QStringLiteral("SELECT Cd.DiscID, Cd.Name, Genres.Name, COUNT(  DISTINCT Bands.Band ), Bands.DiscID, Bands.*"));
        q.SQL.Add(QStringLiteral("FROM \"CD.DB\" Cd LEFT OUTER JOIN \"GENRES.DB\" Genres ON (Cd.GenreID = Genres.GenreID)"));
        q.SQL.Add(QStringLiteral("LEFT OUTER JOIN \"Bands.db\" Bands ON (Bands.DiscID = Cd.DiscID)"));
        q.SQL.Add(QStringLiteral("GROUP BY Cd.DiscID ORDER BY 1"));
        q.Open();
        QCOMPARE(q.GetFieldNames(),
                 (QStringList{"DiscID", "Name", "Name_1", "COUNT OF Band", "DiscID_1", "BandID", "Band", "DiscID_2"}));
        QCOMPARE(q.FieldByName(QStringLiteral("Name_1"))->getAsString(), QStringLiteral("Rock"));
        QCOMPARE(q.FieldByName(QStringLiteral("count of band"))->getAsInteger(), 2);
        QCOMPARE(q.FieldByName(QStringLiteral("Name"))->DataType(), ftString);
        // Size 100 comes from the VARCHAR(100) declaration of CD.Name.
        QCOMPARE(q.FieldByName(QStringLiteral("Name"))->Size(), 100);
        QCOMPARE(q.FieldByName(QStringLiteral("COUNT OF Band"))->DataType(), ftInteger);
        // The .db suffix of "Bands.db" is dropped, and the quotes around the name stay.
        QVERIFY(q.effectiveSql().contains(QStringLiteral("\"Bands\"")));
        // String literals keep their text.
        TQuery lit(fx.session.get());
        // Only quoted names lose a .db suffix. 'x.db' and the "y.DB" inside a string are text and
        // reach the result unchanged, and the doubled '' reads back as one apostrophe.
        lit.SQL.Add(QStringLiteral("SELECT 'x.db' AS A, 'it''s \"y.DB\"' AS B"));
        lit.Open();
        QCOMPARE(lit.FieldByName(QStringLiteral("A"))->getAsString(), QStringLiteral("x.db"));
        QCOMPARE(lit.FieldByName(QStringLiteral("B"))->getAsString(), QStringLiteral("it's \"y.DB\""));
    }

    // Named parameters are counted from the text without opening, matched by name in any case, and
    // bound as values, so their text is never run as SQL.
    void parameters()
    {
        Fixture fx(ddl());
        TQuery q(fx.session.get());
        // The -- comment hides :notAParam, which leaves two parameters.
        q.SQL.Add(QStringLiteral("SELECT Name FROM CD WHERE GenreID = :Genre AND Name <> :name ORDER BY DiscID -- :notAParam"));
        QCOMPARE(q.ParamCount(), 2);
        // Params keep the spelling of the name's first appearance, Genre, while ParamByName also
        // accepts GENRE.
        QCOMPARE(q.Params()[0].Name, QStringLiteral("Genre"));
        q.ParamByName(QStringLiteral("GENRE")).SetValue(1);
        // The value is compared as text. The discs with GenreID 1 are Ёлочные and Яблоко, and
        // neither equals it, so two rows come back rather than every row.
        q.ParamByName(QStringLiteral("Name")).SetValue(QStringLiteral("' OR 1=1 --"));
        q.Open();
        QCOMPARE(q.RecordCount(), 2);
        // An unknown name throws instead of creating a parameter.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.ParamByName(QStringLiteral("missing")));
        // Values survive an SQL change for parameters of the same name.
        q.SQL[0] = QStringLiteral("SELECT Name FROM CD WHERE GenreID = :genre");
        q.Open();
        QCOMPARE(q.RecordCount(), 2);
        // Time strings and "::" are not parameters.
        TQuery t(fx.session.get());
        // The colon in '12:30' lies inside a string, so no parameter is found and the text is
        // selected as written.
        t.SQL.Add(QStringLiteral("SELECT '12:30' AS T"));
        QCOMPARE(t.ParamCount(), 0);
        t.Open();
        QCOMPARE(t.FieldByName(QStringLiteral("T"))->getAsString(), QStringLiteral("12:30"));
    }

    // The parameters and the ".db" names are read by one scanner: strings, quoted names and
    // both kinds of comment hide a ":name" and a name alike, wherever they stand.
    void sqlTextsScanned_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("run"); // the SQL as it is run; empty: as written

        QTest::newRow("plain") << QStringLiteral("SELECT * FROM CD WHERE DiscID = :id AND Name = :Name_2")
                               << QStringList{"id", "Name_2"} << QString();
        QTest::newRow("name in a string") << QStringLiteral("SELECT ':no' AS A WHERE Name = :yes")
                                          << QStringList{"yes"} << QString();
        QTest::newRow("doubled quote in a string") << QStringLiteral("SELECT 'it''s :no' AS A, :yes")
                                                   << QStringList{"yes"} << QString();
        QTest::newRow("quoted names") << QStringLiteral("SELECT \":no\" FROM \"CD.DB\" WHERE x = :yes")
                                      << QStringList{"yes"} << QStringLiteral("SELECT \":no\" FROM \"CD\" WHERE x = :yes");
        // Once its doubled quote is read, the second name is x.db".y. It does not end in .db, so
        // nothing is dropped.
        QTest::newRow("doubled quote in a name") << QStringLiteral("SELECT \"a\"\":no\" FROM \"x.db\"\".y\" WHERE :yes")
                                                 << QStringList{"yes"} << QString();
        // The doubled quote stays inside the name; only the .DB before the closing quote goes.
        QTest::newRow("doubled quote in a .db name") << QStringLiteral("SELECT * FROM \"it\"\"s.DB\" WHERE :yes")
                                                     << QStringList{"yes"} << QStringLiteral("SELECT * FROM \"it\"\"s\" WHERE :yes");
        QTest::newRow("string quote inside a name")
            << QStringLiteral("SELECT \"it's\" FROM \"Cassette.db\" WHERE a = :yes AND b = ':no'")
            << QStringList{"yes"} << QStringLiteral("SELECT \"it's\" FROM \"Cassette\" WHERE a = :yes AND b = ':no'");
        QTest::newRow("name quote inside a string") << QStringLiteral("SELECT '\"' || :a || '\"' FROM \"CD.db\"")
                                                    << QStringList{"a"} << QStringLiteral("SELECT '\"' || :a || '\"' FROM \"CD\"");
        QTest::newRow("line comment") << QStringLiteral("SELECT 1 -- :no it's \"X.DB\"\nFROM \"CD.DB\" WHERE :yes")
                                      << QStringList{"yes"} << QStringLiteral("SELECT 1 -- :no it's \"X.DB\"\nFROM \"CD\" WHERE :yes");
        QTest::newRow("block comment") << QStringLiteral("SELECT /* :no it's \"X.DB\" */ :yes FROM \"CD.DB\"")
                                       << QStringList{"yes"} << QStringLiteral("SELECT /* :no it's \"X.DB\" */ :yes FROM \"CD\"");
        QTest::newRow("comment marks in a string") << QStringLiteral("SELECT '-- /*' AS A, :yes FROM \"CD.DB\"")
                                                   << QStringList{"yes"} << QStringLiteral("SELECT '-- /*' AS A, :yes FROM \"CD\"");
        // No name starts at a colon that follows another colon, so a::b and c:::d give no
        // parameter.
        QTest::newRow("double colon") << QStringLiteral("SELECT a::b, c:::d, :yes") << QStringList{"yes"} << QString();
        // Names match without regard to case, so three spellings make one parameter, listed as
        // first written.
        QTest::newRow("one name in three spellings") << QStringLiteral("SELECT :Genre, :GENRE, :genre")
                                                     << QStringList{"Genre"} << QString();
        // An unclosed string or comment runs to the end of the text and hides everything after its
        // opening mark.
        QTest::newRow("unclosed string") << QStringLiteral("SELECT :yes, ':no") << QStringList{"yes"} << QString();
        QTest::newRow("unclosed comment") << QStringLiteral("SELECT :yes /* :no \"X.DB\"") << QStringList{"yes"} << QString();
    }
    // Only scanning is checked. The query is never opened, so names the schema lacks, such as x or
    // Cassette, cause no error.
    void sqlTextsScanned()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, params);
        QFETCH(QString, run);
        Fixture fx(ddl());
        TQuery q(fx.session.get());
        q.SQL.SetText(sql);
        QStringList names;
        for (const TParam &p : q.Params())
            names << p.Name;
        QCOMPARE(names, params);
        // effectiveSql must return the text unchanged when the run column is empty.
        QCOMPARE(q.effectiveSql(), run.isEmpty() ? sql : run);
    }

    // A query whose data source is the CD table takes :DiscID from the current CD record and
    // reopens whenever that record changes.
    void parametersFromDataSource()
    {
        Fixture fx(ddl());
        Watched master(fx.session.get(), QStringLiteral("CD"));
        TTable &cds = master.table;
        TQuery bands(fx.session.get());
        bands.SQL.Add(QStringLiteral("SELECT Band FROM Bands WHERE DiscID = :DiscID ORDER BY BandID"));
        bands.SetDataSource(&master.source);
        cds.Open();
        bands.Open();
        // Disc 1 has bands X, Y, Y in BandID order.
        QCOMPARE(column(bands, QStringLiteral("Band")), (QStringList{"X", "Y", "Y"}));
        int opens = 0;
        // Set after the first open so that it counts only the reopens caused by moving the master.
        bands.AfterOpen = [&](TDataSet &) { ++opens; };
        cds.Next();
        // One move of the master reopens the bands query exactly once.
        QCOMPARE(opens, 1);
        QCOMPARE(column(bands, QStringLiteral("Band")), QStringList{"Z"});
        // Disc 3 has no bands, so the reopened query is empty.
        cds.Next();
        QVERIFY(bands.IsEmpty());
        // A bound value wins over the data source.
        bands.ParamByName(QStringLiteral("DiscID")).SetValue(1);
        bands.Close();
        bands.Open();
        QCOMPARE(bands.RecordCount(), 3);
    }

    // A list reading in two parts: each thing that needs a row not read yet reads the rest; the
    // model hears of the rows added after the five it had. Also once a slice of the rest has
    // been read between the window's events ("sliced": rows that take a while each, so that a
    // slice reads some of them only): the rows are heard of once each, in order.
    void readsInParts_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<bool>("sliced");
        for (bool sliced : {false, true})
            for (const char *use : {"rest after the paint", "rows counted", "last record", "moved past the rows read",
                                    "record number", "search", "lookup", "filter", "row edited", "written elsewhere"})
                QTest::addRow("%s%s", use, sliced ? ", after a slice" : "") << QString::fromLatin1(use) << sliced;
        QTest::newRow("read in slices") << QStringLiteral("read in slices") << true;
    }

    // Open reads five rows. Each use must end the reading exactly once with true, leave the
    // current record where the use put it, and pass the remaining rows to the model through
    // rowsInserted.
    void readsInParts()
    {
        QFETCH(QString, use);
        QFETCH(bool, sliced);
        Fixture fx(tapes());
        // slow() is registered for every row, but only the sliced select calls it.
        addSlowFunction(*fx.session);
        TapeList list(fx.session.get(), sliced ? QStringLiteral("SELECT ID, slow(Name) AS Name FROM Tape ORDER BY ID")
                                               : QStringLiteral("SELECT ID, Name FROM Tape ORDER BY ID"));
        // readingEnded carries a bool as its first argument: true when the rest was read, false
        // when closing dropped it, as the tests expect.
        QSignalSpy ended(&list.q, &TDataSet::readingEnded);
        QSignalSpy added(&list.model, &QAbstractItemModel::rowsInserted);
        list.q.Open();
        QVERIFY(list.q.ReadingRows());
        QCOMPARE(list.q.RowsRead(), 5);
        QCOMPARE(list.model.rowCount(), 5);
        // After one slice the model must already show the new rows, with row 5 holding tape 6,
        // while reading is still going on.
        if (sliced) {
            QVERIFY(list.q.ReadSlice());
            QVERIFY(list.q.RowsRead() > 5);
            QVERIFY(list.q.RowsRead() < 40);
            QCOMPARE(list.model.rowCount(), list.q.RowsRead());
            QCOMPARE(list.names().at(5), tapeName(6));
            QVERIFY(ended.isEmpty());
        }
        // The field pointers are taken before the use and read after it, so they must stay valid
        // across reading the rest and filtering.
        TField *id = list.q.FieldByName(QStringLiteral("ID"));
        TField *name = list.q.FieldByName(QStringLiteral("Name"));
        // Most uses leave the current record on record 1; those that move it set current to where
        // it must end.
        int current = 1;
        if (use == QLatin1String("rest after the paint")) {
            list.q.ReadRest();
        } else if (use == QLatin1String("read in slices")) {
            // Starts at 1 for the slice already read above, and each further slice that returns
            // true adds one, so at least two more must return true.
            int slices = 1;
            while (list.q.ReadSlice()) {
                QVERIFY(list.q.ReadingRows());
                ++slices;
            }
            QVERIFY2(slices >= 3, qPrintable(QString::number(slices)));
            // Once reading is over, ReadSlice keeps returning false.
            QVERIFY(!list.q.ReadSlice());
        } else if (use == QLatin1String("rows counted")) {
            QCOMPARE(list.q.RecordCount(), 40);
        } else if (use == QLatin1String("last record")) {
            list.q.Last();
            current = 40;
        } else if (use == QLatin1String("moved past the rows read")) {
            // Unsliced, five rows are read, so by is 10: MoveBy returns 10 and lands on record 11,
            // beyond the rows read, and the move makes the rest read.
            const int by = list.q.RowsRead() + 5;
            QCOMPARE(list.q.MoveBy(by), by);
            current = by + 1;
        } else if (use == QLatin1String("record number")) {
            list.q.SetRecNo(30);
            current = 30;
        } else if (use == QLatin1String("search")) {
            QVERIFY(list.q.Locate(QStringLiteral("Name"), tapeName(33)));
            current = 33;
        } else if (use == QLatin1String("lookup")) {
            // Lookup returns tape 37's name but leaves the current record on 1.
            QCOMPARE(list.q.Lookup(QStringLiteral("ID"), 37, QStringLiteral("Name")).toString(), tapeName(37));
        } else if (use == QLatin1String("filter")) {
            // Only IDs 31 to 40 pass the filter, which leaves ten rows, the first being record 31.
            list.q.OnFilterRecord = [](TDataSet &ds) { return ds.FieldByName(QStringLiteral("ID"))->getAsInteger() > 30; };
            list.q.Filtered = true;
            current = 31;
        } else if (use == QLatin1String("row edited")) {
            list.q.Edit();
            // The new name carries %, _ and quotes, which must reach the table as typed.
            name->AsString = QStringLiteral("Ёлка 50%_\"y\"");
            list.q.Post();
            QCOMPARE(fx.value(QStringLiteral("SELECT Name FROM Tape WHERE ID = 1")).toString(), QStringLiteral("Ёлка 50%_\"y\""));
        } else if (use == QLatin1String("written elsewhere")) {
            // The list's rows must stay as they were read: row 40 keeps its old name in the check
            // below.
            fx.exec(QStringLiteral("UPDATE Tape SET Name = 'changed' WHERE ID = 40"));
            QCOMPARE(fx.value(QStringLiteral("SELECT Name FROM Tape WHERE ID = 40")).toString(), QStringLiteral("changed"));
        }
        QVERIFY(!list.q.ReadingRows());
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), true);
        QCOMPARE(id->getAsInteger(), current);
        // With the filter on, only ten rows are visible, in the query and in the model alike.
        const int rows = use == QLatin1String("filter") ? 10 : 40;
        QCOMPARE(list.q.RecordCount(), rows);
        QCOMPARE(list.model.rowCount(), rows);
        if (use != QLatin1String("filter")) {
            // Added once each, in order after the rows the model had (in one piece when not
            // sliced); the rows as read before any write.
            QVERIFY(added.size() >= (sliced ? 2 : 1));
            QVERIFY(sliced || added.size() == 1);
            // Each rowsInserted carries parent, first and last. The ranges must follow one another
            // from row 5 and end at row 39, so next ends at 40; unsliced, one signal covers 5 to
            // 39.
            int next = 5;
            for (const QList<QVariant> &a : std::as_const(added)) {
                QCOMPARE(a.at(1).toInt(), next);
                QVERIFY(a.at(2).toInt() >= next);
                next = a.at(2).toInt() + 1;
            }
            QCOMPARE(next, 40);
            QCOMPARE(list.names().at(39), tapeName(40));
        }
    }

    // What does not need the rest leaves it for later; closing drops it; a list left alone reads
    // it by itself; a refusal met on the way keeps the rows read and is told; a column without a
    // type keeps the first part going until a value gives it one.
    void readsInPartsEdges()
    {
        Fixture fx(tapes());
        {
            TapeList list(fx.session.get());
            QSignalSpy ended(&list.q, &TDataSet::readingEnded);
            // ID 4 and the next record, 5, both lie within the five rows read, so neither step
            // reads more.
            list.q.Open();
            QVERIFY(list.q.Locate(QStringLiteral("ID"), 4));
            list.q.Next();
            QVERIFY(!list.q.IsEmpty());
            QCOMPARE(list.q.RecNo(), 5);
            QVERIFY(list.q.ReadingRows());
            // Closing while rows remain ends the reading with false.
            list.q.Close();
            QCOMPARE(ended.size(), 1);
            QCOMPARE(ended.at(0).at(0).toBool(), false);
            // Left alone (no window paints it), the list reads the rest by itself.
            list.q.Open();
            // QTRY runs the event loop while it polls, which gives the unpainted list its chance
            // to read; 10 s is the test's allowance.
            QTRY_VERIFY_WITH_TIMEOUT(!list.q.ReadingRows(), 10000);
            QCOMPARE(ended.size(), 2);
            QCOMPARE(list.model.rowCount(), 40);
        }
        {
            // json('no') fails for IDs above 20, so rows 1 to 20 can be read and row 21 refuses.
            TapeList list(fx.session.get(),
                          QStringLiteral("SELECT ID, CASE WHEN ID > 20 THEN json('no') ELSE Name END AS Name FROM Tape ORDER BY ID"));
            list.q.Open();
            QVERIFY(list.q.ReadingRows());
            // Counted quietly: the rows read are there, the refusal waits for ReadRest.
            QCOMPARE(list.q.RecordCount(), 20);
            QVERIFY(!list.q.ReadingRows());
            QCOMPARE(list.model.rowCount(), 20);
            QVERIFY(list.q.ReadRefused());
            try {
                list.q.ReadRest();
                QFAIL("a refused reading was not told");
            } catch (const EDatabaseError &e) {
                // The kept error carries the database's message, which names JSON.
                QVERIFY2(e.message().contains(QStringLiteral("JSON"), Qt::CaseInsensitive), qPrintable(e.message()));
            }
            QVERIFY(!list.q.ReadRefused()); // told once
            // A second ReadRest finds nothing left to read and no kept error, so it returns
            // quietly.
            list.q.ReadRest();
        }
        addSlowFunction(*fx.session);
        // Rows up to 20 call slow(), so the refusal falls in a later slice rather than the first.
        const QString refusedLate =
            QStringLiteral("SELECT ID, CASE WHEN ID > 20 THEN json('no') ELSE slow(Name) END AS Name FROM Tape ORDER BY ID");
        {
            // Refused in a slice: the rows read stay, and the slice that met it tells it, once.
            TapeList list(fx.session.get(), refusedLate);
            list.q.Open();
            int slices = 0, told = 0;
            // slices is capped at 100 so that a reading which never ends fails the test instead of
            // hanging it.
            for (bool more = true; more && slices < 100; ++slices) {
                try {
                    more = list.q.ReadSlice();
                } catch (const EDatabaseError &e) {
                    QVERIFY2(e.message().contains(QStringLiteral("JSON"), Qt::CaseInsensitive), qPrintable(e.message()));
                    ++told;
                    more = false;
                }
            }
            QVERIFY(slices >= 2);
            QCOMPARE(told, 1);
            QVERIFY(!list.q.ReadingRows());
            QVERIFY(!list.q.ReadRefused());
            QVERIFY(!list.q.ReadSlice());
            QCOMPARE(list.model.rowCount(), 20);
            QCOMPARE(list.names().at(19), tapeName(20));
        }
        {
            // Left alone, it reads in slices by itself up to the refusal, which waits to be told once.
            TapeList list(fx.session.get(), refusedLate);
            // The background slices must give the model at least two insertions before stopping at
            // row 20.
            QSignalSpy added(&list.model, &QAbstractItemModel::rowsInserted);
            list.q.Open();
            QTRY_VERIFY_WITH_TIMEOUT(!list.q.ReadingRows(), 10000);
            QVERIFY(added.size() >= 2);
            QCOMPARE(list.model.rowCount(), 20);
            QVERIFY(list.q.ReadRefused());
            // The next ReadSlice throws the kept refusal and then clears it.
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, list.q.ReadSlice());
            QVERIFY(!list.q.ReadRefused());
            QVERIFY(!list.q.ReadSlice());
        }
        {
            // Later is NULL up to ID 8 and ID * 2 after, so its type is unknown within the first
            // five rows. The first read goes on to row 9, whose value 18 types it as integer, and
            // the last row holds 40 * 2 = 80.
            TapeList list(fx.session.get(), QStringLiteral("SELECT ID, CASE WHEN ID > 8 THEN ID * 2 END AS Later FROM Tape ORDER BY ID"));
            list.q.Open();
            QCOMPARE(list.q.RowsRead(), 9);
            QCOMPARE(list.q.FieldByName(QStringLiteral("Later"))->DataType(), ftInteger);
            list.q.Last();
            QCOMPARE(list.q.FieldByName(QStringLiteral("Later"))->getAsInteger(), 80);
        }
    }

    // The rest of a long list fills many full-size row blocks (made ready ahead of the reading):
    // every row arrives whole and in order, also when the list is closed half-way and read again.
    void readsInPartsOverManyBlocks_data()
    {
        // Three ways to reach the end: slice by slice, one ReadRest, or closing after a slice and
        // reading again from the start.
        QTest::addColumn<QString>("how");
        QTest::newRow("in slices") << QStringLiteral("slices");
        QTest::newRow("whole") << QStringLiteral("whole");
        QTest::newRow("closed half-way") << QStringLiteral("closed");
    }
    void readsInPartsOverManyBlocks()
    {
        QFETCH(QString, how);
        Fixture fx(tapes());
        // About 9 MB of rows: several blocks of full size.
        constexpr int kRows = 42000;
        // The recursive CTE numbers rows 1 to kRows, and hex(zeroblob(100)) yields 200 '0'
        // characters, which expected rebuilds. Each name thus carries its own id and a tail of
        // fixed size.
        TapeList list(fx.session.get(),
                      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "SELECT i AS ID, 'Лента ' || i || ' ' || hex(zeroblob(100)) AS Name FROM n")
                          .arg(kRows));
        const auto expected = [](int id) {
            return QStringLiteral("Лента %1 ").arg(id) + QString(200, QLatin1Char('0'));
        };
        list.q.Open();
        QVERIFY(list.q.ReadingRows());
        if (how == QLatin1String("closed")) {
            // However far the rest has got by now.
            list.q.ReadSlice();
            // After Close the model is empty, and the reopened query starts again from its first
            // part.
            list.q.Close();
            QCOMPARE(list.model.rowCount(), 0);
            list.q.Open();
        }
        if (how == QLatin1String("whole")) {
            list.q.ReadRest();
        } else {
            while (list.q.ReadSlice())
                QVERIFY(list.q.ReadingRows());
        }
        QVERIFY(!list.q.ReadingRows());
        QCOMPARE(list.model.rowCount(), kRows);
        TField *id = list.q.FieldByName(QStringLiteral("ID"));
        TField *name = list.q.FieldByName(QStringLiteral("Name"));
        // Every seventh row is checked by index through valueAt, so row 7 must hold ID 8 and its
        // name; a row out of place or cut short shows up as a mismatch.
        for (int row = 0; row < kRows; row += 7) {
            QCOMPARE(list.q.valueAt(row, id).toInt(), row + 1);
            QCOMPARE(list.q.valueAt(row, name).toString(), expected(row + 1));
        }
        list.q.Last();
        QCOMPARE(name->AsString(), expected(kRows));
    }

    // The rest of a list is read on a connection of its own, on a thread, while this one goes on;
    // what that connection cannot see (rows written in an open transaction, a temporary table,
    // a function of the session's own) is read on the session's connection as before.
    // Full-size row blocks are mapped on their own: aligned so that a large page can back them,
    // writable to their last byte, counted while they live; other sizes come from the heap.
    void rowBlocksMappedOnTheirOwn()
    {
        // The count is taken first and only its change is compared, so blocks still alive
        // elsewhere in the process do not matter.
        const size_t before = mappedBlockBytes();
        {
            std::vector<Block> blocks;
            for (int i = 0; i < 3; ++i) {
                blocks.push_back(newBlock(kMappedBlock));
                char *p = blocks.back().get();
                // Each full-size block must start on a multiple of its own size.
                QCOMPARE(reinterpret_cast<std::uintptr_t>(p) % kMappedBlock, std::uintptr_t(0));
                // Writing every byte, the last included, checks that the whole block is writable,
                // and the fill letter tells the three blocks apart afterwards.
                std::memset(p, 'a' + i, kMappedBlock);
            }
            QCOMPARE(mappedBlockBytes(), before + 3 * kMappedBlock);
            for (int i = 0; i < 3; ++i)
                QCOMPARE(blocks[size_t(i)][kMappedBlock - 1], char('a' + i));
            // Dropping the middle block returns its bytes to the count at once, and the other two
            // keep their contents.
            blocks.erase(blocks.begin() + 1);
            QCOMPARE(mappedBlockBytes(), before + 2 * kMappedBlock);
            // One byte under, one byte over and a small size all come from the heap and leave the
            // count unchanged.
            for (const size_t size : {size_t(100), kMappedBlock - 1, kMappedBlock + 1}) {
                const Block other = newBlock(size);
                std::memset(other.get(), 'z', size);
                QCOMPARE(mappedBlockBytes(), before + 2 * kMappedBlock);
            }
        }
        // Leaving the scope frees the two remaining blocks and brings the count back to where it
        // started.
        QCOMPARE(mappedBlockBytes(), before);
    }

    // Pieces made ahead come back whole, and whatever was made and never taken is freed with
    // the toucher, also when making one fails half-way.
    void pageToucherHandsOverAndFrees()
    {
        // Static so that the lambdas, which capture nothing, can reach them; they are reset on
        // each run because statics outlive the call.
        static int made = 0, freed = 0, failAt = -1;
        made = freed = 0;
        failAt = -1;
        // make throws before counting, so made counts only pieces that exist, and freed is
        // compared with it at the end.
        const auto make = [](size_t size) -> void * {
            if (made == failAt)
                throw std::bad_alloc();
            ++made;
            return ::operator new(size);
        };
        const auto release = [](void *p, size_t) noexcept {
            ++freed;
            ::operator delete(p);
        };
        // Three pages and 100 bytes, so each piece ends partway into a fourth page.
        constexpr size_t kSize = 3 * PageToucher::kPage + 100;
        {
            PageToucher toucher(kSize, make, release);
            // prepare makes its three pieces before it returns, so made is 3 at once.
            toucher.prepare(3);
            QCOMPARE(made, 3);
            std::vector<void *> taken;
            QDeadlineTimer deadline(5000);
            // take may find nothing ready yet and return null, so the loop waits in 1 ms steps and
            // gives up after 5 s.
            while (taken.size() < 5 && !deadline.hasExpired()) {
                if (void *p = toucher.take(3))
                    taken.push_back(p);
                else
                    QThread::msleep(1);
            }
            QCOMPARE(taken.size(), size_t(5));
            QCOMPARE(made, 5 + 3); // three more kept on their way
            // Taken pieces belong to the caller. They are released here and counted in freed, like
            // those the toucher frees.
            for (void *p : taken) {
                QCOMPARE(static_cast<char *>(p)[0], char(0)); // touched
                release(p, kSize);
            }
            // made is 8 here, so failAt is 9: the next make succeeds and brings made to 9, and the
            // one after throws.
            failAt = made + 1;
            // Three are on their way: of three more, the second cannot be made.
            QVERIFY_THROWS_EXCEPTION(std::bad_alloc, toucher.prepare(6));
        }
        // Every piece made is freed once, whether it was taken and released above or still held
        // when the toucher was destroyed.
        QCOMPARE(freed, made);
    }

    // rows is 40 for the tapes, 41 with the uncommitted insert and 36 for the copy of IDs 5 to 40;
    // alone says whether the rest is read on a connection of its own.
    void readsRestWhereItCan_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("select");
        QTest::addColumn<bool>("alone");
        QTest::addColumn<int>("rows");
        const QString tapes = QStringLiteral("SELECT ID, Name FROM Tape ORDER BY ID");
        QTest::newRow("plain") << QString() << tapes << true << 40;
        QTest::newRow("transaction open")
            << QStringLiteral("INSERT INTO Tape (ID, Name) VALUES (41, 'Новая 5%_\"q\"')") << tapes << false << 41;
        QTest::newRow("temporary table") << QStringLiteral("CREATE TEMP TABLE Copy AS SELECT * FROM Tape WHERE ID > 4")
                                         << QStringLiteral("SELECT ID, Name FROM Copy ORDER BY ID") << false << 36;
        QTest::newRow("function of its own") << QString() << QStringLiteral("SELECT ID, slow(Name) AS Name FROM Tape ORDER BY ID")
                                             << false << 40;
    }
    void readsRestWhereItCan()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, select);
        QFETCH(bool, alone);
        QFETCH(int, rows);
        Fixture fx(tapes());
        addSlowFunction(*fx.session);
        // The transaction starts before setUp runs, so the insert stays uncommitted while the list
        // reads.
        const bool transaction = QByteArray(QTest::currentDataTag()) == "transaction open";
        if (transaction)
            fx.session->StartTransaction();
        if (!setUp.isEmpty())
            fx.session->ExecSQL(setUp);
        {
            TapeList list(fx.session.get(), select);
            QSignalSpy ended(&list.q, &TDataSet::readingEnded);
            list.q.Open();
            QVERIFY(list.q.ReadingRows());
            QCOMPARE(list.q.ReadingAlone(), alone);
            // Nobody asks for slices: the rows come by themselves.
            QTRY_VERIFY_WITH_TIMEOUT(!list.q.ReadingRows(), 10000);
            QCOMPARE(ended.size(), 1);
            QCOMPARE(list.model.rowCount(), rows);
            QStringList expected;
            // The expected names start at ID 5 for the 36-row copy and at 1 otherwise; the
            // uncommitted tape 41 sorts last.
            for (int id = 40 - (rows == 36 ? 36 : 40) + 1; id <= 40; ++id)
                expected << tapeName(id);
            if (rows == 41)
                expected << QStringLiteral("Новая 5%_\"q\"");
            QCOMPARE(list.names(), expected);
            // Bookmarks and the current record hold over the rows the thread read.
            list.q.Last();
            // A bookmark on the last row, beyond the five read first, must lead back to record
            // number rows.
            const TBookmark last = list.q.GetBookmark();
            list.q.First();
            list.q.GotoBookmark(last);
            QCOMPARE(list.q.RecNo(), rows);
        }
        if (transaction) {
            // Rolling back removes tape 41, which leaves 40 rows.
            fx.session->Rollback();
            QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Tape")).toInt(), 40);
        }
    }

    // A list's statement started ahead of its opening: taken over while it is the same, read
    // anew when it changed or the database refused it then; let go of before a write through the
    // session (which goes through, and shows) and when nobody opens the list, so that it never
    // holds the database for another program.
    void readsAhead()
    {
        // Counts starts of the statement sorted DESC only, so a start made by ReadAhead and one
        // made by Open can be told apart.
        std::atomic<int> starts{0}; // of the statements sorted by name
        StatementWatch watch;
        watch.statement = [&starts](sqlite3_stmt *, const QString &sql) {
            if (sql.contains(QLatin1String("DESC")))
                ++starts;
        };
        setStatementWatch(watch);
        // Clears the watch however the test ends, so that later tests run unwatched.
        const auto unwatch = qScopeGuard([] { setStatementWatch({}); });
        Fixture fx(tapes());
        fx.exec(QStringLiteral("CREATE TABLE Doc (ID INTEGER PRIMARY KEY, Body VARCHAR(40))"));
        // Row 1's body lacks its closing brace, so json() refuses it until it is mended below.
        fx.exec(QStringLiteral("INSERT INTO Doc VALUES (1, '{\"a\": 1'), (2, '[2]')"));
        const QString byName = QStringLiteral("SELECT ID, Name FROM Tape ORDER BY Name COLLATE UNOCASE DESC, ID");
        QStringList plain;
        {
            // Read without ReadAhead, this list gives the names the others are compared against.
            TapeList list(fx.session.get(), byName);
            list.q.Open();
            list.q.ReadRest();
            plain = list.names();
        }
        QCOMPARE(plain.size(), 40);
        {
            TapeList list(fx.session.get(), byName);
            starts = 0;
            list.q.ReadAhead();
            list.q.Open();
            list.q.ReadRest();
            QCOMPARE(list.names(), plain);
            // One start in all: the statement ReadAhead began, taken over by Open.
            QCOMPARE(starts.load(), 1);
        }
        {
            TapeList list(fx.session.get(), byName);
            list.q.ReadAhead();
            list.q.SQL.Clear();
            list.q.SQL.Add(QStringLiteral("SELECT ID, Name FROM Tape WHERE ID <= 3 ORDER BY ID"));
            list.q.Open();
            list.q.ReadRest();
            // The SQL changed after ReadAhead, so Open runs the new text and returns tapes 1 to 3.
            QCOMPARE(list.names(), (QStringList{tapeName(1), tapeName(2), tapeName(3)}));
        }
        {
            TapeList list(fx.session.get(), byName);
            list.q.ReadAhead();
            QTest::qWait(200); // sorted and waiting for its opening
            const QString written = QStringLiteral("Яя «новое» 5%_'q'");
            // The new name sorts first in the descending order. Counting starts after the write,
            // and one start is expected: the statement run again at Open.
            fx.exec(QStringLiteral("UPDATE Tape SET Name = ? WHERE ID = 7"), {written});
            starts = 0;
            list.q.Open();
            list.q.ReadRest();
            QCOMPARE(list.names().first(), written);
            QCOMPARE(list.names().size(), 40);
            QCOMPARE(starts.load(), 1);
        }
        sqlite3 *other = nullptr;
        // A second connection to the same file, opened through SQLite directly, plays the other
        // program; the guard closes it when the test ends.
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(fx.file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        const auto closeOther = qScopeGuard([other] { sqlite3_close(other); });
        {
            // Refused ahead (a value it cannot read), mended by another program, read at the opening.
            TapeList list(fx.session.get(), QStringLiteral("SELECT ID, json(Body) AS Name FROM Doc ORDER BY ID"));
            list.q.ReadAhead();
            QTest::qWait(200);
            // The busy timeout lets this write wait out any reading still under way.
            sqlite3_busy_timeout(other, 5000);
            QCOMPARE(sqlite3_exec(other, "UPDATE Doc SET Body = '{\"a\":1}' WHERE ID = 1", nullptr, nullptr, nullptr),
                     SQLITE_OK);
            list.q.Open();
            list.q.ReadRest();
            // json() returns the mended body without its spaces, and [2] as it is.
            QCOMPARE(list.names(), (QStringList{QStringLiteral("{\"a\":1}"), QStringLiteral("[2]")}));
        }
        {
            // Held by another program: nothing is started, and nothing waits for the file (a
            // session just opened, whose first reading connection would wait to read the file).
            TSession fresh;
            fresh.OpenFile(fx.file, false);
            // BEGIN EXCLUSIVE holds the file, so any read through fresh would have to wait.
            QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            TapeList list(&fresh, byName);
            starts = 0;
            QElapsedTimer waited;
            waited.start();
            list.q.ReadAhead();
            // ReadAhead must come back within half of kBusyTimeoutMs, which shows it did not wait
            // on the lock.
            QVERIFY2(waited.elapsed() < kBusyTimeoutMs / 2, qPrintable(QString::number(waited.elapsed())));
            QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
            list.q.Open();
            list.q.ReadRest();
            QCOMPARE(list.names().size(), 40);
            // After the commit, Open starts the statement itself, exactly once.
            QCOMPARE(starts.load(), 1);
        }
        {
            // Never opened: another program can write a moment later.
            TapeList list(fx.session.get(), byName);
            list.q.ReadAhead();
            // With timeout 0 the write below would fail at once with SQLITE_BUSY if the unopened
            // list still held the file, so SQLITE_OK shows it let go.
            QTest::qWait(1500);
            sqlite3_busy_timeout(other, 0);
            QCOMPARE(sqlite3_exec(other, "UPDATE Tape SET Name = Name WHERE ID = 2", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        {
            // Let go of with the list, and with the session's closing.
            auto gone = std::make_unique<TapeList>(fx.session.get(), byName);
            gone->q.ReadAhead();
            // Destroying the list right after ReadAhead must let go of its statement too.
            gone.reset();
            TapeList list(fx.session.get(), byName);
            list.q.ReadAhead();
            QTest::qWait(200);
            // Closing the session lets go of the waiting statement of the list still alive, so the
            // write below succeeds with timeout 0.
            fx.session->Close();
            QCOMPARE(sqlite3_exec(other, "UPDATE Tape SET Name = Name WHERE ID = 3", nullptr, nullptr, nullptr), SQLITE_OK);
        }
    }

    // ExecSQL runs statements that return no rows and gives back how many rows they changed.
    void execSql()
    {
        Fixture fx(ddl());
        TQuery q(fx.session.get());
        q.SQL.Add(QStringLiteral("Delete From Bands Where DiscID = :id"));
        q.ParamByName(QStringLiteral("id")).SetValue(1);
        // Disc 1 has three bands.
        QCOMPARE(q.ExecSQL(), 3);
        QCOMPARE(q.RowsAffected(), 3);
        q.SQL.Clear();
        // The UPDATE changes discs 1 and 3 and the DELETE removes genre 1, so the result is their
        // sum, 3; "GENRES.DB" reaches table Genres.
        q.SQL.Add(QStringLiteral("UPDATE CD SET GenreID = 2 WHERE GenreID = 1;"));
        q.SQL.Add(QStringLiteral("DELETE FROM \"GENRES.DB\" WHERE GenreID = 1;"));
        QCOMPARE(q.ExecSQL(), 3);
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Genres")).toInt(), 1);
        q.SQL.SetText(QStringLiteral("DELETE FROM Nowhere"));
        // A missing table throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.ExecSQL());
    }

    // Cached updates keep edits, deletes and inserts in the query until ApplyUpdates runs them
    // through the update statements.
    void cachedUpdatesApplied()
    {
        Fixture fx(ddl());
        ChildQuery child(fx.session.get(), 1, true);
        TQuery &q = child.q;
        // Disk 1 gives two rows: the set and its member, disk 2.
        QCOMPARE(q.RecordCount(), 2);
        QVERIFY(q.CanModify());
        q.Edit();
        q.FieldByName(QStringLiteral("F_DISKNAME"))->AsString = QStringLiteral("renamed");
        q.Post();
        q.Last();
        // Last is disk 2; applying later runs DeleteSQL with its id.
        q.Delete();
        q.Append();
        q.FieldByName(QStringLiteral("F_MAINDISKID"))->AsInteger = 1;
        q.FieldByName(QStringLiteral("F_DISKNOM"))->AsInteger = 3;
        q.Post();
        QVERIFY(q.UpdatesPending());
        // Nothing reaches the table before ApplyUpdates.
        QCOMPARE(fx.value(QStringLiteral("SELECT F_DISKNAME FROM T_DISKS WHERE F_DISKID=1")).toString(), QStringLiteral("set"));
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM T_DISKS")).toInt(), 3);
        // After this, disk 1 is renamed, disk 2 is gone, and the appended row is the only one with
        // F_MAINDISKID 1 and takes id 4.
        q.ApplyUpdates();
        QVERIFY(!q.UpdatesPending());
        QCOMPARE(fx.value(QStringLiteral("SELECT F_DISKNAME FROM T_DISKS WHERE F_DISKID=1")).toString(), QStringLiteral("renamed"));
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM T_DISKS WHERE F_DISKID=2")).toInt(), 0);
        QCOMPARE(fx.value(QStringLiteral("SELECT F_DISKNOM FROM T_DISKS WHERE F_MAINDISKID=1")).toInt(), 3);
        QCOMPARE(fx.value(QStringLiteral("SELECT MAX(F_DISKID) FROM T_DISKS")).toInt(), 4);
    }

    void cachedUpdatesCancelledAndFailed()
    {
        Fixture fx(ddl());
        ChildQuery child(fx.session.get(), 1, true);
        TQuery &q = child.q;
        q.Edit();
        q.FieldByName(QStringLiteral("F_DISKNAME"))->AsString = QStringLiteral("changed");
        q.Post();
        // CancelUpdates drops the cached edit and puts the record back to its value as read.
        q.CancelUpdates();
        QVERIFY(!q.UpdatesPending());
        QCOMPARE(q.FieldByName(QStringLiteral("F_DISKNAME"))->getAsString(), QStringLiteral("set"));
        // An update statement that fails rolls back every change and keeps the cache.
        child.upd.DeleteSQL.SetText(QStringLiteral("delete from no_such_table where id=:old_f_diskid"));
        q.Edit();
        q.FieldByName(QStringLiteral("F_DISKNAME"))->AsString = QStringLiteral("changed");
        q.Post();
        q.Last();
        q.Delete();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.ApplyUpdates());
        QVERIFY(q.UpdatesPending());
        QCOMPARE(fx.value(QStringLiteral("SELECT F_DISKNAME FROM T_DISKS WHERE F_DISKID=1")).toString(), QStringLiteral("set"));
        // After the failure no transaction is left open on the session.
        QVERIFY(!fx.session->InTransaction());
    }

    // BeforeClose applies the cached changes, so closing the query for a rerun writes them as
    // well.
    void cachedUpdatesAppliedBeforeReRun()
    {
        // The set-member pattern: parameters from the current disk, updates applied before close.
        Fixture fx(ddl());
        Watched master(fx.session.get(), QStringLiteral("T_DISKS"));
        TTable &disk = master.table;
        TQuery q(fx.session.get());
        TUpdateSQL upd;
        setChildSql(q, upd);
        // The query takes :f_diskid from the current T_DISKS record: disk 1 at first, which gives
        // disks 1 and 2.
        q.SetDataSource(&master.source);
        q.BeforeClose = [](TDataSet &ds) { static_cast<TQuery &>(ds).ApplyUpdates(); };
        disk.Open();
        q.Open();
        QCOMPARE(q.RecordCount(), 2);
        q.Edit();
        q.FieldByName(QStringLiteral("F_DISKNAME"))->AsString = QStringLiteral("kept");
        disk.Last(); // re-runs the query: the pending edit is posted and applied first
        QCOMPARE(fx.value(QStringLiteral("SELECT F_DISKNAME FROM T_DISKS WHERE F_DISKID=1")).toString(), QStringLiteral("kept"));
        // Disk 3 has no members, so the rerun query holds it alone.
        QCOMPARE(column(q, QStringLiteral("F_DISKNAME")), QStringList{"single"});
    }

    // Without caching, Post runs ModifySQL at once, so the table shows the new name with no
    // ApplyUpdates.
    void liveWithoutCache()
    {
        Fixture fx(ddl());
        ChildQuery child(fx.session.get(), 3, false);
        TQuery &q = child.q;
        q.Edit();
        q.FieldByName(QStringLiteral("F_DISKNAME"))->AsString = QStringLiteral("at once");
        q.Post();
        QCOMPARE(fx.value(QStringLiteral("SELECT F_DISKNAME FROM T_DISKS WHERE F_DISKID=3")).toString(), QStringLiteral("at once"));
    }
};

// QTEST_GUILESS_MAIN runs every slot without a GUI application, and the .moc include supplies the
// meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestDbQuery)
#include "test_db_query.moc"
