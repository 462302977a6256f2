/*
 * Checks the CDDB disc id, track times and query command derived from a CD table of contents,
 * comparing ids both with fixed values and with the system libcddb through ref_discid. It also
 * covers which tables count as invalid, the Linux drive listing and table reading against files in
 * a temporary directory, and swapping the process-wide drive access for a fake.
 */
#include "platform/cddb/CddbClient.h"
#include "platform/cddb/DiscId.h"
#include "platform/system/CdDrive.h"
#include "tests/platform/cddb/libcddb_ref.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using platform::CdToc;

namespace {

CdToc toc(const QList<quint32> &starts, quint32 leadOut) { return CdToc::fromFrames(starts, leadOut); }

unsigned reference(const CdToc &t)
{
    QList<int> offsets;
    for (quint32 s : t.starts)
        offsets.append(int(s));
    // The offsets and lead-out are passed over unchanged as frame addresses.
    return ref_discid(offsets.constData(), int(offsets.size()), int(t.leadOut));
}

// Thirteen track starts in frames; with a lead-out of 205050, the disc id is 940aac0d.
const QList<quint32> thirteen{150, 15239, 29625, 45763, 61420, 75862, 91642,
                              108918, 123698, 139895, 153589, 169239, 188495};

// A table of contents that feeds the tests instead of a drive.
class FakeDrives : public platform::CdDriveAccess {
public:
    QStringList drives() override { return {QStringLiteral("/dev/sr0")}; }
    bool readToc(const QString &drive, CdToc &t, QString &error) override
    {
        if (drive != QLatin1String("/dev/sr0")) {
            error = QStringLiteral("no such drive");
            return false;
        }
        // Two tracks start at seconds 2 and 173 (13000/75, frames dropped), with the lead-out at
        // second 266, so their lengths are 02:51 and 01:33.
        t = toc({150, 13000}, 20000);
        return true;
    }
};

} // namespace

class TestCdDiscId : public QObject {
    Q_OBJECT
private slots:
    void discId_data()
    {
        QTest::addColumn<QList<quint32>>("starts");
        QTest::addColumn<quint32>("leadOut");
        QTest::addColumn<QString>("id");
        QTest::newRow("thirteen tracks") << thirteen << 205050u << "940aac0d";
        QTest::newRow("one track") << QList<quint32>{150} << 13660u << "0200b401";
        QList<quint32> ninetyNine;
        for (int i = 0; i < 99; ++i)
            ninetyNine.append(150 + quint32(i) * 4000);
        // Rows with an empty id are only compared with the library.
        QTest::newRow("99 tracks") << ninetyNine << quint32(150 + 99 * 4000 + 1000) << QString();
        QTest::newRow("hidden first track") << QList<quint32>{182, 20000, 40000} << 60000u << QString();
        QTest::newRow("80 minutes") << QList<quint32>{150, 180000} << 360000u << QString();
        QTest::newRow("digit sum past 255")
            << QList<quint32>{150, 74924, 149924, 224924, 299924, 374924, 449924, 524924}
            << 599999u << QString();
    }
    // Ours against the fixed ids, and each against the system's CDDB library.
    void discId()
    {
        QFETCH(QList<quint32>, starts);
        QFETCH(quint32, leadOut);
        QFETCH(QString, id);
        const CdToc t = toc(starts, leadOut);
        QVERIFY(t.isValid());
        if (!id.isEmpty())
            QCOMPARE(platform::cddbDiscIdText(t), id);
        QCOMPARE(platform::cddbDiscId(t), reference(t));
    }

    void discIdRandomDiscs()
    {
        // The fixed seed makes the 500 discs the same on every run. Each disc has 1 to 99 tracks,
        // a first start from 150 to 3149, and gaps of 300 to 67499 frames, with the lead-out one
        // gap after the last start.
        QRandomGenerator rng(20261213);
        for (int disc = 0; disc < 500; ++disc) {
            const int tracks = int(rng.bounded(1, 100));
            QList<quint32> starts;
            quint32 at = 150 + rng.bounded(0, 3000);
            for (int i = 0; i < tracks; ++i) {
                starts.append(at);
                at += rng.bounded(75u * 4, 75u * 900);
            }
            const CdToc t = toc(starts, at);
            QVERIFY(t.isValid());
            QCOMPARE(platform::cddbDiscId(t), reference(t));
        }
    }

    void invalidTables_data()
    {
        QTest::addColumn<QList<quint32>>("starts");
        QTest::addColumn<quint32>("leadOut");
        QTest::newRow("no track") << QList<quint32>{} << 1000u;
        QTest::newRow("lead-out before the last track") << QList<quint32>{150, 5000} << 4000u;
        QTest::newRow("falling starts") << QList<quint32>{150, 9000, 5000} << 20000u;
        QTest::newRow("same start twice") << QList<quint32>{150, 150} << 20000u;
        QList<quint32> hundred;
        for (int i = 0; i < 100; ++i)
            hundred.append(150 + quint32(i) * 100);
        // This is one more than the 99 tracks of the valid row above.
        QTest::newRow("100 tracks") << hundred << 200000u;
    }
    void invalidTables()
    {
        QFETCH(QList<quint32>, starts);
        QFETCH(quint32, leadOut);
        const CdToc t = toc(starts, leadOut);
        // For an invalid table, every derived value collapses to zero or empty instead of being
        // computed.
        QVERIFY(!t.isValid());
        QCOMPARE(platform::cddbDiscId(t), 0u);
        QVERIFY(platform::cddbDiscIdText(t).isEmpty());
        QVERIFY(platform::cdTrackLengths(t).isEmpty());
        QVERIFY(platform::cdTotalTime(t).isEmpty());
    }

