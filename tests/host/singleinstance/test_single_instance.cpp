#include "platform/system/SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>
#include <vector>

// Real processes of the start-up guard: the program's own single-instance step in a small helper.
class TestSingleInstance : public QObject {
    Q_OBJECT

    std::unique_ptr<QProcess> start(const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProgram(QStringLiteral(INSTANCE_HELPER));
        p->setArguments(args);
        p->start();
        return p;
    }

    static bool waitForLine(QProcess &p, const QByteArray &line, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (p.canReadLine()) {
                if (p.readLine().trimmed() == line)
                    return true;
                continue;
            }
            if (p.state() == QProcess::NotRunning && !p.canReadLine())
                return false;
            p.waitForReadyRead(100);
        }
        return false;
    }

    // Tells a helper started with "stdin" that its main window is there.
    static void showWindow(QProcess &p)
    {
        p.write("window\n");
        p.waitForBytesWritten(10000);
    }

    static QByteArray finish(QProcess &p, int *exitCode)
    {
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
        }
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return p.readAllStandardOutput();
    }

private slots:
    void init()
    {
        // A guard left by a failed case must not decide the next one.
        QFile::remove(platform::SingleInstance(QStringLiteral("Zelbrin")).socketPath());
    }

    void secondStartActivatesTheFirst()
    {
        auto first = start({QStringLiteral("10000")});
        QVERIFY(waitForLine(*first, "first"));
        QVERIFY(waitForLine(*first, "window"));

        auto second = start({});
        int rc = 0;
        const QByteArray out = finish(*second, &rc);
        QCOMPARE(rc, 3);
        QCOMPARE(QString::fromUtf8(out).trimmed(), QString::fromUtf8("message Приложение уже запущено"));

        QVERIFY(waitForLine(*first, "activate"));
        finish(*first, &rc);
        QCOMPARE(rc, 0);
    }

    void requestBeforeTheWindowIsKept()
    {
        // The main window appears only when told; the request comes before that.
        auto first = start({QStringLiteral("10000"), QStringLiteral("stdin")});
        QVERIFY(waitForLine(*first, "first"));
        auto second = start({});
        int rc = 0;
        finish(*second, &rc);
        QCOMPARE(rc, 3);
        showWindow(*first);
        QVERIFY(waitForLine(*first, "window"));
        QVERIFY(waitForLine(*first, "activate"));
        finish(*first, &rc);
        QCOMPARE(rc, 0);
    }

    void simultaneousStartsLeaveOneRunning()
    {
        // Six starts at once; the first one's window (and with it the activation handler) comes
        // only after every start has said what it is, so no successor can become first later.
        std::vector<std::unique_ptr<QProcess>> all;
        for (int i = 0; i < 6; ++i)
            all.push_back(start({QStringLiteral("10000"), QStringLiteral("stdin")}));
        QProcess *first = nullptr;
        int seconds = 0;
        for (auto &p : all) {
            QTRY_VERIFY_WITH_TIMEOUT(p->canReadLine() || p->state() == QProcess::NotRunning, 10000);
            if (p->canReadLine() && p->peek(6) == "first\n") {
                QVERIFY2(!first, "two first instances");
                first = p.get();
                continue;
            }
            int rc = 0;
            finish(*p, &rc);
            if (rc == 3)
                ++seconds;
        }
        QVERIFY(first);
        QCOMPARE(seconds, 5);
        showWindow(*first);
        QVERIFY(waitForLine(*first, "activate"));
        int rc = 0;
        finish(*first, &rc);
        QCOMPARE(rc, 0);
    }

    void staleSocketIsTakenOver()
    {
        const QByteArray path = QFile::encodeName(platform::SingleInstance(QStringLiteral("Zelbrin")).socketPath());
        // A socket file whose owner is gone, as a crashed program leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, path.constData(), sizeof addr.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        ::close(fd);
        QVERIFY(QFile::exists(QFile::decodeName(path)));

        auto p = start({QStringLiteral("300")});
        QVERIFY(waitForLine(*p, "first"));
        int rc = 0;
        finish(*p, &rc);
        QCOMPARE(rc, 1); // ran to its own timeout: nobody else was there
    }

    void requestsWaitForAHandlerInProcess()
    {
        platform::SingleInstance guard(QStringLiteral("InProcess"));
        QVERIFY(guard.start());
        platform::SingleInstance second(QStringLiteral("InProcess"));
        // The second start blocks until its request is written; the first accepts it later.
        QVERIFY(!second.start());
        QTRY_VERIFY(guard.hasPendingRequest());
        int calls = 0;
        guard.setActivationHandler([&] { ++calls; });
        QCOMPARE(calls, 1);
        QVERIFY(!guard.hasPendingRequest());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
