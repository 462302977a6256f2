// The two command-line tools beside the benchmarks, run as a user would run them.
#include "fixtures/CddbTestServer.h"

#include <QProcess>
#include <QtTest>

namespace {

// The lead-out frame offset comes first, then the start offsets of thirteen tracks. This is the
// argument order both tools take, and the "one track" row uses the same order, with 13660 as the
// lead-out and 150 as the only track.
const QStringList Thirteen{"205050", "150", "15239", "29625", "45763", "61420", "75862", "91642",
                           "108918", "123698", "139895", "153589", "169239", "188495"};

// exitCode stays -1 when the tool does not start, runs past its time limit or ends abnormally, so
// such a run fails every row, since each expects 0, 1 or 2.
struct Result {
    int exitCode = -1;
    QString out, err;
};

// Runs a tool while this event loop keeps serving the loopback server.
Result run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(CATALOG_BUILD_DIR "/bench/") + tool, args);
    Result r;
    if (!p.waitForStarted(20000))
        return r;
    // qWaitFor keeps processing events while it waits, which the in-process server needs in order
    // to answer. After 60 s the tool is killed and reaped so that no process outlives the test.
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash counts as -1 instead of whatever exitCode() reports for it.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class TestCddbCommands : public QObject {
    Q_OBJECT
private slots:
    void discId_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        // Each length is the gap to the next offset at 75 frames a second. Track 1 is (15239 -
        // 150) / 75 = 201 s = 03:21, and the total is (205050 - 150) / 75 = 2732 s = 45:32.
        QTest::newRow("thirteen tracks") << Thirteen << 0
                                         << "940aac0d\nTRACK1=03:21\nTRACK2=03:12\nTRACK3=03:35\nTRACK4=03:28\n"
                                            "TRACK5=03:13\nTRACK6=03:30\nTRACK7=03:51\nTRACK8=03:17\nTRACK9=03:36\n"
                                            "TRACK10=03:02\nTRACK11=03:29\nTRACK12=04:17\nTRACK13=03:41\nTOTAL=45:32\n";
        QTest::newRow("one track") << QStringList{"13660", "150"} << 0 << "0200b401\nTRACK1=03:00\nTOTAL=03:00\n";
        // Exit code 2 marks rejected input: a lead-out before the first track, a non-numeric
        // offset, or a lead-out with no track. Standard output stays empty in each case.
        QTest::newRow("lead-out before the track") << QStringList{"100", "150"} << 2 << "";
        QTest::newRow("not a number") << QStringList{"13660", "x"} << 2 << "";
        QTest::newRow("no offsets") << QStringList{"13660"} << 2 << "";
    }
    void discId()
    {
        QFETCH(QStringList, args);
        const Result r = run(QStringLiteral("cd_discid"), args);
        QTEST(r.exitCode, "exitCode");
        QTEST(r.out, "out");
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("discId"); // of the served entry
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString entry = "ARTIST=Кино\nTITLE=Группа крови\nYEAR=1988\nGENRE=Rock\nTRACK1=Группа крови\n"
                              "TRACK2=Закрой за мной дверь, я ухожу\nTRACK3=\n";
        for (const QString p : {"cddbp", "http"}) {
            QTest::newRow(qPrintable(p + " found")) << p << "940aac0d" << 0 << entry << "";
            // The server serves its entry under 01020304, but the tool asks with the id it
            // computes from Thirteen, 940aac0d. Nothing matches, so the tool exits with 1 and the
            // message.
            QTest::newRow(qPrintable(p + " no match")) << p << "01020304" << 1 << ""
                                                       << "No entry of the server matches this disc.\n";
        }
    }
    void lookup()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, discId);
        CddbTestServer server;
        // TTITLE1 is split over two lines. The expected TRACK2 shows the tool joining them, and
        // the empty TTITLE2 comes out as an empty TRACK3.
        server.addEntry({"rock", discId, "Кино / Группа крови",
                         "# xmcd\nDISCID=" + discId.toUtf8() + "\nDTITLE=Кино / Группа крови\nDYEAR=1988\n"
                         "DGENRE=Rock\nTTITLE0=Группа крови\nTTITLE1=Закрой за мной дверь, \nTTITLE1=я ухожу\n"
                         "TTITLE2=\nEXTD=\nPLAYORDER=\n"});
        // The same server listens on one port per protocol, so the port follows the row's
        // protocol.
        const quint16 port = protocol == QLatin1String("http") ? server.httpPort() : server.cddbpPort();
        const Result r = run(QStringLiteral("cddb_lookup"),
                             QStringList{protocol, QStringLiteral("127.0.0.1"), QString::number(port), server.cgiPath}
                                 + Thirteen);
        QTEST(r.exitCode, "exitCode");
        QTEST(r.out, "out");
        QTEST(r.err, "err");
    }

    void lookupUsage()
    {
        // An unknown protocol with too few arguments must give exit code 2 and a usage text on
        // standard error.
        const Result r = run(QStringLiteral("cddb_lookup"), {QStringLiteral("gopher"), QStringLiteral("h")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.startsWith(QLatin1String("usage:")));
    }
};

QTEST_GUILESS_MAIN(TestCddbCommands)
#include "test_cddb_commands.moc"
