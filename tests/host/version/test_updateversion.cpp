// The upgrade script "UpdateDB.ini": when it runs, on which catalogues, and what is recorded.
#include <host/schema/DatabaseCheck.h>
#include <host/schema/UpdateVersion.h>

#include <platform/core/Paths.h>
#include <platform/core/Settings.h>
#include <platform/db/Aliases.h>
#include <platform/db/Connection.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace host;
using catalogs::catalogueAlias;
namespace db = platform::db;

namespace {

// A program folder with an optional script and four catalogue databases, each with a table T(v).
class Installation {
public:
    // Points the program folder into a fresh temporary directory and gives each of the four
    // catalogue aliases its own folder holding an empty table T. It also deletes every recorded
    // catalogue version and LastStartVersion from the settings, which outlive the temporary
    // directory, so a previous case cannot decide what runs.
    Installation()
    {
        platform::setProgramDir(m_dir.filePath(QStringLiteral("prog")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("prog")));
        for (int n = 1; n <= 4; ++n) {
            const QString alias = catalogueAlias(n);
            db::setAliasFolder(alias, m_dir.filePath(alias));
            QDir().mkpath(m_dir.filePath(alias));
            sql(alias, QStringLiteral("CREATE TABLE T (v INTEGER)"));
        }
        platform::Settings s;
        for (int n = 1; n <= 4; ++n)
            s.DeleteValue(catalogueVersionName(catalogueAlias(n)));
        s.DeleteValue(QStringLiteral("LastStartVersion"));
    }
    ~Installation() { platform::setProgramDir(QString()); }

