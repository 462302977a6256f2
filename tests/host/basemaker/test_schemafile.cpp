// The schema-file reader, the progress frames and the value conversions of a table alter.
#include <host/schema/DatabaseCheck.h>
#include <host/schema/SchemaFile.h>
#include <host/schema/TableBuilder.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace host;
using namespace platform::db;

namespace {

// Builds a field line by columns: name 1-41, type 42-51, size 53-57, key 62.
QString fieldLine(const QString &name, const QString &type, const QString &size = {},
                  const QString &key = {})
{
    // The name is padded to 41 characters (columns 1-41), the type to 10 (42-51), then one blank
    // (52), the size padded to 5 (53-57) and four blanks (58-61), so the key character lands in
    // column 62. For example, fieldLine("ID", "AutoInc", "", "*") is 61 characters of padding and
    // text followed by "*". With no key the line ends in blanks.
    QString s = name.leftJustified(41) + type.leftJustified(10) + QLatin1Char(' ')
        + size.leftJustified(5) + QStringLiteral("    ") + key;
    return s;
}

} // namespace

// Each "_data" slot fills a table of rows that QtTest runs through the slot of the same name
// without the suffix. parseSchema takes the file as a list of lines and reports any refusal by
// throwing SchemaError.
class TestSchemaFile : public QObject {
    Q_OBJECT

private slots:
    void fieldLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("key");

