/*
 * Checks how volumes are identified from raw bytes, mount tables and DOS timestamps. Real FAT and
 * ext4 images come from the mkfs tools when they are installed, and the test is skipped when they
 * are not. NTFS, exFAT and ISO 9660 headers are built by hand in byte arrays and read through a
 * ReadAt callback. The mount-table parser is fed fixed text, while the live-mount test depends on
 * the host. The DOS date routines are checked both ways across the range they can encode.
 */
#include "platform/core/DosDateTime.h"
#include "platform/system/Volumes.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace platform;

namespace {

// Runs mkfs.fat with -C to create the image file. Returns false if the tool is not found, exits
// non-zero, or runs longer than 20 seconds; callers treat every false as "not available" and skip.
bool makeFatImage(const QString &image, const QStringList &extra)
{
    const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {"/usr/sbin", "/sbin", "/usr/bin"});
    if (mkfs.isEmpty())
        return false;
    QStringList args = extra;
    // The caller gives the block count as the last element, but mkfs.fat wants it after the image
    // path, so it is taken off here and appended after -C image.
    const QString blocks = args.takeLast();
    QProcess p;
    p.start(mkfs, args + QStringList{"-C", image, blocks});
    return p.waitForFinished(20000) && p.exitCode() == 0;
}

// Builds a ReadAt over an in-memory image. Offsets at or past the end return an empty array, and
// mid() clips reads that cross the end, so a short result marks a truncated image.
ReadAt fromBytes(const QByteArray &img)
{
    return [img](qint64 off, qint64 len) { return off >= img.size() ? QByteArray() : img.mid(off, len); };
}

} // namespace