    // Truncates the file, so a second call replaces the whole script, as
    // failureRollsBackOnlyItsCatalogue needs.
    void script(const QString &text)
    {
        QFile f(m_dir.filePath(QStringLiteral("prog/UpdateDB.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    // Reads v in insert order: after INSERT 1, UPDATE v*10 and INSERT 2 it gives {10, 2}.
    QList<int> values(int n) const
    {
        QList<int> out;
        for (const QVariant &v : sql(catalogueAlias(n), QStringLiteral("SELECT v FROM T ORDER BY rowid")))
            out << v.toInt();
        return out;
    }

    // The inner block destroys the query and the database handle before removeDatabase, which
    // needs the "probe" connection to be unused. An SQL error aborts the whole run through qFatal.
    static QVariantList sql(const QString &alias, const QString &statement)
    {
        QVariantList out;
        {
            QSqlDatabase d = db::openConnection(db::aliasDatabaseFile(alias), QStringLiteral("probe"), true);
            QSqlQuery q(d);
            if (!q.exec(statement))
                qFatal("%s", qPrintable(q.lastError().text()));
            while (q.next())
                out << q.value(0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        return out;
    }

private:
    QTemporaryDir m_dir;
};

// One flag per catalogue, saying its plug-in was found. Sections of catalogues flagged false are
// skipped.
const std::array<bool, 4> kAllFound{true, true, true, true};

} // namespace

class TestUpdateVersion : public QObject {
    Q_OBJECT

    QList<int> m_frames;
    QStringList m_status;

private slots:
    // Collects the splash frames and status texts that CheckVersion reports. cleanupTestCase
    // removes the sink so its lambdas, which capture this, are not called later.
    void init()
    {
        m_frames.clear();
        m_status.clear();
        SetSplashSink({[this](int f) { m_frames << f; }, {}, [this](const QString &t) { m_status << t; }, {}});
    }
    void cleanupTestCase() { SetSplashSink({}); }

    // Parts compare as numbers, a missing part counts as 0, letters after the digits decide ties,
    // and outer blanks are ignored. compare also checks that swapping the arguments negates the
    // result.
    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        QTest::newRow("equal") << "1.4.5" << "1.4.5" << 0;
        QTest::newRow("numbers, not text") << "1.4.10" << "1.4.5" << 1;
        QTest::newRow("older") << "1.4.2" << "1.4.5" << -1;
        QTest::newRow("missing part is zero") << "1.4" << "1.4.0" << 0;
        QTest::newRow("longer is newer") << "1.4.5.1" << "1.4.5" << 1;
        QTest::newRow("major wins") << "2" << "1.99.99" << 1;
        QTest::newRow("suffix after digits") << "1.4.5b" << "1.4.5a" << 1;
        QTest::newRow("blanks") << " 1.4.5 " << "1.4.5" << 0;
    }
    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        QCOMPARE(compareVersions(a, b), result);
        QCOMPARE(compareVersions(b, a), -result);
    }

    // Without UpdateDB.ini, only the start and end frames 0 and 20 appear, and the last version is
    // kept.
    void noScriptRunsNothing()
    {
        Installation inst;
        platform::Settings settings;
        QString last = QStringLiteral("1.4.5");
        QVERIFY(CheckVersion(kAllFound, last, settings));
        QCOMPARE(last, QStringLiteral("1.4.5"));
        QCOMPARE(m_frames, (QList<int>{0, 20}));
        QCOMPARE(m_status, QStringList{QStringLiteral("Check version")});
    }

    // The sections map to catalogues in the order BooksDB, VideoDB, CDDB, DataDB. The frames show
    // 5·n after each catalogue n that ran: Books gives 5 and CD gives 15, while Video is not found
    // and Data has no section.
    void runsFoundSectionsOnce()
    {
        Installation inst;
        inst.script(QStringLiteral("[Main]\nVersion=1.4.5\n"
                                   "[BooksDB]\n"
                                   "s=INSERT INTO T VALUES (1)\n"
                                   "s=UPDATE T SET v = v * 10\n"
                                   "other=INSERT INTO T VALUES (2)\n"
                                   "[VideoDB]\ns=INSERT INTO T VALUES (3)\n"
                                   "[CDDB]\ns=INSERT INTO T VALUES (4)\n"));
        if (QTest::currentTestFailed())
            return;
        platform::Settings settings;
        QString last = QStringLiteral("1.4.2");
        QVERIFY(CheckVersion({true, false, true, true}, last, settings));
        QCOMPARE(inst.values(1), (QList<int>{10, 2})); // duplicate keys each run, in file order
        QCOMPARE(inst.values(2), QList<int>{});         // plug-in not found
        QCOMPARE(inst.values(3), QList<int>{4});
        QCOMPARE(inst.values(4), QList<int>{});         // no section
        QCOMPARE(m_frames, (QList<int>{0, 5, 15, 20}));
        QCOMPARE(last, QStringLiteral("1.4.5"));
        // The script's version becomes both the caller's last version and LastStartVersion, so the
        // second call finds nothing newer.
        QCOMPARE(settings.ReadString(QStringLiteral("LastStartVersion"), QString()), QStringLiteral("1.4.5"));

        // The next start runs nothing.
        QVERIFY(CheckVersion({true, false, true, true}, last, settings));
        QCOMPARE(inst.values(1), (QList<int>{10, 2}));
        QCOMPARE(inst.values(3), QList<int>{4});
    }

    // CDDB fails at its second statement, so its first insert (7) is undone, DataDB is never
    // reached, and the frames stop at 5. BooksDB's changes and its recorded version stay. So after
    // the script is fixed, only CD and Data run, although the last version is still 1.4.2.
    void failureRollsBackOnlyItsCatalogue()
    {
        Installation inst;
        inst.script(QStringLiteral("[Main]\nVersion=1.4.5\n"
                                   "[BooksDB]\na=INSERT INTO T VALUES (1)\n"
                                   "[CDDB]\na=INSERT INTO T VALUES (7)\nb=INSERT INTO Missing VALUES (1)\n"
                                   "[DataDB]\na=INSERT INTO T VALUES (9)\n"));
        if (QTest::currentTestFailed())
            return;
        platform::Settings settings;
        QString last = QStringLiteral("1.4.2");
        QVERIFY(!CheckVersion(kAllFound, last, settings));
        QCOMPARE(inst.values(1), QList<int>{1});
        QCOMPARE(inst.values(3), QList<int>{}); // rolled back, not half done
        QCOMPARE(inst.values(4), QList<int>{}); // skipped after the failure
        QCOMPARE(last, QStringLiteral("1.4.2"));
        QCOMPARE(m_frames, (QList<int>{0, 5, 20}));

        // Fixed script, next start: the books statements do not run a second time.
        inst.script(QStringLiteral("[Main]\nVersion=1.4.5\n"
                                   "[BooksDB]\na=INSERT INTO T VALUES (1)\n"
                                   "[CDDB]\na=INSERT INTO T VALUES (7)\n"
                                   "[DataDB]\na=INSERT INTO T VALUES (9)\n"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(CheckVersion(kAllFound, last, settings));
        QCOMPARE(inst.values(1), QList<int>{1});
        QCOMPARE(inst.values(3), QList<int>{7});
        QCOMPARE(inst.values(4), QList<int>{9});
        QCOMPARE(last, QStringLiteral("1.4.5"));
    }

    // As text "1.4.10" would sort before "1.4.5". As numbers it is newer, so the section runs.
    void versionsCompareAsNumbers()
    {
        Installation inst;
        inst.script(QStringLiteral("[Main]\nVersion=1.4.10\n[VideoDB]\na=INSERT INTO T VALUES (5)\n"));
        if (QTest::currentTestFailed())
            return;
        platform::Settings settings;
        QString last = QStringLiteral("1.4.5");
        QVERIFY(CheckVersion(kAllFound, last, settings));
        QCOMPARE(inst.values(2), QList<int>{5});
    }

    // A script newer than the last start runs once: DataDB's recorded 2.0 stops the second call,
    // while the caller's last version stays 1.4.5.
    void newerThanProgramRunsOnce()
    {
        Installation inst;
        inst.script(QStringLiteral("[Main]\nVersion=2.0\n[DataDB]\na=INSERT INTO T VALUES (8)\n"));
        if (QTest::currentTestFailed())
            return;
        platform::Settings settings;
        QString last = QStringLiteral("1.4.5");
        QVERIFY(CheckVersion(kAllFound, last, settings));
        QVERIFY(CheckVersion(kAllFound, last, settings));
        QCOMPARE(inst.values(4), QList<int>{8});
        QCOMPARE(last, QStringLiteral("1.4.5"));
        QCOMPARE(settings.ReadString(catalogueVersionName(QStringLiteral("DataDB")), QString()),
                 QStringLiteral("2.0"));
    }

    // BooksDB points at a folder that does not exist, so the run fails before frame 5.
    void catalogueWithoutDatabaseFails()
    {
        Installation inst;
        inst.script(QStringLiteral("[Main]\nVersion=1.5\n[BooksDB]\na=INSERT INTO T VALUES (1)\n"));
        if (QTest::currentTestFailed())
            return;
        db::setAliasFolder(QStringLiteral("BooksDB"), QDir::temp().filePath(QStringLiteral("no-such-folder-xyz")));
        platform::Settings settings;
        QString last = QStringLiteral("1.4.5");
        QVERIFY(!CheckVersion(kAllFound, last, settings));
        QCOMPARE(m_frames, (QList<int>{0, 20}));
    }
};

QTEST_GUILESS_MAIN(TestUpdateVersion)
#include "test_updateversion.moc"
