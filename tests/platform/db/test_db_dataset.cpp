// Tables: navigation, fields, editing, ordering, events.
#include "tests/platform/db/DbFixture.h"

using namespace platform::db;
using namespace dbtest;

namespace {

// Five People rows whose IDs follow insert order: 1 boris, 2 Anna, 3 Яна with Born and Height
// NULL, 4 жанна, 5 Carl; the declared DATE, BOOLEAN, FLOAT, GRAPHIC, MEMO and TIME types are what
// fieldTypesAndValues expects as field types, and People_ByName is the index the "ByName" tests
// reach.
QStringList peopleDdl()
{
    return {
        QStringLiteral("CREATE TABLE People (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(10), "
                       "\"Born\" DATE, \"Active\" BOOLEAN, \"Height\" FLOAT, \"Photo\" GRAPHIC, \"Note\" MEMO, "
                       "\"At\" TIME)"),
        QStringLiteral("CREATE INDEX People_ByName ON People(\"Name\")"),
        QStringLiteral("INSERT INTO People (Name, Born, Active, Height) VALUES ('boris', '1970-05-01', 1, 1.8)"),
        QStringLiteral("INSERT INTO People (Name, Born, Active, Height) VALUES ('Anna', '1980-01-02', 0, 1.6)"),
        QStringLiteral("INSERT INTO People (Name, Born, Active, Height) VALUES ('Яна', NULL, 1, NULL)"),
        QStringLiteral("INSERT INTO People (Name, Born, Active, Height) VALUES ('жанна', '2001-12-31', 0, 0.3)"),
        QStringLiteral("INSERT INTO People (Name, Born, Active, Height) VALUES ('Carl', '1990-07-07', 1, 1.9)"),
    };
}

} // namespace

class TestDbDataset : public QObject {
    Q_OBJECT
private slots:
    void navigation()
    {
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        // The table is found regardless of case and despite the ".DB" ending.
        t.TableName = QStringLiteral("people.DB");
        t.Open();
        QVERIFY(t.Active());
        QCOMPARE(t.RecordCount(), 5);
        QVERIFY(t.Bof());
        QVERIFY(!t.Eof());
        // Field names match without regard to case; with no order set, rows come in key order, so
        // ID 1 is first.
        QCOMPARE(t.FieldByName(QStringLiteral("name"))->getAsString(), QStringLiteral("boris")); // key order
        t.Next();
        QCOMPARE(t.FieldByName(QStringLiteral("Name"))->getAsString(), QStringLiteral("Anna"));
        QVERIFY(!t.Bof());
        // After Last, Eof is already true, and Next there leaves the record on ID 5.
        t.Last();
        QVERIFY(t.Eof());
        QCOMPARE(t.FieldByName(QStringLiteral("ID"))->getAsInteger(), 5);
        t.Next();
        QVERIFY(t.Eof());
        QCOMPARE(t.FieldByName(QStringLiteral("ID"))->getAsInteger(), 5);
        // MoveBy returns how far it really moved: two back from ID 5 lands on 3; ten back from 3
        // can only go two, so it returns -2 and stops on the first record.
        QCOMPARE(t.MoveBy(-2), -2);
        QCOMPARE(t.FieldByName(QStringLiteral("ID"))->getAsInteger(), 3);
        QCOMPARE(t.MoveBy(-10), -2);
        QVERIFY(t.Bof());
        QCOMPARE(t.RecNo(), 1);
        int n = 0;
        for (t.First(); !t.Eof(); t.Next())
            ++n;
        QCOMPARE(n, 5);
        QVERIFY(!t.IsEmpty());
        // FieldByName throws for an unknown name, where FindField returns null.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.FieldByName(QStringLiteral("Nope")));
        QVERIFY(!t.FindField(QStringLiteral("Nope")));
    }

