// Aliases, sessions, transactions and the declared-type mapping.
#include "tests/platform/db/DbFixture.h"

#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>

using namespace platform::db;
using namespace dbtest;

// QTest calls each private slot as a test function, in declaration order, and calls init before
// every one of them.
class TestDbSession : public QObject {
    Q_OBJECT
private slots:
    // Removing the per-user alias file gives every test a clean start with no aliases, so the
    // initial aliasExists check is meaningful and aliases added here do not leak into the next
    // test.
    void init() { QFile::remove(aliasFilePath()); }

    void aliases()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("VideoDB"));
        QVERIFY(!aliasExists(QStringLiteral("VideoDB")));
        // AddStandardAlias returns true for a new name and creates the folder, which the next line
        // checks.
        QVERIFY(AddStandardAlias(QStringLiteral("VideoDB"), folder));
        QVERIFY(QDir(folder).exists());
        // Alias lookups ignore case. The alias added as "VideoDB" is found as "videodb" and
        // "VIDEODB", and its database file is catalog.db inside the alias folder.
        QVERIFY(aliasExists(QStringLiteral("videodb")));
        QCOMPARE(aliasFolder(QStringLiteral("VIDEODB")), folder);
        QCOMPARE(aliasDatabaseFile(QStringLiteral("VideoDB")), folder + QStringLiteral("/catalog.db"));
        // An existing alias is kept as it is.
        QVERIFY(!AddStandardAlias(QStringLiteral("videoDB"), dir.filePath(QStringLiteral("Other"))));
        // The refused add returned false and left the first folder in place.
        QCOMPARE(aliasFolder(QStringLiteral("VideoDB")), folder);
        // The list keeps the spelling the alias was first added with, not the "videoDB" of the
        // refused call.
        QCOMPARE(aliasNames(), QStringList{"VideoDB"});
        // Changing the folder is persisted in the per-user file.
        setAliasFolder(QStringLiteral("videodb"), dir.filePath(QStringLiteral("Moved")));
        QCOMPARE(aliasFolder(QStringLiteral("VideoDB")), dir.filePath(QStringLiteral("Moved")));
        // The alias file lives under platform::configDir() and stores each alias under its kept
        // spelling followed by '='.
        QVERIFY(aliasFilePath().startsWith(platform::configDir()));
        QFile f(aliasFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("VideoDB="));
        // setAliasFolder on a name that does not exist yet adds it as a new alias.
        setAliasFolder(QStringLiteral("BooksDB"), dir.filePath(QStringLiteral("Books")));
        // Names come back in the order they were added, not sorted: BooksDB would sort first but
        // follows VideoDB.
        QCOMPARE(aliasNames(), (QStringList{"VideoDB", "BooksDB"}));
        deleteAlias(QStringLiteral("VIDEODB"));
        QVERIFY(!aliasExists(QStringLiteral("VideoDB")));
        // Once the alias is deleted, aliasDatabaseFile gives an empty string rather than a path.
        QCOMPARE(aliasDatabaseFile(QStringLiteral("VideoDB")), QString());
        // A name containing '=' throws std::runtime_error, because '=' ends the name in the file,
        // as the "VideoDB=" check shows.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, setAliasFolder(QStringLiteral("a=b"), folder));
    }

    void sessionOnAlias()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("CDDB"));
        // At this point only the alias and its folder exist; there is no database file yet.
        AddStandardAlias(QStringLiteral("CDDB"), folder);
        TSession s;
        // Normal use does not create a missing database.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, s.OpenAlias(QStringLiteral("CDDB")));
        // The failed open must not leave an empty database file behind.
        QVERIFY(!QFile::exists(aliasDatabaseFile(QStringLiteral("CDDB"))));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, s.OpenAlias(QStringLiteral("NoSuchAlias")));
        // Passing true lets the open create the missing file. The lookup ignores case, but
        // AliasName keeps "cddb" exactly as it was passed.
        s.OpenAlias(QStringLiteral("cddb"), true);
        QVERIFY(s.Active());
        QCOMPARE(s.AliasName(), QStringLiteral("cddb"));
        s.ExecSQL(QStringLiteral("CREATE TABLE Genres (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(15))"));
        s.ExecSQL(QStringLiteral("INSERT INTO Genres (Name) VALUES (?)"), {QStringLiteral("Rock")});
        // resolveTableName drops the ".DB" suffix and matches case-insensitively, returning the
        // spelling stored in the database, "Genres".
        QCOMPARE(s.resolveTableName(QStringLiteral("GENRES.DB")), QStringLiteral("Genres"));
        QCOMPARE(s.TableNames(), QStringList{"Genres"});
        TTable t(&s);
        t.setObjectName(QStringLiteral("tblGenres"));
        t.TableName = QStringLiteral("genres");
        t.Open();
        // FindDataSet looks up the session's datasets by objectName and ignores case.
        QCOMPARE(s.FindDataSet(QStringLiteral("TBLGENRES")), &t);
        TDataSource ds;
        ds.SetDataSet(&t);
        // The link reaches the table only through the data source, so its Active state shows
        // whether Close is passed on to links.
        CountingLink link;
        link.SetDataSource(&ds);
        // Closing the session closes its datasets and tells their links.
        s.Close();
        QVERIFY(!t.Active());
        QVERIFY(!link.Active());
        // A table whose session is closed cannot reopen through it and throws instead.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, t.Open());
        // A dataset outliving its session is harmless.
        auto s2 = std::make_unique<TSession>();
        // No create flag is needed now, because the earlier OpenAlias with create already made the
        // file.
        s2->OpenAlias(QStringLiteral("CDDB"));
        TTable t2(s2.get());
        t2.TableName = QStringLiteral("Genres");
        t2.Open();
        // Destroying the session while t2 is open closes t2 and clears its Session pointer, so
        // t2's own destructor at the end of scope runs without a session.
        s2.reset();
        QVERIFY(!t2.Active());
        QVERIFY(!t2.Session());
    }

    void transactions()
    {
        // The fixture runs the CREATE statement. Below, fx.session, fx.file, fx.exec and fx.value
        // reach its session, its file path, and run SQL on that session.
        Fixture fx({QStringLiteral("CREATE TABLE A (ID INTEGER PRIMARY KEY AUTOINCREMENT, N VARCHAR(10))")});
        TSession other;
        // A second session on the same file, opened with create set to false, sees only committed
        // rows, so its counts show what a transaction has made visible.
        other.OpenFile(fx.file, false);
        TTable t(fx.session.get());
        t.TableName = QStringLiteral("A");
        t.Open();
        // A rollback leaves nothing behind.
        fx.session->StartTransaction();
        QVERIFY(fx.session->InTransaction());
        // A second StartTransaction while one is open throws; plain transactions do not nest.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, fx.session->StartTransaction());
        // The row posted through the dataset and the direct INSERT both belong to the open
        // transaction, so the other session still counts 0.
        t.Append();
        t.FieldByName(QStringLiteral("N"))->AsString = QStringLiteral("one");
        t.Post();
        fx.exec(QStringLiteral("INSERT INTO A (N) VALUES ('two')"));
        QCOMPARE(other.SelectValue(QStringLiteral("SELECT COUNT(*) FROM A")).toInt(), 0);
        fx.session->Rollback();
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM A")).toInt(), 0);
        // Refresh reloads the table so it reflects the rollback, after which it is empty.
        t.Refresh();
        QVERIFY(t.IsEmpty());
        // Commit makes everything visible.
        fx.session->StartTransaction();
        fx.exec(QStringLiteral("INSERT INTO A (N) VALUES ('three')"));
        fx.session->Commit();
        QCOMPARE(other.SelectValue(QStringLiteral("SELECT COUNT(*) FROM A")).toInt(), 1);
        // A guard rolls back unless committed; nested guards are savepoints.
        try {
            // The guard starts a transaction on construction. If it is destroyed without Commit,
            // it rolls back.
            TTransaction outer(*fx.session);
            fx.exec(QStringLiteral("INSERT INTO A (N) VALUES ('four')"));
            {
                // An inner guard opened while the outer one is active acts as a savepoint. This
                // one's Rollback undoes only 'five', and the next one's Commit keeps 'six', so the
                // count inside is 3: 'three', 'four' and 'six'.
                TTransaction inner(*fx.session);
                fx.exec(QStringLiteral("INSERT INTO A (N) VALUES ('five')"));
                inner.Rollback();
            }
            {
                TTransaction inner(*fx.session);
                fx.exec(QStringLiteral("INSERT INTO A (N) VALUES ('six')"));
                inner.Commit();
            }
            QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM A")).toInt(), 3);
            // Only the outer Commit makes 'four' and 'six' visible to the other session.
            outer.Commit();
        } catch (...) {
            QFAIL("transaction failed");
        }
        QCOMPARE(other.SelectValue(QStringLiteral("SELECT group_concat(N) FROM A")).toString(), QStringLiteral("three,four,six"));
        try {
            // The insert into the missing table throws before Commit. The guard is then destroyed
            // uncommitted during unwinding and rolls back 'lost', leaving no transaction open.
            TTransaction tr(*fx.session);
            fx.exec(QStringLiteral("INSERT INTO A (N) VALUES ('lost')"));
            fx.exec(QStringLiteral("INSERT INTO Nowhere VALUES (1)"));
            tr.Commit();
            QFAIL("inserted into a missing table");
        } catch (const EDatabaseError &) {
        }
        QVERIFY(!fx.session->InTransaction());
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM A WHERE N='lost'")).toInt(), 0);
    }

    // Every row of a statement with bound values, each column as it is stored; errors throw.
    void selectRows()
    {
        // The rows cover Cyrillic text, an embedded quote, LIKE wildcard characters stored as
        // plain text, NULL float and blob values, and a two-byte blob.
        Fixture fx({QStringLiteral("CREATE TABLE P (ID INTEGER PRIMARY KEY, Name VARCHAR(40), Rate FLOAT, Pic BLOB)"),
                    QStringLiteral("INSERT INTO P VALUES (1, 'Ёж', 1.5, x'00ff'), (2, 'it''s', NULL, NULL), (3, '%_', 2, NULL)")});
        // The bound 3 excludes ID 3, and DESC orders the rest as 2 then 1, so rows[0] is ID 2.
        const QList<QVariantList> rows =
            fx.session->SelectRows(QStringLiteral("SELECT ID, Name, Rate, Pic FROM P WHERE ID <> ? ORDER BY ID DESC"), {3});
        QCOMPARE(rows.size(), 2);
        // NULL columns come back as invalid QVariants, and the integer key comes back as qint64.
        QCOMPARE(rows[0], (QVariantList{qint64(2), QStringLiteral("it's"), QVariant(), QVariant()}));
        QCOMPARE(rows[1].value(0).typeId(), QMetaType::LongLong);
        QCOMPARE(rows[1].value(1).toString(), QString::fromUtf8("Ёж"));
        QCOMPARE(rows[1].value(2).toDouble(), 1.5);
        // The blob keeps its leading zero byte; the explicit length 2 keeps that zero in the
        // expected QByteArray.
        QCOMPARE(rows[1].value(3).toByteArray(), QByteArray("\x00\xff", 2));
        // A named placeholder :n is bound from the value list as well. No match gives an empty
        // list, not an error.
        QVERIFY(fx.session->SelectRows(QStringLiteral("SELECT ID FROM P WHERE Name = :n"), {QStringLiteral("none")}).isEmpty());
        // Column names as the result names them, also when there are no rows.
        QStringList names{QStringLiteral("stale")};
        // WHERE 0 returns no rows, yet the column names are still filled in, including a quoted
        // Cyrillic alias and an alias on an expression.
        QVERIFY(fx.session->SelectRows(QStringLiteral("SELECT ID, Name As \"Имя\", Rate * 2 As Twice FROM P WHERE 0"), {}, &names)
                    .isEmpty());
        QCOMPARE(names, (QStringList{QStringLiteral("ID"), QStringLiteral("Имя"), QStringLiteral("Twice")}));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, fx.session->SelectRows(QStringLiteral("SELECT Nope FROM P")));
        TSession closed;
        // A session that was never opened throws instead of returning an empty list.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, closed.SelectRows(QStringLiteral("SELECT 1")));
        // The same on the Qt connection of the session, and on one that is not open.
        QCOMPARE(SelectRows(fx.session->database(), QStringLiteral("SELECT ID, Name, Rate, Pic FROM P WHERE ID <> ? ORDER BY ID DESC"),
                            {3}),
                 rows);
        // The free SelectRows on the session's QSqlDatabase gives the same rows and the same error
        // for a bad column.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, SelectRows(fx.session->database(), QStringLiteral("SELECT Nope FROM P")));
        // A default-constructed QSqlDatabase is not open, so it throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, SelectRows(QSqlDatabase(), QStringLiteral("SELECT 1")));
    }

    // Each row pairs a declared column type with the expected field type and size. Size is 0
    // unless the declaration carries a length in parentheses: VARCHAR(80) gives 80 and BYTES(16)
    // gives 16.
    void declaredTypes_data()
    {
        QTest::addColumn<QString>("decl");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::newRow("varchar") << "VARCHAR(80)" << int(ftString) << 80;
        // Declared types are matched regardless of case.
        QTest::newRow("char lower") << "char(1)" << int(ftString) << 1;
        QTest::newRow("text") << "TEXT" << int(ftMemo) << 0;
        QTest::newRow("integer") << "INTEGER" << int(ftInteger) << 0;
        QTest::newRow("smallint") << "SMALLINT" << int(ftSmallint) << 0;
        QTest::newRow("autoinc word") << "AUTOINC" << int(ftInteger) << 0;
        QTest::newRow("boolean") << "BOOLEAN" << int(ftBoolean) << 0;
        QTest::newRow("date") << "DATE" << int(ftDate) << 0;
        QTest::newRow("time") << "TIME" << int(ftTime) << 0;
        QTest::newRow("datetime") << "DATETIME" << int(ftDateTime) << 0;
        QTest::newRow("timestamp") << "TIMESTAMP" << int(ftDateTime) << 0;
        QTest::newRow("float") << "FLOAT" << int(ftFloat) << 0;
        QTest::newRow("money") << "MONEY" << int(ftCurrency) << 0;
        QTest::newRow("blob") << "BLOB" << int(ftBlob) << 0;
        QTest::newRow("memo") << "MEMO" << int(ftMemo) << 0;
        QTest::newRow("fmtmemo") << "FMTMEMO" << int(ftFmtMemo) << 0;
        QTest::newRow("graphic") << "GRAPHIC" << int(ftGraphic) << 0;
        QTest::newRow("bytes") << "BYTES(16)" << int(ftBytes) << 16;
        // "UNSIGNED BIG INT" is taken as an integer because it contains INT, as in SQLite's
        // affinity rules. An empty declaration falls to ftBlob, like SQLite's no-type affinity.
        QTest::newRow("affinity int") << "UNSIGNED BIG INT" << int(ftInteger) << 0;
        QTest::newRow("none") << "" << int(ftBlob) << 0;
    }
    void declaredTypes()
    {
        QFETCH(QString, decl);
        QFETCH(int, type);
        QFETCH(int, size);
        // Starting got at -1 means that a size of 0 only matches if fieldTypeFromDeclared actually
        // writes it.
        int got = -1;
        QCOMPARE(int(fieldTypeFromDeclared(decl, &got)), type);
        QCOMPARE(got, size);
        // The declared type written for a field type reads back as that type.
        if (type != ftAutoInc && !decl.isEmpty() && decl != QLatin1String("UNSIGNED BIG INT") && decl != QLatin1String("AUTOINC")) {
            int back = -1;
            QCOMPARE(int(fieldTypeFromDeclared(declaredTypeOf(TFieldType(type), size), &back)), type);
        }
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestDbSession)
#include "test_db_session.moc"
