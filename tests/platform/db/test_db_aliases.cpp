// The alias file: several processes changing it at once, and folders that are no full path.
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/db/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform::db;

namespace {

// What a writer process does with each of its entries.
enum class Op { Set, AddStandard };

// Entry i is named prefix plus i and points at root joined with that name, so the parent can
// recompute every folder a writer process was given; Op::Set goes through setAliasFolder,
// Op::AddStandard through AddStandardAlias.
void writeEntries(Op op, const QString &prefix, int count, const QString &root)
{
    for (int i = 0; i < count; ++i) {
        const QString alias = prefix + QString::number(i);
        const QString folder = QDir(root).filePath(alias);
        if (op == Op::Set)
            setAliasFolder(alias, folder);
        else
            AddStandardAlias(alias, folder);
    }
}

} // namespace

class TestAliases : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Each test starts with no alias file, so the writers test counts only the names written in
    // that run.
    void init() { QFile::remove(aliasFilePath()); }

    void writersInSeveralProcessesLoseNothing_data()
    {
        QTest::addColumn<int>("op");
        QTest::newRow("set") << int(Op::Set);
        QTest::newRow("add when missing") << int(Op::AddStandard);
    }
    // Three copies of this same program start with "--writer" while this process writes its own
    // entries, so four writers change the one alias file at once; 60 entries each must leave 4 ×
    // 60 = 240 names, each still pointing at its own folder, and a writer that overwrote another's
    // saved entries would show up as missing names.
    void writersInSeveralProcessesLoseNothing()
    {
        QFETCH(int, op);
        const int perWriter = 60;
        QList<QProcess *> writers;
        for (int w = 0; w < 3; ++w) {
            auto *p = new QProcess(this);
            // Writer output goes straight to this process's console.
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--writer"), QString::number(op), QStringLiteral("W%1_").arg(w),
                      QString::number(perWriter), m_dir.path()});
            writers << p;
        }
        writeEntries(Op(op), QStringLiteral("Own_"), perWriter, m_dir.path());
        for (QProcess *p : writers) {
            // Each writer has up to two minutes and must end with exit code 0, which main returns
            // only after all its entries are written.
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            delete p;
        }
        const QStringList names = aliasNames();
        QCOMPARE(names.size(), 4 * perWriter);
        for (int i = 0; i < perWriter; ++i)
            for (const QString &prefix : {QStringLiteral("Own_"), QStringLiteral("W0_"), QStringLiteral("W1_"),
                                          QStringLiteral("W2_")})
                QCOMPARE(aliasFolder(prefix + QString::number(i)),
                         QDir(m_dir.path()).filePath(prefix + QString::number(i)));
    }

    // A folder that is no full path would put a new catalogue under whatever the current folder
    // is: it is refused when written, and when the file holds one, opening refuses it by name.
    void relativeFoldersAreRefused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain name") << QStringLiteral("books");
        QTest::newRow("dot") << QStringLiteral("./books");
        QTest::newRow("up") << QStringLiteral("../books");
        QTest::newRow("tilde") << QStringLiteral("~/books");
        QTest::newRow("blank") << QStringLiteral("   ");
    }
    // Both ways of writing refuse the folder with AliasError and leave no entry; then a file
    // holding it is written directly, and the current folder is moved to an empty temporary one so
    // that anything made from the relative path would appear there.
    void relativeFoldersAreRefused()
    {
        QFETCH(QString, folder);
        const QString alias = QStringLiteral("RelDB");
        QVERIFY_THROWS_EXCEPTION(AliasError, setAliasFolder(alias, folder));
        QVERIFY_THROWS_EXCEPTION(AliasError, AddStandardAlias(alias, folder));
        QVERIFY(!aliasExists(alias));

        // Written by hand into the file.
        QFile f(aliasFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One [Aliases] section mapping RelDB to the folder text exactly as given, blanks
        // included.
        f.write(QStringLiteral("[Aliases]\nRelDB=%1\n").arg(folder).toUtf8());
        f.close();
        const QString cwd = QDir::currentPath();
        QTemporaryDir work;
        QDir::setCurrent(work.path());
        try {
            aliasDatabaseFile(alias);
            QFAIL("a relative folder was taken");
        } catch (const AliasError &e) {
            // The error names the alias and quotes the folder without its surrounding blanks.
            QCOMPARE(e.alias(), alias);
            QVERIFY(QString::fromUtf8(e.what()).contains(folder.trimmed()));
        }
        TSession session;
        // Opening by the alias fails as EDatabaseError even with creation allowed.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, session.OpenAlias(alias, true));
        QDir::setCurrent(cwd);
        // Nothing was made under the current folder.
        QVERIFY(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    void fullFoldersAreKept()
    {
        // A full path with an "a/.." step and a Cyrillic folder name: it is stored cleaned, found
        // again by a lower-case spelling of the alias, and its database file is catalog.db inside
        // the cleaned folder.
        const QString folder = QDir(m_dir.path()).filePath(QStringLiteral("a/../Книги"));
        setAliasFolder(QStringLiteral("FullDB"), folder);
        QCOMPARE(aliasFolder(QStringLiteral("fulldb")), QDir::cleanPath(folder));
        QCOMPARE(aliasDatabaseFile(QStringLiteral("FullDB")),
                 QDir(QDir::cleanPath(folder)).filePath(QStringLiteral("catalog.db")));
    }
};

// A writer run is recognised by exactly five arguments after the program name and handled before
// QCoreApplication or the test object exist; it writes its entries and returns 0, which the
// parent's exit-code check expects.
int main(int argc, char **argv)
{
    // "--writer OP PREFIX COUNT ROOT": one of the other processes of the writers test.
    if (argc == 6 && qstrcmp(argv[1], "--writer") == 0) {
        writeEntries(Op(atoi(argv[2])), QString::fromLocal8Bit(argv[3]), atoi(argv[4]),
                     QString::fromLocal8Bit(argv[5]));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestAliases test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_db_aliases.moc"
