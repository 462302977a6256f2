// Two modules that each link their own copy of the dataset layer, as the catalogue plug-ins do,
// keep their sessions on their own databases in one process.
#include <QLibrary>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using OpenFn = int (*)(const char *, const char *, char *, int);
using ReadFn = int (*)(char *, int);
using CloseFn = void (*)();
using NameFn = void (*)(char *, int);

// Wraps one session module. The library is looked up under SESSION_MODULE_DIR, and load resolves
// its four C entry points. The helpers hand each call a zeroed buffer and turn the text the module
// writes back into a QString.
struct Module {
    QLibrary lib;
    OpenFn open = nullptr;
    ReadFn read = nullptr;
    CloseFn close = nullptr;
    NameFn connection = nullptr;

    explicit Module(const char *file) : lib(QStringLiteral(SESSION_MODULE_DIR "/") + QLatin1String(file)) {}
    bool load()
    {
        if (!lib.load())
            return false;
        open = reinterpret_cast<OpenFn>(lib.resolve("moduleOpen"));
        read = reinterpret_cast<ReadFn>(lib.resolve("moduleRead"));
        close = reinterpret_cast<CloseFn>(lib.resolve("moduleClose"));
        connection = reinterpret_cast<NameFn>(lib.resolve("moduleConnection"));
        // Fails if the library will not load or any of the four symbols is missing, so callers may
        // use every pointer once this returns true.
        return open && read && close && connection;
    }
    QString openOn(const QString &file, const QString &mark)
    {
        char error[512] = {};
        // The module returns 0 on success, which is mapped here to an empty string; any other
        // result gives back whatever error text it wrote into the buffer.
        return open(file.toUtf8().constData(), mark.toUtf8().constData(), error, sizeof error) == 0
                   ? QString()
                   : QString::fromUtf8(error);
    }
    QString marks()
    {
        char out[512] = {};
        // The return value of read is not checked; the zeroed buffer yields an empty string if the
        // module writes nothing.
        read(out, sizeof out);
        return QString::fromUtf8(out);
    }
    QString connectionName()
    {
        char out[256] = {};
        connection(out, sizeof out);
        return QString::fromUtf8(out);
    }
};

} // namespace

class TestDbModules : public QObject {
    Q_OBJECT
private slots:
    void eachModuleKeepsItsOwnDatabase()
    {
        QTemporaryDir dir;
        Module first("session_module_a.so");
        Module second("session_module_b.so");
        QVERIFY2(first.load(), qPrintable(first.lib.errorString()));
        QVERIFY2(second.load(), qPrintable(second.lib.errorString()));

        QCOMPARE(first.openOn(dir.filePath(QStringLiteral("books.db")), QStringLiteral("books")), QString());
        // Each module reports the marks read from its database as two parts joined by '|', and
        // both are the mark given to openOn.
        QCOMPARE(first.marks(), QStringLiteral("books|books"));

        QCOMPARE(second.openOn(dir.filePath(QStringLiteral("video.db")), QStringLiteral("video")), QString());
        QCOMPARE(second.marks(), QStringLiteral("video|video"));
        // The first module still reads its own database after the second opened one.
        QCOMPARE(first.marks(), QStringLiteral("books|books"));
        // Distinct names show that the two copies do not share one QSqlDatabase connection.
        QVERIFY(first.connectionName() != second.connectionName());

        second.close();
        // Closing the second module must leave the first module's session working.
        QCOMPARE(first.marks(), QStringLiteral("books|books"));

        // Opened again, after the first closed and reopened, still apart.
        QCOMPARE(second.openOn(dir.filePath(QStringLiteral("video.db")), QStringLiteral("video")), QString());
        first.close();
        QCOMPARE(first.openOn(dir.filePath(QStringLiteral("books.db")), QStringLiteral("books")), QString());
        QVERIFY(first.connectionName() != second.connectionName());
        // After the reopen, only the part before the first '|' is compared.
        QCOMPARE(first.marks().section(QLatin1Char('|'), 0, 0), QStringLiteral("books"));
        QCOMPARE(second.marks().section(QLatin1Char('|'), 0, 0), QStringLiteral("video"));
        first.close();
        second.close();
        QVERIFY(first.lib.unload());
        QVERIFY(second.lib.unload());
        // Once both modules are closed and unloaded, no connection is left in the process-wide
        // QSqlDatabase registry.
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
    }

    // A module unloaded with its session still open takes its connection along; one loaded
    // afterwards starts its counting afresh and still gets a name of its own.
    void unloadRemovesTheModulesConnections()
    {
        QTemporaryDir dir;
        auto stay = std::make_unique<Module>("session_module_a.so");
        QVERIFY(stay->load());
        QCOMPARE(stay->openOn(dir.filePath(QStringLiteral("stay.db")), QStringLiteral("stay")), QString());
        QString leftOpen;
        {
            Module gone("session_module_b.so");
            QVERIFY(gone.load());
            QCOMPARE(gone.openOn(dir.filePath(QStringLiteral("gone.db")), QStringLiteral("gone")), QString());
            leftOpen = gone.connectionName();
            QVERIFY(QSqlDatabase::connectionNames().contains(leftOpen));
            // The library is unloaded without close being called, so the check after this block
            // shows that the unload itself removed the connection.
            QVERIFY(gone.lib.unload());
        }
        QVERIFY(!QSqlDatabase::connectionNames().contains(leftOpen));
        // Only the first module's connection remains, and its database still reads back.
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList{stay->connectionName()});
        QCOMPARE(stay->marks(), QStringLiteral("stay|stay"));

        Module again("session_module_b.so");
        QVERIFY(again.load());
        QCOMPARE(again.openOn(dir.filePath(QStringLiteral("again.db")), QStringLiteral("again")), QString());
        // A fresh copy of the second module must not reuse the connection name still held by the
        // first.
        QVERIFY(again.connectionName() != stay->connectionName());
        QCOMPARE(stay->marks(), QStringLiteral("stay|stay"));
        QCOMPARE(again.marks(), QStringLiteral("again|again"));
        again.close();
        stay->close();
        QVERIFY(again.lib.unload());
        QVERIFY(stay->lib.unload());
    }
};

QTEST_MAIN(TestDbModules)
#include "test_db_modules.moc"