class TestVolumes : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the extra mkfs.fat options (with the block count last), the expected
    // file-system name and the expected label. All rows use the same -i serial.
    void fatImage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("fs");
        QTest::addColumn<QString>("label");
        // No -F is given, so mkfs.fat chooses the FAT size from the 1440 blocks. It is still
        // expected to be reported as plain "FAT", the same as FAT16; only FAT32 gets its own name.
        QTest::newRow("floppy") << QStringList{"-i", "11DD026F", "-n", "VOL", "1440"} << "FAT" << "VOL";
        QTest::newRow("fat16") << QStringList{"-F", "16", "-i", "11DD026F", "-n", "MY DISK", "20000"} << "FAT" << "MY DISK";
        QTest::newRow("fat32") << QStringList{"-F", "32", "-i", "11DD026F", "-n", "BIG", "70000"} << "FAT32" << "BIG";
        // Without -n the label is expected to be an empty string, not some default name.
        QTest::newRow("no label") << QStringList{"-i", "11DD026F", "1440"} << "FAT" << "";
    }
    void fatImage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, fs);
        QFETCH(QString, label);
        QTemporaryDir tmp;
        const QString image = tmp.filePath("fat.img");
        if (!makeFatImage(image, args))
            QSKIP("mkfs.fat is not available");
        VolumeIdent id;
        QVERIFY(identifyVolumeFile(image, id));
        // The serial must equal the value passed to -i, read as a 32-bit number.
        QCOMPARE(id.serial, 0x11DD026Fu);
        QCOMPARE(id.fileSystem, fs);
        QCOMPARE(id.label, label);
    }

    // Builds a 2M ext4 image. -F lets mkfs.ext4 write to a regular file, and -U and -L fix the
    // UUID and label so both can be compared afterwards.
    void ext4Image()
    {
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4"), {"/usr/sbin", "/sbin"});
        if (mkfs.isEmpty())
            QSKIP("mkfs.ext4 is not available");
        QTemporaryDir tmp;
        const QString image = tmp.filePath("ext.img");
        QProcess p;
        p.start(mkfs, {"-q", "-F", "-U", "3e6be9de-8139-11d1-9106-a43f08d823a6", "-L", "backup", image, "2M"});
        QVERIFY(p.waitForFinished(20000) && p.exitCode() == 0);
        VolumeIdent id;
        QVERIFY(identifyVolumeFile(image, id));
        QCOMPARE(id.fileSystem, QStringLiteral("ext4"));
        QCOMPARE(id.label, QStringLiteral("backup"));
        // For ext4 the serial is the first 32 bits of the UUID, taken in the order written, which
        // matches the "ext4" row of serialFromUuid.
        QCOMPARE(id.serial, 0x3e6be9deu);
    }

    void notAVolume()
    {
        VolumeIdent id;
        // 70000 zero bytes is larger than every header offset used here, so this fails on content
        // alone, not on length. The empty image exercises reads that return nothing from the first
        // one.
        QVERIFY(!identifyVolume(fromBytes(QByteArray(70000, '\0')), id));
        QVERIFY(!identifyVolume(fromBytes(QByteArray()), id));
        QVERIFY(!identifyVolumeFile(QStringLiteral("/no/such/device"), id));
    }

    void ntfsBootSector()
    {
        QByteArray img(4096, '\0');
        img.replace(3, 8, "NTFS    ");
        // The 64-bit serial goes at 0x48 in little-endian order; only its low 32 bits are expected
        // back.
        qToLittleEndian<quint64>(0x0123456789ABCDEFull, img.data() + 0x48);
        VolumeIdent id;
        QVERIFY(identifyVolume(fromBytes(img), id));
        QCOMPARE(id.fileSystem, QStringLiteral("NTFS"));
        QCOMPARE(id.serial, 0x89ABCDEFu); // the low half, as Windows shows it
    }

    void exfatBootSector()
    {
        // 64 KiB is enough to hold the root directory cluster placed below.
        QByteArray img(64 * 1024, '\0');
        img.replace(3, 8, "EXFAT   ");
        qToLittleEndian<quint32>(0x11DD026F, img.data() + 0x64);
        img[0x6c] = 9;                                   // 512-byte sectors
        img[0x6d] = 0;                                   // one sector per cluster
        qToLittleEndian<quint32>(16, img.data() + 0x58); // cluster heap at sector 16
        qToLittleEndian<quint32>(4, img.data() + 0x60);  // root in cluster 4
        // Clusters are numbered from 2, so with one 512-byte sector per cluster, cluster 4 begins
        // two sectors past the heap start: 16*512 + 2*512 = 9216.
        const int root = 16 * 512 + 2 * 512;
        // The first root entry gets a type byte, then a character count of 3 at offset 1, then the
        // name as UTF-16LE from offset 2. The reader is expected to return it as the label.
        img[root] = char(0x83);
        img[root + 1] = 3;
        const char16_t name[] = u"Док";
        for (int i = 0; i < 3; ++i)
            qToLittleEndian<quint16>(name[i], img.data() + root + 2 + 2 * i);
        VolumeIdent id;
        QVERIFY(identifyVolume(fromBytes(img), id));
        QCOMPARE(id.fileSystem, QStringLiteral("exFAT"));
        QCOMPARE(id.serial, 0x11DD026Fu);
        QCOMPARE(id.label, QStringLiteral(u"Док"));
    }

    void isoDescriptor()
    {
        // The volume descriptors start at byte 32768 (sector 16 of 2048 bytes). Room is left for
        // the primary descriptor, the terminator and one more sector.
        QByteArray img(32768 + 3 * 2048, '\0');
        QByteArray pvd(2048, '\0');
        pvd[0] = 1;
        pvd.replace(1, 5, "CD001");
        // The volume identifier sits at offset 40 and is padded with spaces to 32 bytes. The
        // expected label has that padding removed.
        pvd.replace(40, 32, QByteArray("BACKUP_2007").leftJustified(32, ' '));
        img.replace(32768, 2048, pvd);
        QByteArray term(2048, '\0');
        // Type 255 ends the descriptor set, so the reader stops after the primary descriptor.
        term[0] = char(255);
        term.replace(1, 5, "CD001");
        img.replace(32768 + 2048, 2048, term);
        VolumeIdent id;
        QVERIFY(identifyVolume(fromBytes(img), id));
        QCOMPARE(id.fileSystem, QStringLiteral("CDFS"));
        QCOMPARE(id.label, QStringLiteral("BACKUP_2007"));
        // A different descriptor gives a different number.
        const quint32 first = id.serial;
        // Changing one byte inside the primary descriptor must change the serial, which shows the
        // serial is computed from the descriptor bytes.
        img[32768 + 100] = 7;
        QVERIFY(identifyVolume(fromBytes(img), id));
        QVERIFY(id.serial != first);
    }

    // Each row gives a UUID string as a mount tool prints it, the Linux type name, and the 32-bit
    // serial expected from it.
    void serialFromUuid_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("fs");
        QTest::addColumn<quint32>("serial");
        // A FAT UUID is eight hex digits with a dash in the middle. Dropping the dash gives the
        // serial directly.
        QTest::newRow("fat") << "11DD-026F" << "vfat" << 0x11DD026Fu;
        QTest::newRow("exfat") << "1A2B-3C4D" << "exfat" << 0x1A2B3C4Du;
        // A 16-digit NTFS serial keeps only its last eight digits, as in ntfsBootSector.
        QTest::newRow("ntfs low half") << "0123456789ABCDEF" << "ntfs" << 0x89ABCDEFu;
        QTest::newRow("ext4") << "3e6be9de-8139-11d1-9106-a43f08d823a6" << "ext4" << 0x3e6be9deu;
        // An empty UUID gives 0 rather than failing.
        QTest::newRow("none") << "" << "ext4" << 0u;
    }
    void serialFromUuid()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, fs);
        QFETCH(quint32, serial);
        QCOMPARE(platform::serialFromUuid(uuid, fs), serial);
    }

    void mountInfo()
    {
        // Text laid out like /proc/self/mountinfo. The optional fields before "-" vary in number
        // (none, one or two), the mount point uses the octal escape \040 for a space, and the last
        // line cannot be parsed.
        const QByteArray text =
            "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            "23 22 0:21 / /proc rw - proc proc rw\n"
            "40 22 8:17 / /media/My\\040Stick rw,nosuid - vfat /dev/sdb1 rw,codepage=437\n"
            "41 22 0:50 / /srv/share rw master:2 master:3 - nfs4 server:/export rw\n"
            "garbage line\n";
        const QList<MountEntry> m = parseMountInfo(text);
        // The garbage line is dropped, but the /proc line is kept: parseMountInfo does not filter,
        // unlike mountedVolumes below.
        QCOMPARE(m.size(), 4);
        QCOMPARE(m[2].mountPoint, QStringLiteral("/media/My Stick"));
        QCOMPARE(m[2].fsType, QStringLiteral("vfat"));
        QCOMPARE(m[2].source, QStringLiteral("/dev/sdb1"));
        // Major and minor come from the "8:17" field, split at the colon.
        QCOMPARE(m[2].major, 8u);
        QCOMPARE(m[2].minor, 17u);
        QCOMPARE(m[3].fsType, QStringLiteral("nfs4"));
        // driveKind is chosen from fsType alone, so the bare entries below need no other fields
        // set.
        QCOMPARE(driveKind(m[3]), DriveKind::Network);
        MountEntry ram;
        ram.fsType = QStringLiteral("tmpfs");
        QCOMPARE(driveKind(ram), DriveKind::Ram);
        MountEntry cd;
        cd.fsType = QStringLiteral("iso9660");
        QCOMPARE(driveKind(cd), DriveKind::CdRom);
        QCOMPARE(windowsFileSystemName(QStringLiteral("iso9660")), QStringLiteral("CDFS"));
        // Types without a mapping pass through unchanged.
        QCOMPARE(windowsFileSystemName(QStringLiteral("btrfs")), QStringLiteral("btrfs"));
    }

    // Depends on the host's real mounts: root must come first, pseudo mounts under /proc are left
    // out, and a path that does not exist gives found == false.
    void liveMounts()
    {
        const QList<MountEntry> all = mountedVolumes();
        QVERIFY(!all.isEmpty());
        QCOMPARE(all.first().mountPoint, QStringLiteral("/"));
        for (const MountEntry &m : all)
            QVERIFY2(!m.mountPoint.startsWith(QLatin1String("/proc")), qPrintable(m.mountPoint));
        const VolumeData v = readVolumeData(QStringLiteral("/"));
        QVERIFY(v.found);
        QVERIFY(v.total > 0);
        QVERIFY(!readVolumeData(QStringLiteral("/no/such")).found);
    }

    // DOS packing: date in the high 16 bits as (year-1980)<<9 | month<<5 | day, time in the low 16
    // bits as hour<<11 | minute<<5 | second/2.
    void dosDateTime_data()
    {
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<quint32>("dos");
        // 1980-01-01 gives year 0, month 1, day 1, so (1<<5 | 1) = 0x21 in the high half and a
        // zero time.
        QTest::newRow("first day") << QDateTime(QDate(1980, 1, 1), QTime(0, 0)) << 0x00210000u;
        // 31 seconds is stored as 15, which is 30/2. The odd second is lost, so the round trip
        // below expects 13:45:30.
        QTest::newRow("odd second") << QDateTime(QDate(2024, 5, 17), QTime(13, 45, 31))
                                    << ((quint32(44) << 9 | 5 << 5 | 17) << 16 | (13 << 11 | 45 << 5 | 15));
        // 2107 is year 127, the largest 7-bit value, and 58 seconds is stored as 29.
        QTest::newRow("last day") << QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58))
                                  << ((quint32(127) << 9 | 12 << 5 | 31) << 16 | (23 << 11 | 59 << 5 | 29));
        // Dates outside 1980..2107 cannot be encoded and give 0, both before and after the range.
        QTest::newRow("before 1980") << QDateTime(QDate(1979, 12, 31), QTime(23, 59)) << 0u;
        QTest::newRow("after 2107") << QDateTime(QDate(2108, 1, 1), QTime(0, 0)) << 0u;
    }
    void dosDateTime()
    {
        QFETCH(QDateTime, local);
        QFETCH(quint32, dos);
        QCOMPARE(dosDateTimeFromLocal(local), dos);
        // The local and Unix-time entry points must agree for every row.
        QCOMPARE(dosDateTimeFromUnix(local.toSecsSinceEpoch()), dos);
        if (dos != 0) {
            QDateTime back = local;
            // The expected round-trip value has its seconds rounded down to even, with `& ~1`,
            // because DOS time keeps only two-second steps.
            back.setTime(QTime(local.time().hour(), local.time().minute(), local.time().second() & ~1));
            QCOMPARE(dosDateTimeToLocal(dos), back);
            QCOMPARE(dosDateToDate(dos), local.date());
        }
        // 0 marks "no date", so it must decode to an invalid QDateTime.
        QVERIFY(!dosDateTimeToLocal(0).isValid());
    }
};

QTEST_GUILESS_MAIN(TestVolumes)
#include "test_volumes.moc"