    void emptyAndMissingTable()
    {
        Fixture fx({QStringLiteral("CREATE TABLE E (A INTEGER)")});
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("e");
        t.Open();
        // With no rows, Bof and Eof are both true, Next keeps Eof, and Delete is an error.
        QVERIFY(t.IsEmpty());
        QVERIFY(t.Bof() && t.Eof());
        t.Next();
        QVERIFY(t.Eof());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Delete());
        TTable m(fx.session.get());
        m.TableName = QStringLiteral("Missing");
        // Opening a missing table throws with its name in the message and leaves it closed.
        try {
            m.Open();
            QFAIL("opened a missing table");
        } catch (const EDatabaseError &e) {
            QVERIFY(e.message().contains(QStringLiteral("Missing")));
        }
        QVERIFY(!m.Active());
    }

    // A date column reads every form its texts may take: the stored one (a time after it left
    // out), the dotted and slashed ones people type, and no date for a day that does not exist.
    void storedDateTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("date");
        QTest::newRow("stored form") << "2000-02-29" << QDate(2000, 2, 29);
        QTest::newRow("with a time") << "1999-12-31 23:59:59" << QDate(1999, 12, 31);
        QTest::newRow("blanks around") << "  2024-01-05 " << QDate(2024, 1, 5);
        QTest::newRow("no such day") << "2001-02-29" << QDate();
        QTest::newRow("month 13") << "2001-13-01" << QDate();
        QTest::newRow("letter among digits") << "20x4-01-05" << QDate();
        QTest::newRow("dotted") << "31.12.1999" << QDate(1999, 12, 31);
        QTest::newRow("short year") << "5.1.24" << QDate(2024, 1, 5);
        QTest::newRow("year first, slashes") << "2024/1/5" << QDate(2024, 1, 5);
    }
    void storedDateTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, date);
        Fixture fx(peopleDdl());
        // Anna's Born is overwritten with the raw text, so the field has to parse it when read;
        // DisplayText shows a valid date as dd.MM.yyyy and empty text when there is none.
        fx.session->ExecSQL(QStringLiteral("UPDATE People SET Born = ? WHERE Name = 'Anna'"), {stored});
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        t.Open();
        QVERIFY(t.Locate(QStringLiteral("Name"), QStringLiteral("Anna")));
        QCOMPARE(t.FieldByName(QStringLiteral("Born"))->getAsDate(), date);
        QCOMPARE(t.FieldByName(QStringLiteral("Born"))->DisplayText(),
                 date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    }

    void fieldTypesAndValues()
    {
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        t.Open();
        // Field types come from the declared column types; the AUTOINCREMENT key is ftAutoInc and
        // read-only, and VARCHAR(10) gives size 10.
        QCOMPARE(t.FieldByName(QStringLiteral("ID"))->DataType(), ftAutoInc);
        QVERIFY(t.FieldByName(QStringLiteral("ID"))->ReadOnly);
        QCOMPARE(t.FieldByName(QStringLiteral("Name"))->DataType(), ftString);
        QCOMPARE(t.FieldByName(QStringLiteral("Name"))->Size(), 10);
        QCOMPARE(t.FieldByName(QStringLiteral("Born"))->DataType(), ftDate);
        QCOMPARE(t.FieldByName(QStringLiteral("Active"))->DataType(), ftBoolean);
        QCOMPARE(t.FieldByName(QStringLiteral("Height"))->DataType(), ftFloat);
        QCOMPARE(t.FieldByName(QStringLiteral("Photo"))->DataType(), ftGraphic);
        QCOMPARE(t.FieldByName(QStringLiteral("Note"))->DataType(), ftMemo);
        QCOMPARE(t.FieldByName(QStringLiteral("At"))->DataType(), ftTime);
        TField *born = t.FieldByName(QStringLiteral("Born"));
        QCOMPARE(born->getAsDate(), QDate(1970, 5, 1));
        QCOMPARE(born->getAsString(), QStringLiteral("1970-05-01"));
        // With this DisplayFormat, 1970-05-01 shows as "01/05/1970", so "mm" stands for the month
        // here.
        born->DisplayFormat = QStringLiteral("dd/mm/yyyy");
        QCOMPARE(born->DisplayText(), QStringLiteral("01/05/1970"));
        QCOMPARE(t.FieldByName(QStringLiteral("Active"))->getAsBoolean(), true);
        QCOMPARE(t.FieldByName(QStringLiteral("Height"))->getAsFloat(), 1.8);
        QVERIFY(t.FieldByName(QStringLiteral("Photo"))->IsNull());
        // ID 3 is Яна, whose Born and Height are NULL: the null date reads as empty text and the
        // null float as 0.0.
        t.Locate(QStringLiteral("ID"), 3);
        QVERIFY(born->IsNull());
        QCOMPARE(born->getAsString(), QString());
        QCOMPARE(t.FieldByName(QStringLiteral("Height"))->getAsFloat(), 0.0);

        // Writes: typed setters, blobs as bytes, times, a string cut to its size, empty -> null.
        t.Edit();
        QCOMPARE(t.State(), dsEdit);
        // The 13-letter text is cut to ten characters, not ten bytes, though each Cyrillic letter
        // takes two bytes in UTF-8.
        t.FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("Абвгдежзийклм");
        QCOMPARE(t.FieldByName(QStringLiteral("Name"))->getAsString(), QStringLiteral("Абвгдежзий"));
        QByteArray jpeg("\xff\xd8\xff\x00\x01\x02", 6);
        t.FieldByName(QStringLiteral("Photo"))->AsBytes = jpeg;
        t.FieldByName(QStringLiteral("Born"))->AsDate = QDate(2000, 2, 29);
        // A time typed as "7:05" is stored as "07:05:00".
        t.FieldByName(QStringLiteral("At"))->AsString = QStringLiteral("7:05");
        // An empty QString stores NULL in Note.
        t.FieldByName(QStringLiteral("Note"))->AsString = QString();
        t.FieldByName(QStringLiteral("Active"))->AsBoolean = false;
        QVERIFY(t.Modified());
        t.Post();
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(fx.value(QStringLiteral("SELECT Name FROM People WHERE ID=3")).toString(), QStringLiteral("Абвгдежзий"));
        QCOMPARE(fx.value(QStringLiteral("SELECT Photo FROM People WHERE ID=3")).toByteArray(), jpeg);
        QCOMPARE(fx.value(QStringLiteral("SELECT Born FROM People WHERE ID=3")).toString(), QStringLiteral("2000-02-29"));
        QCOMPARE(fx.value(QStringLiteral("SELECT At FROM People WHERE ID=3")).toString(), QStringLiteral("07:05:00"));
        QCOMPARE(fx.value(QStringLiteral("SELECT Active FROM People WHERE ID=3")).toInt(), 0);
        QVERIFY(fx.value(QStringLiteral("SELECT Note IS NULL FROM People WHERE ID=3")).toBool());
        QCOMPARE(t.FieldByName(QStringLiteral("Photo"))->getAsBytes(), jpeg);

        // Bad values are refused with a readable message and change nothing.
        t.Edit();
        // A date the field cannot parse throws with the field's name in the message, the read-only
        // ID refuses any write, and Cancel then returns Born to the posted 2000-02-29.
        try {
            t.FieldByName(QStringLiteral("Born"))->AsString = QStringLiteral("not a date");
            QFAIL("accepted a bad date");
        } catch (const EDatabaseError &e) {
            QVERIFY(e.message().contains(QStringLiteral("Born")));
        }
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.FieldByName(QStringLiteral("ID"))->AsInteger = 99);
        t.Cancel();
        QCOMPARE(t.FieldByName(QStringLiteral("Born"))->getAsDate(), QDate(2000, 2, 29));
        // Writing in browse mode is an error.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("x"));
    }

    // Numbers a file holds in an integer column beyond what a whole number can be: shown as
    // stored, read as nothing, never as a wrapped number.
    void outOfRangeWholeNumbers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("read");
        QTest::newRow("1.5e300") << "1.5e300" << "1.5e+300" << qint64(0);
        QTest::newRow("-1e19") << "-1e19" << "-1e+19" << qint64(0);
        QTest::newRow("2.6 rounds") << "2.6" << "3" << qint64(3);
        QTest::newRow("largest") << "9223372036854775807" << "9223372036854775807" << qint64(9223372036854775807);
    }
    void outOfRangeWholeNumbers()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(qint64, read);
        // The value goes in as an unquoted literal, so the INTEGER column keeps a real such as
        // 1.5e300 or 2.6 that SQLite cannot turn into an integer without loss; the display shows
        // the stored number, a real beyond the int64 range reads as 0, 2.6 reads and shows rounded
        // to 3, and the largest int64 comes through exact.
        Fixture fx({QStringLiteral("CREATE TABLE Discs (\"ID\" INTEGER PRIMARY KEY, \"Year\" INTEGER)"),
                    QStringLiteral("INSERT INTO Discs VALUES (1, %1)").arg(stored)});
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("Discs");
        t.Open();
        TField *year = t.FieldByName(QStringLiteral("Year"));
        QCOMPARE(year->DisplayText(), shown);
        QCOMPARE(year->getAsLargeInt(), read);
        // No row may show the digits of the number one past the largest int64.
        QVERIFY(!year->DisplayText().contains(QLatin1String("9223372036854775808")));
    }

    // Rows are packed many to a block as they are read: every value comes back as stored, also
    // in rows that outgrow the block they began in (a text longer than any block among them),
    // and a column without a declared type takes the type of its first value that is not null.
    void rowsReadIntoBlocks()
    {
        // Over 5000 rows, Name is NULL every 11th row and holds a quote, % and _; Count is i
        // shifted 40 bits and negative on odd rows, so i = 1 gives -2^40; Weight is NULL every 5th
        // row; Data holds i % 17 bytes, so some are empty; Note for i = 7, 2007 and 4007 is over
        // 1.5 million 'ж' characters, against at most 299 'n' elsewhere.
        Fixture fx({QStringLiteral("CREATE TABLE Items (\"ID\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(20), \"Count\" INTEGER, "
                                   "\"Weight\" FLOAT, \"Data\" BLOB, \"Note\" MEMO)")});
        const auto name = [](int i) { return QString::fromUtf8("Имя \"%1\" 50%_").arg(i); };
        const auto note = [](int i) {
            return i % 2000 == 7 ? QString(1536 * 1024 + i, QChar(u'ж')) : QString(i % 300, QLatin1Char('n'));
        };
        const auto count = [](int i) { return (qint64(i) << 40) * (i % 2 ? -1 : 1); };
        {
            // All 5000 inserts are written in one transaction.
            TTransaction t(*fx.session);
            for (int i = 1; i <= 5000; ++i)
                fx.exec(QStringLiteral("INSERT INTO Items VALUES (?, ?, ?, ?, ?, ?)"),
                        {i, i % 11 == 0 ? QVariant() : QVariant(name(i)), count(i),
                         i % 5 == 0 ? QVariant() : QVariant(i / 8.0), QByteArray(i % 17, char(i)), note(i)});
            t.Commit();
        }
        TQuery q(fx.session.get());
        // Half has no declared type: the CASE has no ELSE, so it is NULL for IDs 1 to 3, and its
        // first non-null value, 2.0 at ID 4, makes it ftFloat.
        q.SQL.Add(QStringLiteral("SELECT ID, Name, Count, Weight, Data, Note, CASE WHEN ID > 3 THEN ID / 2.0 END AS Half "
                                 "FROM Items ORDER BY ID"));
        q.Open();
        QCOMPARE(q.RecordCount(), 5000);
        QCOMPARE(q.FieldByName(QStringLiteral("Half"))->DataType(), ftFloat);
        int i = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            ++i;
            QCOMPARE(q.FieldByName(QStringLiteral("ID"))->getAsInteger(), i);
            QCOMPARE(q.FieldByName(QStringLiteral("Name"))->IsNull(), i % 11 == 0);
            if (i % 11)
                QCOMPARE(q.FieldByName(QStringLiteral("Name"))->getAsString(), name(i));
            QCOMPARE(q.FieldByName(QStringLiteral("Count"))->getAsLargeInt(), count(i));
            QCOMPARE(q.FieldByName(QStringLiteral("Weight"))->IsNull(), i % 5 == 0);
            if (i % 5)
                QCOMPARE(q.FieldByName(QStringLiteral("Weight"))->getAsFloat(), i / 8.0);
            QCOMPARE(q.FieldByName(QStringLiteral("Data"))->getAsBytes(), QByteArray(i % 17, char(i)));
            QCOMPARE(q.FieldByName(QStringLiteral("Note"))->getAsString(), note(i));
            QCOMPARE(q.FieldByName(QStringLiteral("Half"))->IsNull(), i <= 3);
        }
        QCOMPARE(i, 5000);
    }

    void insertAppendDeleteAutoinc()
    {
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        t.Open();
        // Append enters dsInsert with ID still NULL; Post inserts and reads back the new key, 6
        // after the five given rows.
        t.Append();
        QCOMPARE(t.State(), dsInsert);
        QVERIFY(t.FieldByName(QStringLiteral("ID"))->IsNull());
        t.FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("Dora");
        t.Post();
        QCOMPARE(t.FieldByName(QStringLiteral("ID"))->getAsInteger(), 6);
        QCOMPARE(t.FieldByName(QStringLiteral("Name"))->getAsString(), QStringLiteral("Dora"));
        QCOMPARE(t.RecordCount(), 6);
        // Delete the highest row: its number is not handed out again, not even to raw SQL.
        QVERIFY(t.Locate(QStringLiteral("ID"), 6));
        t.Delete();
        QCOMPARE(t.RecordCount(), 5);
        QCOMPARE(t.FieldByName(QStringLiteral("ID"))->getAsInteger(), 5); // the last row is current
        t.Insert();
        t.FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("Eve");
        t.Post();
        QCOMPARE(t.FieldByName(QStringLiteral("ID"))->getAsInteger(), 7);
        fx.exec(QStringLiteral("INSERT INTO People (Name) VALUES ('raw')"));
        QCOMPARE(fx.value(QStringLiteral("SELECT MAX(ID) FROM People")).toInt(), 8);
        // Insert then Cancel leaves nothing.
        t.Insert();
        t.FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("Ghost");
        t.Cancel();
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM People WHERE Name='Ghost'")).toInt(), 0);
        // An unchanged new record is dropped when the dataset moves on.
        t.Append();
        t.First();
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM People")).toInt(), 7);
        // Navigating off an edited record posts it.
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("Boris");
        t.Next();
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(fx.value(QStringLiteral("SELECT Name FROM People WHERE ID=1")).toString(), QStringLiteral("Boris"));
        // Edit on an empty table inserts.
        fx.exec(QStringLiteral("CREATE TABLE E (A INTEGER, B VARCHAR(5))"));
        TTable e(fx.session.get());
        e.TableName = QStringLiteral("E");
        e.Open();
        // Edit with no current record starts an insert instead.
        e.Edit();
        QCOMPARE(e.State(), dsInsert);
    }

    // Links has no primary key and two identical (1, 'x') rows; editing the first changes only one
    // of them and deleting the remaining 'x' removes only one row, so each record is told apart
    // from its twin by more than its values.
    void keylessTableByRowid()
    {
        Fixture fx({QStringLiteral("CREATE TABLE Links (A INTEGER, B VARCHAR(5))"),
                    QStringLiteral("INSERT INTO Links VALUES (1, 'x')"), QStringLiteral("INSERT INTO Links VALUES (1, 'x')"),
                    QStringLiteral("INSERT INTO Links VALUES (2, 'y')")});
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("links");
        t.Open();
        // Two identical rows: editing and deleting one leaves the other.
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("B"))->AsString = QStringLiteral("z");
        t.Post();
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Links WHERE B='x'")).toInt(), 1);
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Links WHERE B='z'")).toInt(), 1);
        QVERIFY(t.Locate(QStringLiteral("B"), QStringLiteral("x")));
        t.Delete();
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Links")).toInt(), 2);
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Links WHERE B='x'")).toInt(), 0);
    }

    void ordering_data()
    {
        QTest::addColumn<QString>("indexName");
        QTest::addColumn<QString>("indexFields");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("key") << QString() << QString()
                             << QStringList{"boris", "Anna", "Яна", "жанна", "Carl"};
        QTest::newRow("named index, qualified") << QStringLiteral("ByName") << QString()
                                                << QStringList{"Anna", "boris", "Carl", "жанна", "Яна"};
        QTest::newRow("index field names") << QString() << QStringLiteral("name")
                                           << QStringList{"Anna", "boris", "Carl", "жанна", "Яна"};
        QTest::newRow("two fields") << QString() << QStringLiteral("Active;Height")
                                    << QStringList{"жанна", "Anna", "Яна", "boris", "Carl"};
    }
    // Key order is ID order; "ByName" reaches People_ByName and "name" matches the Name column
    // without regard to case, and both sort with case ignored and Latin before Cyrillic;
    // "Active;Height" puts Active 0 first (жанна 0.3, Anna 1.6), then Active 1 with Яна's NULL
    // height before boris 1.8 and Carl 1.9.
    void ordering()
    {
        QFETCH(QString, indexName);
        QFETCH(QString, indexFields);
        QFETCH(QStringList, names);
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        t.IndexName = indexName;
        t.IndexFieldNames = indexFields;
        t.Open();
        QCOMPARE(column(t, QStringLiteral("Name")), names);
    }

    void orderChangeKeepsRecord()
    {
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        t.Open();
        QVERIFY(t.Locate(QStringLiteral("Name"), QStringLiteral("Carl")));
        // Setting the order on an open table re-sorts it and keeps Carl current, now third after
        // Anna and boris.
        t.IndexFieldNames = QStringLiteral("Name");
        QCOMPARE(t.FieldByName(QStringLiteral("Name"))->getAsString(), QStringLiteral("Carl"));
        QCOMPARE(t.RecNo(), 3);
        // An unknown order field is an error, never SQL text.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.IndexFieldNames = QStringLiteral("Nope"));
    }

    void unknownIndexField()
    {
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        // The field list holds SQL text; Open refuses it as an unknown field, and the count still
        // at 5 shows none of that text ran.
        t.IndexFieldNames = QStringLiteral("Name\"; DROP TABLE People; --");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Open());
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM People")).toInt(), 5);
        t.IndexFieldNames = QString();
        // An index name that matches no index is refused at Open too.
        t.IndexName = QStringLiteral("NoSuchIndex");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Open());
    }

    void locateLookupFindKey_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("id"); // 0: not found
        QTest::newRow("exact") << "Name" << QVariantList{"Anna"} << 0 << 2;
        QTest::newRow("exact wrong case") << "Name" << QVariantList{"anna"} << 0 << 0;
        QTest::newRow("case-insensitive") << "Name" << QVariantList{"ANNA"} << int(loCaseInsensitive) << 2;
        QTest::newRow("cyrillic case-insensitive") << "Name" << QVariantList{QString::fromUtf8("ЖАННА")}
                                                   << int(loCaseInsensitive) << 4;
        QTest::newRow("partial") << "Name" << QVariantList{"Ca"} << int(loPartialKey) << 5;
        QTest::newRow("partial case-insensitive") << "Name" << QVariantList{"bo"}
                                                  << int(loPartialKey | loCaseInsensitive) << 1;
        QTest::newRow("partial needs the option") << "Name" << QVariantList{"Ca"} << 0 << 0;
        QTest::newRow("two fields") << "Active;Name" << QVariantList{true, "Carl"} << 0 << 5;
        QTest::newRow("two fields no match") << "Active;Name" << QVariantList{false, "Carl"} << 0 << 0;
        // A text is converted to the field's type, so "3" finds ID 3, while "abc" cannot be and
        // finds nothing without an error; a null value matches ID 3's NULL Born.
        QTest::newRow("number as text") << "ID" << QVariantList{"3"} << 0 << 3;
        QTest::newRow("null") << "Born" << QVariantList{QVariant()} << 0 << 3;
        QTest::newRow("date") << "Born" << QVariantList{QDate(1990, 7, 7)} << 0 << 5;
        QTest::newRow("unconvertible") << "ID" << QVariantList{"abc"} << 0 << 0;
    }
    // The table starts on its last record, ID 5, and only scrolls after that are counted: Lookup
    // neither moves nor scrolls and takes no options, so it is checked only on rows without them;
    // Locate returns whether it found a match, moves there with one AfterScroll, and otherwise
    // stays on ID 5.
    void locateLookupFindKey()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, id);
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        t.Open();
        t.Last();
        int scrolls = 0;
        t.AfterScroll = [&](TDataSet &) { ++scrolls; };
        const QVariant found = t.Lookup(fields, values, QStringLiteral("ID"));
        QCOMPARE(t.FieldByName(QStringLiteral("ID"))->getAsInteger(), 5); // Lookup does not move
        QCOMPARE(scrolls, 0);
        if (!(options & (loCaseInsensitive | loPartialKey)))
            QCOMPARE(found.isNull() ? 0 : found.toInt(), id);
        const bool ok = t.Locate(fields, values, TLocateOptions(options));
        QCOMPARE(ok, id != 0);
        if (ok) {
            QCOMPARE(t.FieldByName(QStringLiteral("ID"))->getAsInteger(), id);
            QCOMPARE(scrolls, 1);
        } else {
            QCOMPARE(t.FieldByName(QStringLiteral("ID"))->getAsInteger(), 5);
        }
    }

    void findKeyAndMultiResultLookup()
    {
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        t.IndexName = QStringLiteral("ByName");
        t.Open();
        // FindKey searches the ByName index's field with an exact match, so "carl" is not found.
        QVERIFY(t.FindKey({QStringLiteral("Carl")}));
        QCOMPARE(t.FieldByName(QStringLiteral("ID"))->getAsInteger(), 5);
        QVERIFY(!t.FindKey({QStringLiteral("carl")}));
        // With two result fields, Lookup returns their values as a list.
        const QVariant r = t.Lookup(QStringLiteral("ID"), 2, QStringLiteral("Name;Active"));
        QCOMPARE(r.toList(), (QVariantList{QStringLiteral("Anna"), false}));
    }

    void searchesStayRightAfterChanges()
    {
        // Enough rows for the hashed search; every change must be seen by the next search.
        Fixture fx({QStringLiteral("CREATE TABLE N (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Code\" VARCHAR(10), \"Grp\" INTEGER)")});
        {
            TTransaction tr(*fx.session);
            for (int i = 1; i <= 200; ++i)
                fx.exec(QStringLiteral("INSERT INTO N (Code, Grp) VALUES (?, ?)"), {QStringLiteral("c%1").arg(i), i % 3});
            // The duplicate gets ID 201, so a search by Code has to return the first match, ID 5.
            fx.exec(QStringLiteral("INSERT INTO N (Code, Grp) VALUES ('c5', 9)")); // a duplicate after the first
            tr.Commit();
        }
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("N");
        t.Open();
        QCOMPARE(t.Lookup(QStringLiteral("Code"), QStringLiteral("c5"), QStringLiteral("ID")).toInt(), 5);
        QCOMPARE(t.Lookup(QStringLiteral("ID"), 150, QStringLiteral("Code")).toString(), QStringLiteral("c150"));
        // An ID given as text still matches, while Code is compared with case, so "C5" finds
        // nothing.
        QCOMPARE(t.Lookup(QStringLiteral("ID"), QStringLiteral("150"), QStringLiteral("Code")).toString(), QStringLiteral("c150"));
        QVERIFY(t.Lookup(QStringLiteral("Code"), QStringLiteral("C5"), QStringLiteral("ID")).isNull());
        QVERIFY(t.Locate(QStringLiteral("ID"), 5));
        t.Edit();
        t.FieldByName(QStringLiteral("Code"))->AsString = QStringLiteral("renamed");
        t.Post();
        // After the rename, "c5" resolves to its other row, 201, so the search has seen the edit.
        QCOMPARE(t.Lookup(QStringLiteral("Code"), QStringLiteral("renamed"), QStringLiteral("ID")).toInt(), 5);
        QCOMPARE(t.Lookup(QStringLiteral("Code"), QStringLiteral("c5"), QStringLiteral("ID")).toInt(), 201);
        t.Delete();
        QVERIFY(t.Lookup(QStringLiteral("Code"), QStringLiteral("renamed"), QStringLiteral("ID")).isNull());
        // With the filter Grp = 0, ID 151 (151 % 3 = 1) is hidden from Lookup while ID 150 (150 %
        // 3 = 0) is found.
        t.Filter = QStringLiteral("Grp = 0");
        t.Filtered = true;
        QVERIFY(t.Lookup(QStringLiteral("ID"), 151, QStringLiteral("Code")).isNull());
        QCOMPARE(t.Lookup(QStringLiteral("ID"), 150, QStringLiteral("Code")).toString(), QStringLiteral("c150"));
        // A change made behind the table's back shows in Lookup after Refresh.
        fx.exec(QStringLiteral("UPDATE N SET Code = 'outside' WHERE ID = 150"));
        t.Refresh();
        QCOMPARE(t.Lookup(QStringLiteral("ID"), 150, QStringLiteral("Code")).toString(), QStringLiteral("outside"));
    }

    void pendingControlEditsArePosted()
    {
        // A control holding typed text hands it over when the record is posted.
        struct EditorLink : TDataLink {
            QString pending;
            // Writes any pending text into Name when the dataset asks its links for their data.
            void UpdateData() override
            {
                if (!pending.isEmpty())
                    DataSet()->FieldByName(QStringLiteral("Name"))->AsString = pending;
            }
        };
        Fixture fx(peopleDdl());
        Watched w(fx.session.get(), QStringLiteral("People"));
        EditorLink editor;
        editor.SetDataSource(&w.source);
        w.table.Open();
        // Edits the first record, ID 1; Post still collects the link's text although controls are
        // disabled around it.
        w.table.Edit();
        editor.pending = QStringLiteral("Typed");
        w.table.DisableControls();
        w.table.Post();
        w.table.EnableControls();
        QCOMPARE(fx.value(QStringLiteral("SELECT Name FROM People WHERE ID=1")).toString(), QStringLiteral("Typed"));
    }

    void bookmarksAndRefresh()
    {
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        t.IndexFieldNames = QStringLiteral("Name");
        t.Open();
        QVERIFY(t.Locate(QStringLiteral("Name"), QStringLiteral("Carl")));
        // Ordered by Name (Anna, boris, Carl, ...), Carl is third.
        const TBookmark bm = t.GetBookmark();
        t.First();
        QVERIFY(t.BookmarkValid(bm));
        t.GotoBookmark(bm);
        QCOMPARE(t.FieldByName(QStringLiteral("Name"))->getAsString(), QStringLiteral("Carl"));
        // Another writer adds a row before it; Refresh keeps the record.
        fx.exec(QStringLiteral("INSERT INTO People (Name) VALUES ('Aaron')"));
        t.Refresh();
        QCOMPARE(t.RecordCount(), 6);
        QCOMPARE(t.FieldByName(QStringLiteral("Name"))->getAsString(), QStringLiteral("Carl"));
        // Aaron sorts before Anna, which moves Carl from third to fourth.
        QCOMPARE(t.RecNo(), 4);
        // The record vanishes: Refresh keeps the position, the bookmark turns invalid.
        fx.exec(QStringLiteral("DELETE FROM People WHERE Name='Carl'"));
        t.Refresh();
        QVERIFY(!t.BookmarkValid(bm));
        // After Carl is deleted, Refresh keeps record number 4, and the bookmark to Carl fails
        // both BookmarkValid and GotoBookmark.
        QCOMPARE(t.RecNo(), 4);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.GotoBookmark(bm));
    }

    void persistentFields()
    {
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.setObjectName(QStringLiteral("tblPeople"));
        t.TableName = QStringLiteral("People");
        // Declared fields replace the table's columns: after Open only Name, ID and the calculated
        // Label exist, in that order, and Born is not found.
        TField *name = t.AddField(QStringLiteral("Name"), ftString, 5);
        name->DisplayLabel = QStringLiteral("Имя");
        name->DisplayWidth = 30;
        TField *id = t.AddField(QStringLiteral("ID"));
        id->Visible = false;
        TField *calc = t.AddCalcField(QStringLiteral("Label"), ftString, 40);
        t.OnCalcFields = [&](TDataSet &ds) {
            calc->AsString = ds.FieldByName(QStringLiteral("Name"))->getAsString() + QLatin1Char('#')
                             + ds.FieldByName(QStringLiteral("ID"))->getAsString();
        };
        t.Open();
        QCOMPARE(t.FieldCount(), 3);
        QCOMPARE(t.GetFieldNames(), (QStringList{"Name", "ID", "Label"}));
        QCOMPARE(id->DataType(), ftAutoInc);
        QCOMPARE(name->Size(), 5); // the declared size wins
        // Each field's objectName is the table's objectName followed by the field name, which is
        // how findChild finds it.
        QCOMPARE(name->objectName(), QStringLiteral("tblPeopleName"));
        QCOMPARE(t.findChild<TField *>(QStringLiteral("tblPeopleName")), name);
        // DisplayLabel can also be set as a Qt property, and DisplayName follows it.
        QVERIFY(name->setProperty("DisplayLabel", QStringLiteral("Name")));
        QCOMPARE(name->DisplayName(), QStringLiteral("Name"));
        QVERIFY(!t.FindField(QStringLiteral("Born")));
        // OnCalcFields fills Label for the current record: "boris#1", then "Anna#2" after Next;
        // valueAt with index 4 gives the fifth row, Carl.
        QCOMPARE(calc->getAsString(), QStringLiteral("boris#1"));
        t.Next();
        QCOMPARE(calc->getAsString(), QStringLiteral("Anna#2"));
        QCOMPARE(t.valueAt(4, calc).toString(), QStringLiteral("Carl#5"));
        // A calculated field cannot be written.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, calc->AsString = QStringLiteral("x"));
        // A string is cut to the declared size.
        t.Edit();
        // "Annabel" is cut to the declared five characters, and the calculated field follows at
        // once, before Post.
        name->AsString = QStringLiteral("Annabel");
        QCOMPARE(calc->getAsString(), QStringLiteral("Annab#2"));
        t.Post();
        QCOMPARE(fx.value(QStringLiteral("SELECT Name FROM People WHERE ID=2")).toString(), QStringLiteral("Annab"));
        // Reordering fields.
        calc->Index = 0;
        // Setting Index on a field moves it in the field order: Label goes first and ID becomes
        // index 2.
        QCOMPARE(t.GetFieldNames(), (QStringList{"Label", "Name", "ID"}));
        QCOMPARE(id->Index(), 2);
        t.Close();
        // A declared field missing from the table is an error at Open.
        t.AddField(QStringLiteral("Missing"), ftInteger);
        // After Close, a declared field the table lacks makes Open throw and leaves the table
        // closed.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Open());
        QVERIFY(!t.Active());
    }

    void defaultsAndNewRecord()
    {
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        t.AddField(QStringLiteral("ID"));
        // DefaultExpression is written as an SQL literal: quoted text here, True for the boolean
        // below.
        t.AddField(QStringLiteral("Name"))->DefaultExpression = QStringLiteral("'Nobody'");
        t.AddField(QStringLiteral("Active"))->DefaultExpression = QStringLiteral("True");
        t.AddField(QStringLiteral("Height"));
        t.OnNewRecord = [](TDataSet &ds) { ds.FieldByName(QStringLiteral("Height"))->AsFloat = 2.5; };
        int afterInsert = 0;
        t.AfterInsert = [&](TDataSet &ds) {
            ++afterInsert;
            QCOMPARE(ds.State(), dsInsert);
        };
        t.Open();
        // Append fires AfterInsert once while in dsInsert, fills the defaults and OnNewRecord's
        // height, and still reports the record as unmodified.
        t.Append();
        QCOMPARE(afterInsert, 1);
        QCOMPARE(t.FieldByName(QStringLiteral("Name"))->getAsString(), QStringLiteral("Nobody"));
        QCOMPARE(t.FieldByName(QStringLiteral("Active"))->getAsBoolean(), true);
        QCOMPARE(t.FieldByName(QStringLiteral("Height"))->getAsFloat(), 2.5);
        QVERIFY(!t.Modified());
        t.Post(); // posts even without a typed change
        QCOMPARE(fx.value(QStringLiteral("SELECT Active FROM People WHERE Name='Nobody'")).toInt(), 1);
    }

    void constraintsAndRequired()
    {
        Fixture fx({QStringLiteral("CREATE TABLE STypes (\"TypeID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(15), \"Sides\" VARCHAR(1))")});
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("STypes");
        // Required and the custom constraint are checked at Post: a missing Name throws naming the
        // field, a Sides of 3 throws exactly ConstraintErrorMessage, and the record stays in
        // dsInsert so it can be corrected and posted.
        t.AddField(QStringLiteral("Name"))->Required = true;
        TField *sides = t.AddField(QStringLiteral("Sides"));
        sides->DefaultExpression = QStringLiteral("'1'");
        // The constraint names the field in lower case, sides.
        sides->CustomConstraint = QStringLiteral("sides='1' or sides='2'");
        sides->ConstraintErrorMessage = QString::fromUtf8("Может быть 1 или 2");
        t.Open();
        t.Append();
        QCOMPARE(sides->getAsString(), QStringLiteral("1"));
        try {
            t.Post();
            QFAIL("posted without a name");
        } catch (const EDatabaseError &e) {
            QVERIFY(e.message().contains(QStringLiteral("Name")));
        }
        t.FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("LP");
        sides->AsString = QStringLiteral("3");
        try {
            t.Post();
            QFAIL("posted a value against the rule");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.message(), QString::fromUtf8("Может быть 1 или 2"));
        }
        QCOMPARE(t.State(), dsInsert);
        sides->AsString = QStringLiteral("2");
        t.Post();
        QCOMPARE(fx.value(QStringLiteral("SELECT Sides FROM STypes")).toString(), QStringLiteral("2"));
    }

    void lookupDeclaredBeforeDataFields()
    {
        Fixture fx(peopleDdl());
        TTable lookup(fx.session.get());
        lookup.TableName = QStringLiteral("People");
        lookup.Open();
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        // Other is a lookup field: this table's ID is matched against ID in the separate, already
        // open table and Name comes back; declared before ID, it comes first in the field order,
        // and for ID 1 it reads "boris".
        t.AddLookupField(QStringLiteral("Other"), ftString, 10, QStringLiteral("ID"), &lookup, QStringLiteral("ID"),
                         QStringLiteral("Name"));
        t.AddField(QStringLiteral("ID"));
        t.Open();
        QCOMPARE(t.GetFieldNames(), (QStringList{"Other", "ID"}));
        QCOMPARE(t.FieldByName(QStringLiteral("Other"))->getAsString(), QStringLiteral("boris"));
    }

    void events()
    {
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        QStringList log;
        // Each handler logs its own name; the log is cleared between steps so each comparison sees
        // only one call's events.
        auto add = [&](const char *name) { return [&log, name](TDataSet &) { log << QLatin1String(name); }; };
        t.BeforeOpen = add("BeforeOpen");
        t.AfterOpen = add("AfterOpen");
        t.AfterScroll = add("AfterScroll");
        t.BeforePost = add("BeforePost");
        t.AfterPost = add("AfterPost");
        t.BeforeInsert = add("BeforeInsert");
        t.AfterInsert = add("AfterInsert");
        t.BeforeDelete = add("BeforeDelete");
        t.AfterDelete = add("AfterDelete");
        t.AfterCancel = add("AfterCancel");
        t.OnNewRecord = add("OnNewRecord");
        t.Open();
        // Opening a table with rows ends with one AfterScroll to the first record.
        QCOMPARE(log, (QStringList{"BeforeOpen", "AfterOpen", "AfterScroll"}));
        log.clear();
        t.Next();
        t.Prior();
        t.Last();
        t.Next(); // at the end: still one AfterScroll per call
        QCOMPARE(log.count(QStringLiteral("AfterScroll")), 4);
        log.clear();
        t.Insert();
        // An insert logs BeforeInsert, OnNewRecord, AfterInsert and then AfterScroll; its Cancel
        // logs only AfterCancel, and Edit logs nothing since no handler for it is set.
        QCOMPARE(log, (QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll"}));
        log.clear();
        t.Cancel();
        QCOMPARE(log, QStringList{"AfterCancel"});
        log.clear();
        t.Edit();
        t.FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("x");
        t.Post();
        QCOMPARE(log, (QStringList{"BeforePost", "AfterPost"}));
        log.clear();
        t.Delete();
        // Delete logs BeforeDelete and AfterDelete, then AfterScroll for the record that becomes
        // current.
        QCOMPARE(log, (QStringList{"BeforeDelete", "AfterDelete", "AfterScroll"}));
        // An empty table opens without AfterScroll.
        fx.exec(QStringLiteral("CREATE TABLE E (A INTEGER)"));
        TTable e(fx.session.get());
        e.TableName = QStringLiteral("E");
        int scrolls = 0;
        e.AfterScroll = [&](TDataSet &) { ++scrolls; };
        // An empty table has no record to scroll to, so Open fires no AfterScroll.
        e.Open();
        QCOMPARE(scrolls, 0);
    }

    void abortingHandlers()
    {
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        // Abort in BeforeDelete stops the delete with no error reaching the caller: no AfterDelete
        // runs and all five rows remain.
        t.BeforeDelete = [](TDataSet &) { Abort(); };
        int afterDelete = 0;
        t.AfterDelete = [&](TDataSet &) { ++afterDelete; };
        t.Open();
        t.Delete(); // silently nothing
        QCOMPARE(afterDelete, 0);
        QCOMPARE(t.RecordCount(), 5);
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM People")).toInt(), 5);
        // Abort in BeforePost stops the post silently as well, leaving dsEdit; Cancel then leaves
        // ID 1 as "boris".
        t.BeforePost = [](TDataSet &) { Abort(); };
        t.Edit();
        t.FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("zzz");
        t.Post();
        QCOMPARE(t.State(), dsEdit);
        t.Cancel();
        QCOMPARE(fx.value(QStringLiteral("SELECT Name FROM People WHERE ID=1")).toString(), QStringLiteral("boris"));
        // Another error from a handler goes to the caller and the row stays.
        t.BeforeDelete = [](TDataSet &) { throw EDatabaseError(QStringLiteral("no")); };
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Delete());
        QCOMPARE(t.RecordCount(), 5);
    }

    void readOnlyTable()
    {
        Fixture fx(peopleDdl());
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        // ReadOnly is set before Open: CanModify is false, Edit, Append and Delete all throw, and
        // the state stays dsBrowse.
        t.ReadOnly = true;
        t.Open();
        QVERIFY(!t.CanModify());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Edit());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Append());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Delete());
        QCOMPARE(t.State(), dsBrowse);
    }

    void postVisibleToSecondConnection()
    {
        Fixture fx(peopleDdl());
        // A second session on the same file sees what Post wrote straight away.
        TSession other;
        other.OpenFile(fx.file, false);
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("People");
        t.Open();
        t.Edit();
        t.FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("Bob");
        t.Post();
        QCOMPARE(other.SelectValue(QStringLiteral("SELECT Name FROM People WHERE ID=1")).toString(), QStringLiteral("Bob"));
        t.Append();
        t.FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("New");
        // FlushBuffers posts the pending appended record and returns to dsBrowse.
        t.FlushBuffers();
        QCOMPARE(t.State(), dsBrowse);
        QCOMPARE(other.SelectValue(QStringLiteral("SELECT COUNT(*) FROM People WHERE Name='New'")).toInt(), 1);
    }

    void disableControlsCounts()
    {
        Fixture fx(peopleDdl());
        Watched w(fx.session.get(), QStringLiteral("People"));
        TTable &t = w.table;
        CountingLink &link = w.link;
        t.Open();
        QCOMPARE(link.active, 1);
        // The counters are reset after Open, which reported Active once.
        link.scrolled = link.changed = 0;
        // DisableControls nests: after two calls the first EnableControls still sends nothing, and
        // only the second sends a single DataSetChanged for both moves and the Refresh together,
        // with no scroll notice.
        t.DisableControls();
        t.DisableControls();
        QVERIFY(t.ControlsDisabled());
        t.Next();
        t.Next();
        t.Refresh();
        t.EnableControls();
        QCOMPARE(link.scrolled + link.changed, 0);
        t.EnableControls();
        QVERIFY(!t.ControlsDisabled());
        QCOMPARE(link.changed, 1);
        QCOMPARE(link.scrolled, 0);
        // Closed and reopened while disabled: the link hears about it when enabled.
        t.DisableControls();
        // While disabled, Close is held back: the link still reads Active until EnableControls.
        t.Close();
        QVERIFY(link.Active());
        t.EnableControls();
        QVERIFY(!link.Active());
    }

    void linkNotifications()
    {
        Fixture fx(peopleDdl());
        Watched w(fx.session.get(), QStringLiteral("People"));
        TTable &t = w.table;
        CountingLink &link = w.link;
        t.Open();
        // One Next is one DataSetScrolled; Edit and Post each send one EditingChanged; writing
        // Name sends RecordChanged naming that field; Post also sends DataSetChanged.
        t.Next();
        QCOMPARE(link.scrolled, 1);
        t.Edit();
        QCOMPARE(link.editing, 1);
        QVERIFY(link.Editing());
        t.FieldByName(QStringLiteral("Name"))->AsString = QStringLiteral("Q");
        QCOMPARE(link.recordFields, QStringList{"Name"});
        const int changed = link.changed;
        t.Post();
        QCOMPARE(link.editing, 2);
        QVERIFY(link.changed > changed);
        // Hiding a field sends LayoutChanged, and detaching the source from the table leaves the
        // link inactive.
        t.FieldByName(QStringLiteral("Name"))->Visible = false;
        QCOMPARE(link.layout, 1);
        w.source.SetDataSet(nullptr);
        QVERIFY(!link.Active());
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestDbDataset)
#include "test_db_dataset.moc"
