/*
 * Checks the connection layer's text handling against SQLite: likeMatch on its own, then
 * connections from openConnection that reject double-quoted text, bring case-folding LIKE, upper
 * and the UNOCASE collation, and sort by the dictionary rule that dictionaryOrder,
 * dictionaryCompare, dictionaryList and firstCharacters share. Each test opens its own file in a
 * QTemporaryDir under its own connection name inside a block, so every QSqlDatabase and QSqlQuery
 * copy is gone before QSqlDatabase::removeDatabase drops the name. The last tests cover a missing
 * file with creation off and how sqlErrorText chooses between the database's words and the
 * driver's.
 */
#include "platform/db/Collation.h"
#include "platform/db/Connection.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform::db;

class TestDbConnection : public QObject {
    Q_OBJECT
private slots:
    void like_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("match");
        QTest::newRow("latin case") << "%tol%" << "Lev TOLSTOY" << true;
        QTest::newRow("cyrillic case") << QString::fromUtf8("%толст%") << QString::fromUtf8("Лев ТОЛСТОЙ") << true;
        QTest::newRow("underscore") << "a_c" << "abc" << true;
        QTest::newRow("underscore needs one") << "a_c" << "ac" << false;
        QTest::newRow("anchored") << "ab%" << "xab" << false;
        QTest::newRow("backtrack") << "%a%b%c" << "aXbYaZbc" << true;
        QTest::newRow("empty pattern") << "" << "" << true;
        QTest::newRow("apostrophe") << "%o'b%" << "O'Brien" << true;
    }
    // likeMatch is checked with no connection: case is ignored for Latin and Cyrillic alike, "_"
    // takes exactly one character so "a_c" fails on "ac", the pattern is anchored at both ends so
    // "ab%" fails on "xab", several "%" must still find a split that works, and an apostrophe is
    // an ordinary character.
    void like()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, match);
        QCOMPARE(likeMatch(pattern, text), match);
    }

    // A double-quoted word is a name only: one that matches no column is an error.
    void doubleQuotedNamesOnly_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("ok");
        QTest::newRow("known column") << "SELECT \"Name\" FROM a" << true;
        QTest::newRow("index on known column") << "CREATE INDEX ix1 ON a (\"Name\")" << true;
        QTest::newRow("single-quoted text") << "INSERT INTO a (\"Name\") VALUES ('x')" << true;
        QTest::newRow("select misspelt") << "SELECT \"Nmae\" FROM a" << false;
        QTest::newRow("where misspelt") << "SELECT * FROM a WHERE \"Name\" = \"Boris\"" << false;
        QTest::newRow("index on misspelt") << "CREATE INDEX ix2 ON a (\"Nmae\")" << false;
        QTest::newRow("insert text in double quotes") << "INSERT INTO a (\"Name\") VALUES (\"x\")" << false;
        QTest::newRow("update to double quotes") << "UPDATE a SET \"Name\" = \"x\"" << false;
        QTest::newRow("check with double quotes") << "CREATE TABLE b (c TEXT CHECK (c <> \"x\"))" << false;
    }
    // The table has one column, Name, and exec returns false when SQLite rejects the statement, so
    // each row's ok says whether its double-quoted words were taken; "Boris" in double quotes is
    // read as a column, fails, and is never turned into text.
    void doubleQuotedNamesOnly()
    {
        QFETCH(QString, sql);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        {
            QSqlDatabase db = openConnection(dir.filePath("t.db"), "dq", true);
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE a (\"Name\" TEXT)"));
            QCOMPARE(q.exec(sql), ok);
        }
        // Called after the block, once no QSqlDatabase or QSqlQuery still uses the "dq"
        // connection.
        QSqlDatabase::removeDatabase("dq");
    }

    // Six names go in one by one; LIKE '%БОР%' finds only "борис", since case is ignored for
    // Cyrillic but "Boris" is written in Latin letters; upper turns "вера" into "ВЕРА"; UNOCASE
    // ignores case and puts Latin before Cyrillic, so "alex", "Boris", "Анна", "борис" come first.
    void registeredFunctions()
    {
        QTemporaryDir dir;
        {
            QSqlDatabase db = openConnection(dir.filePath("t.db"), "t", true);
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE a (n TEXT)"));
            for (const char *s : {"борис", "Анна", "вера", "Ёж", "alex", "Boris"}) {
                q.prepare("INSERT INTO a VALUES (?)");
                q.addBindValue(QString::fromUtf8(s));
                QVERIFY(q.exec());
            }
            QVERIFY(q.exec(QString::fromUtf8("SELECT count(*) FROM a WHERE n LIKE '%БОР%'")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QVERIFY(q.exec(QString::fromUtf8("SELECT upper(n) FROM a WHERE n = 'вера'")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QString::fromUtf8("ВЕРА"));
            QVERIFY(q.exec("SELECT n FROM a ORDER BY n COLLATE UNOCASE"));
            QStringList order;
            while (q.next())
                order << q.value(0).toString();
            QCOMPARE(order.first(), QStringLiteral("alex"));
            QCOMPARE(order.at(1), QStringLiteral("Boris"));
            QCOMPARE(order.at(2), QString::fromUtf8("Анна"));
            QCOMPARE(order.at(3), QString::fromUtf8("борис"));
        }
        QSqlDatabase::removeDatabase("t");
    }

    // Text columns in dictionary order through the collation every connection has: each row
    // lists texts in the expected order; they go in reversed and come out sorted.
    void textSortsAsDictionary_data()
    {
        QTest::addColumn<QVariantList>("ordered");
        auto texts = [](std::initializer_list<const char *> list) {
            QVariantList out;
            for (const char *s : list)
                out << QString::fromUtf8(s);
            return out;
        };
        QTest::newRow("case ignored") << texts({"alex", "Boris", "carl", "DAVID"});
        QTest::newRow("word by word") << texts({"Stone", "Stone of Destiny", "Stone Silent", "Stonehenge"});
        QTest::newRow("accented Latin beside its base") << texts({"Cabot", "Čapek", "Cyril", "Zelazny"});
        QTest::newRow("accents inside words") << texts({"Ångström", "Bach", "Mueller", "Müller", "Mustermann"});
        QTest::newRow("decomposed accents") << texts({"Cabot", "C\xcc\x8c" "apek", "Cyril"});
        QTest::newRow("letters without a decomposition") << texts({"Lodz", "Łódź", "Lubin", "Oslo", "Øster", "Otto"});
        QTest::newRow("sharp s as ss") << texts({"Strasse", "Straße", "Strassen", "Strasz"});
        QTest::newRow("same letters: plain before accented, then capitals") << texts({"COTE", "Cote", "cote", "Côte", "côte"});
        QTest::newRow("Yo beside Ye") << texts({"ёж", "Елена", "Ёлка", "Жанна"});
        QTest::newRow("short I is a letter of its own") << texts({"Июнь", "Йемен", "Кира"});
        QTest::newRow("Cyrillic case ignored") << texts({"анна", "Борис", "вера", "Ярослав"});
        QTest::newRow("Latin before Cyrillic") << texts({"Zelazny", "Азимов"});
        QTest::newRow("numbers stay numbers") << QVariantList{qlonglong(2), qlonglong(10), qlonglong(100), QStringLiteral("10a")};
    }
    // Rows go in last to first so that insertion order cannot give the expected order; the column
    // has no declared type, so the numbers row keeps 2, 10 and 100 as integers beside the text
    // "10a".
    void textSortsAsDictionary()
    {
        QFETCH(QVariantList, ordered);
        QTemporaryDir dir;
        {
            QSqlDatabase db = openConnection(dir.filePath("o.db"), "o", true);
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE a (n)"));
            for (qsizetype i = ordered.size() - 1; i >= 0; --i) {
                q.prepare("INSERT INTO a VALUES (?)");
                q.addBindValue(ordered[i]);
                QVERIFY(q.exec());
            }
            // dictionaryOrder gives the ORDER BY term for the column, appended to the query text.
            QVERIFY(q.exec(QStringLiteral("SELECT n FROM a ORDER BY ") + dictionaryOrder(QStringLiteral("n"))));
            QVariantList got;
            while (q.next())
                got << q.value(0);
            QCOMPARE(got, ordered);
            // The same rule outside SQL.
            for (qsizetype i = 1; i < ordered.size(); ++i)
                if (ordered[i].typeId() == QMetaType::QString && ordered[i - 1].typeId() == QMetaType::QString)
                    QVERIFY2(dictionaryCompare(ordered[i - 1].toString(), ordered[i].toString()) < 0,
                             qPrintable(ordered[i].toString()));
            // The same order in one group's list.
            QStringList texts;
            // Every value as text, joined below by ", " into what dictionaryList should return.
            for (const QVariant &v : ordered)
                texts << v.toString();
            // Only rows that begin with a text are read back as one group's list; the numbers row
            // starts with an integer and is left out.
            if (ordered.first().typeId() == QMetaType::QString) {
                QVERIFY(q.exec(QStringLiteral("SELECT ") + dictionaryList(QStringLiteral("n")) + QStringLiteral(" FROM a")));
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toString(), texts.join(QStringLiteral(", ")));
            }
        }
        QSqlDatabase::removeDatabase("o");
    }

    // Each group's texts once, in dictionary order, whatever order the rows come in; a group
    // with nothing but NULL and empty texts has NULL, as MIN would.
    void dictionaryListPerGroup()
    {
        // Group 1 lists its repeated "Кино" once, drops NULL and puts "beatles" before the
        // Cyrillic names; group 2 keeps a text that itself holds ", " whole; group 3 has only NULL
        // and '' and gives NULL; group 4 keeps "Кино" and "кино" as two entries, capital first.
        QTemporaryDir dir;
        {
            QSqlDatabase db = openConnection(dir.filePath("l.db"), "l", true);
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE a (g INTEGER, n TEXT)"));
            QVERIFY(q.exec(QString::fromUtf8(
                "INSERT INTO a VALUES (1, 'Кино'), (1, 'Аквариум'), (1, 'Кино'), (1, NULL), (1, 'beatles'),"
                " (2, 'Crosby, Stills & Nash'), (3, NULL), (3, ''), (4, 'Кино'), (4, 'кино')")));
            QVERIFY(q.exec(QStringLiteral("SELECT g, ") + dictionaryList(QStringLiteral("n"))
                           + QStringLiteral(" FROM a GROUP BY g ORDER BY g")));
            QStringList got;
            while (q.next())
                got << (q.value(1).isNull() ? QStringLiteral("NULL") : q.value(1).toString());
            QCOMPARE(got, (QStringList{QString::fromUtf8("beatles, Аквариум, Кино"), QStringLiteral("Crosby, Stills & Nash"),
                                       QStringLiteral("NULL"), QString::fromUtf8("Кино, кино")}));
        }
        QSqlDatabase::removeDatabase("l");
    }

    // The first characters of a column, as the letter tabs list them: the same rows as
    // SELECT DISTINCT substr(...) in dictionary order, without NULL and empty texts, also for
    // characters JSON must escape, several-byte letters, numbers and damaged UTF-8.
    void firstCharactersAsSubstr_data()
    {
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::newRow("latin and cyrillic") << QList<QByteArray>{"Zelazny", "alex", "Anna", "\xd0\x81\xd0\xb6", "\xd0\x95\xd0\xbb",
                                                                  "\xc4\x8c" "apek", "Capra", "Boris"};
        QTest::newRow("signs JSON escapes") << QList<QByteArray>{"\"quoted\"", "\\back", "\ttab", "\x01x", "/slash", "%off", "_x"};
        QTest::newRow("nothing to list") << QList<QByteArray>{"", QByteArray()};
        QTest::newRow("four bytes and damage") << QList<QByteArray>{"\xf0\x9f\x8e\xb5tune", "\xff" "bad", "\x80lone",
                                                                     "\xc3\x80\x80\x80\x80long", "\xc3"};
        QTest::newRow("numbers") << QList<QByteArray>{"1984", "2001", "1Q84"};
    }

    // The raw sqlite3 handle lets byte strings that are not UTF-8, empty texts and NULL go in
    // exactly as given; the table and column names hold a space and a doubled quote, and they are
    // handed to firstCharacters already quoted.
    void firstCharactersAsSubstr()
    {
        QFETCH(QList<QByteArray>, texts);
        QTemporaryDir dir;
        {
            QSqlDatabase db = openConnection(dir.filePath("f.db"), "f", true);
            sqlite3 *h = sqliteHandle(db);
            QVERIFY(h);
            QCOMPARE(sqlite3_exec(h, "CREATE TABLE \"My \"\"table\" (\"Na me\")", nullptr, nullptr, nullptr), SQLITE_OK);
            for (const QByteArray &t : texts) {
                sqlite3_stmt *st = nullptr;
                QCOMPARE(sqlite3_prepare_v2(h, "INSERT INTO \"My \"\"table\" VALUES (?)", -1, &st, nullptr), SQLITE_OK);
                if (t.isNull())
                    sqlite3_bind_null(st, 1);
                else
                    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                QCOMPARE(sqlite3_step(st), SQLITE_DONE);
                sqlite3_finalize(st);
            }
            // Only where the text '1984' is present, an integer 1984 is added, so the numbers row
            // holds both forms of the same digits.
            QCOMPARE(sqlite3_exec(h, "INSERT INTO \"My \"\"table\" SELECT 1984 WHERE EXISTS (SELECT 1 FROM \"My \"\"table\" WHERE \"Na me\" = '1984')",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK); // a number beside the same digits as text
            // Reads the one column of each result row as raw bytes, so damaged UTF-8 is compared
            // byte for byte; a statement that does not prepare yields a single row with SQLite's
            // error message, which then shows in the failed comparison.
            auto rows = [&](const QString &sql) {
                QList<QByteArray> out;
                sqlite3_stmt *st = nullptr;
                if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
                    out << QByteArray("error: ") + sqlite3_errmsg(h);
                    return out;
                }
                while (sqlite3_step(st) == SQLITE_ROW)
                    out << QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
                sqlite3_finalize(st);
                return out;
            };
            const QList<QByteArray> got = rows(firstCharacters(QStringLiteral("\"My \"\"table\""), QStringLiteral("\"Na me\""),
                                                               QStringLiteral("FirstLetter")));
            // The reference: distinct first characters with empty texts removed by the WHERE, and
            // NULL removed too since NULL <> '' is not true, ordered by output column 1 under the
            // dictionary rule.
            const QList<QByteArray> expected =
                rows(QStringLiteral("SELECT DISTINCT substr(\"Na me\", 1, 1) AS FirstLetter FROM \"My \"\"table\" WHERE \"Na me\" <> '' ORDER BY ")
                     + dictionaryOrder(QStringLiteral("1")));
            QCOMPARE(got, expected);
        }
        QSqlDatabase::removeDatabase("f");
    }

    void dictionaryCompareOnDamagedText()
    {
        // Bytes that are not UTF-8 order after every letter, by their value, and never crash.
        QCOMPARE(dictionaryCompare("a\xff", 2, "a\xff", 2), 0);
        QVERIFY(dictionaryCompare("a\xfe", 2, "a\xff", 2) < 0);
        // A lone lead byte 0xC3, which would begin a two-byte letter, sorts after "z".
        QVERIFY(dictionaryCompare("az", 2, "a\xc3", 2) < 0);
        // An unfinished three-byte sequence still counts: "a" plus two stray bytes sorts after "a"
        // alone.
        QVERIFY(dictionaryCompare("a\xe2\x82", 3, "a", 1) > 0);
        QCOMPARE(dictionaryCompare("", 0, "", 0), 0);
    }

    void missingFileNotCreated()
    {
        QTemporaryDir dir;
        // With creation off, a missing file throws std::runtime_error from openConnection and no
        // empty file is left behind.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, openConnection(dir.filePath("none.db"), "m", false));
        QVERIFY(!QFile::exists(dir.filePath("none.db")));
    }

    // An error is told as the database tells it, without the driver's words run on after it;
    // the driver's words only when the database said nothing.
    void errorTextNotRunTogether()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("other.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file exists, so opening it without creation succeeds; its 16 leading text bytes and
        // 4096 'x' are rejected only at the first query.
        f.write(QByteArray("not a database!!") + QByteArray(4096, 'x'));
        f.close();
        QString said;
        {
            QSqlDatabase db = openConnection(f.fileName(), "garbage", false);
            QSqlQuery q(db);
            QVERIFY(!q.exec("select count(*) from sqlite_master"));
            said = sqlErrorText(q.lastError());
            db.close();
        }
        QSqlDatabase::removeDatabase("garbage");
        // Exactly the database's message, with nothing of the driver's text appended.
        QCOMPARE(said, QStringLiteral("file is not a database"));
        // A QSqlError whose database text is empty yields its driver text alone.
        QCOMPARE(sqlErrorText(QSqlError(QStringLiteral("Unable to fetch row"), QString())), QStringLiteral("Unable to fetch row"));
    }
};

QTEST_MAIN(TestDbConnection)
#include "test_db_connection.moc"