        // The size comes back as the text written in its columns, not as a number. The "no size"
        // rows expect an empty string.
        QTest::newRow("string key") << fieldLine("Name", "String", "30", "*") << "Name" << "String"
                                    << "30" << true;
        QTest::newRow("no size, no key") << fieldLine("Year", "SmallInt") << "Year" << "SmallInt"
                                         << "" << false;
        QTest::newRow("blob word") << fieldLine("Image", "Blob(0,5)") << "Image" << "Blob(0,5)"
                                   << "" << false;
        QTest::newRow("name with blanks") << fieldLine("Full Name", "String", "100")
                                          << "Full Name" << "String" << "100" << false;
        // Leading blanks and tabs go before the columns are counted.
        QTest::newRow("indented") << (QStringLiteral(" \t") + fieldLine("ID", "AutoInc", "", "*"))
                                  << "ID" << "AutoInc" << "" << true;
        // Only "*" marks a key field.
        QTest::newRow("other key char") << fieldLine("ID", "Integer", "", "+") << "ID"
                                        << "Integer" << "" << false;
        // A 41-character name runs right into the type column.
        QTest::newRow("full-width name")
            << (QString(41, QLatin1Char('N')) + QStringLiteral("Integer   ")) << QString(41, QLatin1Char('N'))
            << "Integer" << "" << false;
        // Size sits in columns 53-57: a size written one column early loses its first digit.
        QTest::newRow("size shifted left")
            << (QStringLiteral("Count").leftJustified(41) + QStringLiteral("Integer   ") + QStringLiteral("30"))
            << "Count" << "Integer" << "0" << false;
    }
    void fieldLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, size);
        QFETCH(bool, key);
        // The smallest complete block is a table line, then the dashes line, then the fields under
        // it. The incomplete-schema rows show that a table without fields is refused.
        const Schema s = parseSchema({QStringLiteral("Table: T.DB"), QStringLiteral("-----------"), line});
        QCOMPARE(s.Tables.size(), 1);
        QCOMPARE(s.Tables[0].Fields.size(), 1);
        const FieldDescription &f = s.Tables[0].Fields[0];
        QCOMPARE(f.Name, name);
        QCOMPARE(f.FieldType, type);
        QCOMPARE(f.Size, size);
        QCOMPARE(f.isKey(), key);
    }

    void tableLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("display");
        // "Table: " is seven characters, so the name starts right after it. The file name is
        // upper-cased, and the display name is the text after "/".
        QTest::newRow("padded") << QStringLiteral("Table: books.db                      / Книги")
                                << "BOOKS.DB" << "Книги";
        // The display name is cut to 30 characters: 35 "x" characters come back as 30.
        QTest::newRow("display cut at 30")
            << (QStringLiteral("Table: A.DB").leftJustified(37) + QStringLiteral("/") + QString(35, QLatin1Char('x')))
            << "A.DB" << QString(30, QLatin1Char('x'));
        // The name is columns 7-36 whatever follows: a "/" inside them belongs to it.
        QTest::newRow("short line slash") << QStringLiteral("Table: A.DB / Авторы") << "A.DB / АВТОРЫ"
                                          << "Авторы";
        QTest::newRow("no display name") << QStringLiteral("Table: CD.DB") << "CD.DB" << "CD.DB";
        // Text before the marker does not stop the line from opening a table. The name is not
        // taken from just after the marker, so it keeps the colon. With no "/" the display name
        // repeats the name.
        QTest::newRow("marker inside text") << QStringLiteral("  xTable: SONGS.DB") << ": SONGS.DB" << ": SONGS.DB";
    }
    void tableLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, file);
        QFETCH(QString, display);
        // One field is added so that the block is complete and only the table line is under test.
        const Schema s = parseSchema({line, QStringLiteral("-----------"), fieldLine("A", "Integer")});
        QCOMPARE(s.Tables.size(), 1);
        QCOMPARE(s.Tables[0].FileName, file);
        QCOMPARE(s.Tables[0].DisplayName, display);
    }

    // Comment lines and stray text before the dashes are skipped, and blank lines inside the field
    // and index parts are skipped too. Each new "Table:" line closes the block before it.
    void blocks()
    {
        const QStringList lines{
            QStringLiteral("; a comment before the first table"),
            QStringLiteral("Table: AUTHORS.DB                   / Авторы"),
            QStringLiteral("text between the table line and its fields is ignored"),
            QStringLiteral("Field name                               Type       Size      Key"),
            QStringLiteral("-----------------------------------------------------------------"),
            fieldLine("ID", "AutoInc", "", "*"),
            QString(),
            fieldLine("ShortName", "String", "40"),
            QStringLiteral("[Indexes]"),
            QStringLiteral("Name = ShortName"),
            QString(),
            QStringLiteral("Full=ShortName; ID"),
            QStringLiteral("Table: SERIES.DB                    / Серии"),
            QStringLiteral("-----------"),
            fieldLine("ID", "AutoInc", "", "*"),
            QStringLiteral("Table: SMALL.DB"),
            QStringLiteral("-----------"),
            fieldLine("B", "Integer"),
            QStringLiteral("Table: LAST.DB"),
            QStringLiteral("-----------"),
            fieldLine("A", "Integer"),
        };
        const Schema s = parseSchema(lines);
        QCOMPARE(s.Tables.size(), 4);
        const SchemaTable &a = s.Tables[0];
        // sqlName drops the ".DB" extension from "AUTHORS.DB".
        QCOMPARE(a.sqlName(), QStringLiteral("AUTHORS"));
        QCOMPARE(a.Fields.size(), 2);
        QCOMPARE(a.Fields[1].Name, QStringLiteral("ShortName"));
        // Both index lines are kept across the blank line between them. Blanks around "=" and
        // after ";" are trimmed from names and field lists.
        QCOMPARE(a.Indexes.size(), 2);
        QCOMPARE(a.Indexes[0].Name, QStringLiteral("Name"));
        QCOMPARE(a.Indexes[0].Fields, QStringList{QStringLiteral("ShortName")});
        QCOMPARE(a.Indexes[1].Fields, (QStringList{QStringLiteral("ShortName"), QStringLiteral("ID")}));
        QCOMPARE(s.Tables[1].Fields.size(), 1);
        // A table with no [Indexes] section gets an empty index list.
        QVERIFY(s.Tables[1].Indexes.isEmpty());
        QCOMPARE(s.Tables[2].FileName, QStringLiteral("SMALL.DB"));
        QCOMPARE(s.Tables[2].Fields.size(), 1);
        QCOMPARE(s.Tables[3].Fields.size(), 1); // the block ends with the file
    }

    // Each row must be refused as a whole. The rules covered are: a String needs a numeric size; a
    // type must be a word the reader accepts; an index line needs "=" and at least one field;
    // fields need a table above them; an AutoInc key cannot share the key with another field; and
    // a table may hold only one AutoInc.
    void badLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        const QString t = QStringLiteral("Table: T.DB");
        const QString dashes = QStringLiteral("-----------");
        QTest::newRow("string size not a number")
            << QStringList{t, dashes, fieldLine("Name", "String", "abc")};
        QTest::newRow("string without size") << QStringList{t, dashes, fieldLine("Name", "String")};
        QTest::newRow("field without type") << QStringList{t, dashes, QStringLiteral("Name")};
        QTest::newRow("type with SQL in it")
            << QStringList{t, dashes, fieldLine("Name", "INT);DROP")};
        QTest::newRow("index without =") << QStringList{t, dashes, fieldLine("A", "Integer"),
                                                        QStringLiteral("[Indexes]"), QStringLiteral("A")};
        QTest::newRow("index without fields")
            << QStringList{t, QStringLiteral("[Indexes]"), QStringLiteral("A=")};
        QTest::newRow("fields before a table") << QStringList{dashes, fieldLine("A", "Integer")};
        QTest::newRow("AutoInc beside other key")
            << QStringList{t, dashes, fieldLine("ID", "AutoInc", "", "*"), fieldLine("B", "Integer", "", "*")};
        QTest::newRow("two AutoInc")
            << QStringList{t, dashes, fieldLine("ID", "AutoInc"), fieldLine("B", "AutoInc")};
    }
    void badLines()
    {
        QFETCH(QStringList, lines);
        QVERIFY_THROWS_EXCEPTION(SchemaError, parseSchema(lines));
    }

    // A schema that cannot describe what it was meant to is refused with the line at fault,
    // never built as far as it goes.
    void incompleteSchemas_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("where");
        const QString t = QStringLiteral("Table: T.DB");
        const QString dashes = QStringLiteral("-----------");
        const QString a = fieldLine("A", "Integer");
        QTest::newRow("index on unknown field")
            << QStringList{t, dashes, a, QStringLiteral("[Indexes]"), QStringLiteral("ByB=B")} << "line 5";
        QTest::newRow("index with one unknown field")
            << QStringList{t, dashes, a, QStringLiteral("[Indexes]"), QStringLiteral("Ok=a"),
                           QStringLiteral("Two=A;Nmae")}
            << "line 6";
        // A table line with nothing after it is blamed on itself.
        QTest::newRow("cut after the table line") << QStringList{t} << "line 1";
        QTest::newRow("cut after the dashes") << QStringList{QString(), t, dashes} << "line 2";
        QTest::newRow("second table cut")
            << QStringList{t, dashes, a, QStringLiteral("Table: U.DB"), QString()} << "line 4";
        // With no table anywhere, the error points at the last line read.
        QTest::newRow("no table at all") << QStringList{QStringLiteral("#!garbage"), dashes.left(5)} << "line 2";
        QTest::newRow("empty") << QStringList{} << "line 0";
    }
    void incompleteSchemas()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, where);
        try {
            parseSchema(lines);
            QFAIL("accepted");
        } catch (const SchemaError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(where + QLatin1Char(':')), e.what());
        }
    }

    // Bytes that are not text are refused before any line is read.
    void garbageFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // good is a complete, valid schema, so in each row only the bytes added to it can cause
        // the refusal.
        const QByteArray good = QByteArray("Table: T.DB\n-----------\n") + fieldLine("A", "Integer").toUtf8() + '\n';
        QTest::newRow("binary") << (QByteArray("\x89PNG\r\n\x1a\n") + good);
        QTest::newRow("code page text") << (QByteArray("; \xcf\xf0\xe8\xec\xe5\xf0\n") + good);
        // A single NUL byte is put at offset 8, inside the table line.
        QTest::newRow("nul inside") << (good.left(8) + QByteArray(1, '\0') + good.mid(8));
    }
    void garbageFiles()
    {
        QFETCH(QByteArray, bytes);
        // The temporary directory and the file in it are removed when the test ends. The bytes are
        // written raw, with no text encoding.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // readSchemaFile reads the whole file from the path and must throw before handing any
        // lines to the parser.
        QVERIFY_THROWS_EXCEPTION(SchemaError, readSchemaFile(path));
    }

    void otherTypesPassThrough()
    {
        const Schema s = parseSchema({QStringLiteral("Table: T.DB"), QStringLiteral("-----------"),
                                      fieldLine("Amount", "Dec(10,2)")});
        // An unknown type word is not an error: it is classed as SchemaType::Other.
        QCOMPARE(s.Tables[0].Fields[0].type(), SchemaType::Other);
        // The column definition is the quoted name, a blank, and the declared type copied as
        // written.
        QCOMPARE(columnDefinition(s.Tables[0].Fields[0], QStringLiteral("T.DB")),
                 QStringLiteral("\"Amount\" Dec(10,2)"));
    }

    void columnDefinitions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("fieldType");
        QTest::addColumn<int>("readSize");
        // Only String and Bytes carry a size that reads back; every other type reads back with
        // size 0. For blobs, the second number in "Blob(0,n)" selects the field type: 0 memo, 3
        // formatted memo, 5 graphic and 2 binary.
        QTest::newRow("String") << "String" << "30" << int(ftString) << 30;
        QTest::newRow("SmallInt") << "SmallInt" << "" << int(ftSmallint) << 0;
        QTest::newRow("Integer") << "Integer" << "" << int(ftInteger) << 0;
        QTest::newRow("LargeInt") << "LargeInt" << "" << int(ftLargeint) << 0;
        QTest::newRow("Boolean") << "Boolean" << "" << int(ftBoolean) << 0;
        QTest::newRow("Date") << "Date" << "" << int(ftDate) << 0;
        QTest::newRow("Time") << "Time" << "" << int(ftTime) << 0;
        QTest::newRow("Timestamp") << "Timestamp" << "" << int(ftDateTime) << 0;
        QTest::newRow("Float") << "Float" << "" << int(ftFloat) << 0;
        QTest::newRow("Money") << "Money" << "" << int(ftCurrency) << 0;
        QTest::newRow("memo") << "Blob(0,0)" << "" << int(ftMemo) << 0;
        QTest::newRow("formatted memo") << "Blob(0,3)" << "" << int(ftFmtMemo) << 0;
        QTest::newRow("graphic") << "Blob(0,5)" << "" << int(ftGraphic) << 0;
        QTest::newRow("binary") << "Blob(0,2)" << "" << int(ftBlob) << 0;
        QTest::newRow("Bytes") << "Bytes" << "16" << int(ftBytes) << 16;
    }
    // What the builder declares reads back as the same field type in the dataset layer.
    void columnDefinitions()
    {
        QFETCH(QString, type);
        QFETCH(QString, size);
        QFETCH(int, fieldType);
        QFETCH(int, readSize);
        FieldDescription f;
        f.Name = QStringLiteral("F");
        f.FieldType = type;
        f.Size = size;
        const QString def = columnDefinition(f, QStringLiteral("T.DB"));
        // The quoted name and its blank are four characters, so mid(4) is the declared type alone.
        QVERIFY(def.startsWith(QStringLiteral("\"F\" ")));
        // n starts at -1 so the test also proves that fieldTypeFromDeclared writes a size of 0
        // when there is none.
        int n = -1;
        QCOMPARE(int(fieldTypeFromDeclared(def.mid(4), &n)), fieldType);
        QCOMPARE(n, readSize);
    }

    void progressFrames_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("frame");
        // The frame is i * 20 / n rounded half to even, in the range 0 to 20. For example 1 * 20 /
        // 8 = 2.5 becomes 2 and 3 * 20 / 8 = 7.5 becomes 8. When n is 0 the frame is 20.
        QTest::newRow("start") << 0 << 7 << 0;
        QTest::newRow("end") << 7 << 7 << 20;
        QTest::newRow("one table") << 0 << 0 << 20;
        QTest::newRow("half up to even") << 1 << 8 << 2;   // 2.5 -> 2
        QTest::newRow("half to even up") << 3 << 8 << 8;   // 7.5 -> 8
        QTest::newRow("round down") << 1 << 3 << 7;        // 6.67 -> 7
        QTest::newRow("round") << 1 << 6 << 3;             // 3.33 -> 3
        QTest::newRow("half of 40") << 1 << 40 << 0;       // 0.5 -> 0
        QTest::newRow("three halves") << 3 << 40 << 2;     // 1.5 -> 2
    }
    void progressFrames()
    {
        QFETCH(int, i);
        QFETCH(int, n);
        QFETCH(int, frame);
        QCOMPARE(progressFrame(i, n), frame);
    }

    void conversions_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("result");
        const QVariant null;
        // convertValue returns whether the conversion worked and writes either out or error. A
        // null value converts to null for any pair of types.
        QTest::newRow("null stays null") << null << int(ftInteger) << int(ftString) << 5 << true << null;
        // An empty string counts as null, not as a failed number.
        QTest::newRow("empty text is null") << QVariant(QString()) << int(ftString) << int(ftInteger) << 0
                                            << true << null;
        QTest::newRow("cyrillic cut") << QVariant(QStringLiteral("Достоевский")) << int(ftString)
                                      << int(ftString) << 5 << true << QVariant(QStringLiteral("Досто"));
        // The size counts characters, not UTF-16 units: with size 2, "a" and the emoji are kept
        // whole and "b" is dropped.
        QTest::newRow("cut keeps surrogate pairs")
            << QVariant(QStringLiteral("a\U0001F600b")) << int(ftString) << int(ftString) << 2 << true
            << QVariant(QStringLiteral("a\U0001F600"));
        QTest::newRow("int to string") << QVariant(qint64(-1234)) << int(ftInteger) << int(ftString)
                                       << 10 << true << QVariant(QStringLiteral("-1234"));
        // A number whose text is longer than the size fails instead of being cut. "123456" is six
        // characters, which does not fit in 3.
        QTest::newRow("int does not fit") << QVariant(qint64(123456)) << int(ftInteger)
                                          << int(ftString) << 3 << false << null;
        QTest::newRow("float to string") << QVariant(2.5) << int(ftFloat) << int(ftString) << 10
                                         << true << QVariant(QStringLiteral("2.5"));
        // Booleans arrive as qint64 0 or 1 and become "True" or "False" as text, for memos as well
        // as strings.
        QTest::newRow("bool to string") << QVariant(qint64(1)) << int(ftBoolean) << int(ftString) << 10
                                        << true << QVariant(QStringLiteral("True"));
        QTest::newRow("false to string") << QVariant(qint64(0)) << int(ftBoolean) << int(ftMemo) << 0
                                         << true << QVariant(QStringLiteral("False"));
        // Blanks around digits are trimmed before the text is read as a number.
        QTest::newRow("text to int") << QVariant(QStringLiteral(" 42 ")) << int(ftString)
                                     << int(ftInteger) << 0 << true << QVariant(qint64(42));
        QTest::newRow("word to int fails") << QVariant(QStringLiteral("abc")) << int(ftString)
                                           << int(ftInteger) << 0 << false << null;
        // Targets are range-checked: 40000 does not fit a SmallInt, and 5000000000 does not fit an
        // Integer but does fit a LargeInt.
        QTest::newRow("smallint range") << QVariant(qint64(40000)) << int(ftInteger) << int(ftSmallint)
                                        << 0 << false << null;
        QTest::newRow("integer range") << QVariant(qint64(5000000000)) << int(ftLargeint)
                                       << int(ftInteger) << 0 << false << null;
        QTest::newRow("to largeint") << QVariant(qint64(5000000000)) << int(ftInteger)
                                     << int(ftLargeint) << 0 << true << QVariant(qint64(5000000000));
        // A fractional value is refused rather than rounded when the target is an integer type.
        QTest::newRow("fraction to int fails") << QVariant(2.5) << int(ftFloat) << int(ftInteger) << 0
                                               << false << null;
        QTest::newRow("text to bool") << QVariant(QStringLiteral("true")) << int(ftString)
                                      << int(ftBoolean) << 0 << true << QVariant(qint64(1));
        QTest::newRow("text not bool") << QVariant(QStringLiteral("maybe")) << int(ftString)
                                       << int(ftBoolean) << 0 << false << null;
        QTest::newRow("text to float") << QVariant(QStringLiteral("3.25")) << int(ftString)
                                       << int(ftFloat) << 0 << true << QVariant(3.25);
        // Dates travel as ISO text and are checked for being real dates: 2024 has a February 29
        // and 2023 does not.
        QTest::newRow("text to date") << QVariant(QStringLiteral("2024-02-29")) << int(ftString)
                                      << int(ftDate) << 0 << true << QVariant(QStringLiteral("2024-02-29"));
        QTest::newRow("bad date") << QVariant(QStringLiteral("2023-02-29")) << int(ftString)
                                  << int(ftDate) << 0 << false << null;
        // Only the time part of a timestamp is kept, and the hour is padded to two digits.
        QTest::newRow("timestamp to time") << QVariant(QStringLiteral("2024-01-02 7:05:09"))
                                           << int(ftDateTime) << int(ftTime) << 0 << true
                                           << QVariant(QStringLiteral("07:05:09"));
        // A date becoming a timestamp gets a midnight time.
        QTest::newRow("date to timestamp") << QVariant(QStringLiteral("2024-01-02")) << int(ftDate)
                                           << int(ftDateTime) << 0 << true
                                           << QVariant(QStringLiteral("2024-01-02 00:00:00"));
        // Bytes cannot become text, text cannot become a picture, and bytes longer than the Bytes
        // size fail instead of being cut.
        QTest::newRow("bytes to text fails") << QVariant(QByteArray("\x01\x02", 2)) << int(ftBlob)
                                             << int(ftString) << 10 << false << null;
        QTest::newRow("text to picture fails") << QVariant(QStringLiteral("x")) << int(ftMemo)
                                               << int(ftGraphic) << 0 << false << null;
        QTest::newRow("bytes too long") << QVariant(QByteArray(5, 'x')) << int(ftBlob) << int(ftBytes)
                                        << 4 << false << null;
    }
    void conversions()
    {
        QFETCH(QVariant, value);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, size);
        QFETCH(bool, ok);
        QFETCH(QVariant, result);
        QVariant out;
        QString error;
        QCOMPARE(convertValue(value, TFieldType(from), TFieldType(to), size, out, error), ok);
        if (ok) {
            // Nullness is compared on its own because a null output may hold any type. The values
            // are compared only when a non-null result is expected.
            QCOMPARE(out.isNull(), result.isNull());
            if (!result.isNull())
                QCOMPARE(out, result);
        } else {
            // A failed conversion must say why; out is not checked then.
            QVERIFY(!error.isEmpty());
        }
    }
};

// The tests create no widgets, so a console application object is enough.
QTEST_GUILESS_MAIN(TestSchemaFile)
#include "test_schemafile.moc"