    // Times are whole-second starts subtracted, frames dropped.
    void times_data()
    {
        QTest::addColumn<QList<quint32>>("starts");
        QTest::addColumn<quint32>("leadOut");
        QTest::addColumn<QStringList>("lengths");
        QTest::addColumn<QString>("total");
        // 0:02.00 -> 1:05.74 (second 65): 63 s; 1:05 -> 2:01 borrows a minute: 56 s.
        QTest::newRow("seconds borrow a minute")
            << QList<quint32>{150, 65 * 75 + 74, 121 * 75} << quint32(200 * 75 + 10)
            << QStringList{"01:03", "00:56", "01:19"} << "03:18";
        // 13660 frames fall in second 182; minus the start at second 2 that gives 180, shown as
        // 03:00.
        QTest::newRow("one track runs to the lead-out") << QList<quint32>{150} << 13660u
                                                        << QStringList{"03:00"} << "03:00";
        // Starts at frames 224 and 225 fall in seconds 2 and 3, and the lead-out at 300 falls in
        // second 4, so each track lasts one second.
        QTest::newRow("frames are dropped")
            << QList<quint32>{150 + 74, 150 + 75} << quint32(150 + 150)
            << QStringList{"00:01", "00:01"} << "00:02";
        // Minutes are not wrapped into hours.
        QTest::newRow("over 99 minutes") << QList<quint32>{150} << quint32(150 + 101 * 60 * 75)
                                         << QStringList{"101:00"} << "101:00";
    }
    void times()
    {
        QFETCH(QList<quint32>, starts);
        QFETCH(quint32, leadOut);
        QFETCH(QStringList, lengths);
        QFETCH(QString, total);
        const CdToc t = toc(starts, leadOut);
        QCOMPARE(platform::cdTrackLengths(t), lengths);
        QCOMPARE(platform::cdTotalTime(t), total);
    }

    void queryCommandOfTheThirteenTrackDisc()
    {
        // The command lists the id, the track count, each start frame and the length in seconds,
        // which is 205050/75 = 2734 with frames dropped.
        QCOMPARE(platform::CddbClient::queryCommand(toc(thirteen, 205050)),
                 QStringLiteral("cddb query 940aac0d 13 150 15239 29625 45763 61420 75862 91642 108918 "
                                "123698 139895 153589 169239 188495 2734"));
    }

    // Drive names: srN in number order, then cdrom unless it leads to one of them.
    void driveList_data()
    {
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QString>("cdromTarget"); // empty: no cdrom link
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QStringList{} << QString() << QStringList{};
        // sda and sr1x are not srN names, and sr10 sorts after sr2 by number rather than by text.
        QTest::newRow("number order") << QStringList{"sr10", "sr2", "sr0", "sda", "sr1x"} << QString()
                                      << QStringList{"sr0", "sr2", "sr10"};
        QTest::newRow("cdrom to a listed drive") << QStringList{"sr0", "sr1"} << "sr1"
                                                 << QStringList{"sr0", "sr1"};
        // A cdrom link to an unlisted device appears in the list under its own link path.
        QTest::newRow("cdrom to another device") << QStringList{"sr0", "hdc"} << "hdc"
                                                 << QStringList{"sr0", "cdrom"};
    }
    void driveList()
    {
        QFETCH(QStringList, nodes);
        QFETCH(QString, cdromTarget);
        QFETCH(QStringList, expected);
        // Empty files named like device nodes are created in a temporary directory, which is then
        // given to LinuxCdDriveAccess as its device directory.
        QTemporaryDir dev;
        for (const QString &n : nodes) {
            QFile f(dev.filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (!cdromTarget.isEmpty())
            QVERIFY(QFile::link(dev.filePath(cdromTarget), dev.filePath(QStringLiteral("cdrom"))));
        QStringList want;
        for (const QString &e : expected)
            want.append(dev.filePath(e));
        QCOMPARE(platform::LinuxCdDriveAccess(dev.path()).drives(), want);
    }

    // Something that is no CD drive gives a reason, never a table.
    void tocOfNoDrive()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("sr0")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a drive");
        f.close();
        platform::LinuxCdDriveAccess drives(dir.path());
        // Both a plain file and a path that does not exist must fail.
        for (const QString &path : {f.fileName(), dir.filePath(QStringLiteral("missing"))}) {
            // The table starts valid, so the check also proves that a failed read leaves it
            // invalid.
            CdToc t = toc({150}, 2000);
            QString error;
            QVERIFY(!drives.readToc(path, t, error));
            QVERIFY(!error.isEmpty());
            QVERIFY(!t.isValid());
        }
    }

    void replaceableAccess()
    {
        FakeDrives fake;
        // setCdDriveAccess replaces the drive access returned by cdDriveAccess() for the whole
        // process.
        platform::setCdDriveAccess(&fake);
        CdToc t;
        QString error;
        QVERIFY(platform::cdDriveAccess().readToc(platform::cdDriveAccess().drives().value(0), t, error));
        QCOMPARE(platform::cdTrackLengths(t), (QStringList{"02:51", "01:33"}));
        // Passing nullptr restores the Linux access, which must happen before the stack-held fake
        // goes out of scope.
        platform::setCdDriveAccess(nullptr);
        QVERIFY(dynamic_cast<platform::LinuxCdDriveAccess *>(&platform::cdDriveAccess()));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestCdDiscId)
#include "test_cd_discid.moc"
