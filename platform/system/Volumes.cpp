/*
 * Lists the user-visible mounts from /proc/self/mountinfo and, for a chosen mount point, collects
 * its drive kind, space, file-system name, label and 32-bit serial. readVolumeData drives it all:
 * it finds the mount with mountedVolumes, classifies it with driveKind and measures it with
 * volumeSpace. It then opens the device and tries each on-disk parser through one ReadAt reader.
 * Parsers only write into the VolumeIdent once they accept the format. When the device cannot be
 * identified, the label and serial come from the udev links under /dev/disk instead.
 */
#include "platform/system/Volumes.h"

#include "platform/core/CodePage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Decodes the three-digit octal escapes that mountinfo uses for spaces and similar bytes in paths:
// "\040" gives (0<<6)|(4<<3)|0 = 32, a space. The bytes are then decoded with the local file-name
// encoding.
QString unescapeMountPath(const QByteArray &raw)
{
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // The i + 3 bound keeps all three digits inside the buffer; a backslash too close to the
        // end is copied as it is.
        if (raw[i] == '\\' && i + 3 < raw.size() + 0 && raw[i + 1] >= '0' && raw[i + 1] <= '7') {
            out.append(char(((raw[i + 1] - '0') << 6) | ((raw[i + 2] - '0') << 3) | (raw[i + 3] - '0')));
            i += 3;
        } else {
            out.append(raw[i]);
        }
    }
    return QFile::decodeName(out);
}

// Decides whether a mount is left out of the drive list, either by its type or by where it sits.
bool isPseudo(const MountEntry &m)
{
    static const QSet<QString> pseudo = {
        QStringLiteral("proc"), QStringLiteral("sysfs"), QStringLiteral("devtmpfs"), QStringLiteral("devpts"),
        QStringLiteral("cgroup"), QStringLiteral("cgroup2"), QStringLiteral("mqueue"), QStringLiteral("debugfs"),
        QStringLiteral("tracefs"), QStringLiteral("securityfs"), QStringLiteral("pstore"), QStringLiteral("bpf"),
        QStringLiteral("configfs"), QStringLiteral("fusectl"), QStringLiteral("hugetlbfs"), QStringLiteral("autofs"),
        QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"), QStringLiteral("nsfs"),
        QStringLiteral("rpc_pipefs"), QStringLiteral("selinuxfs"), QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.portal"), QStringLiteral("squashfs")};
    if (pseudo.contains(m.fsType))
        return true;
    // "/" is kept whatever its type, unless that type is in the set above.
    if (m.mountPoint == QLatin1String("/"))
        return false;
    // A prefix only matches at a path boundary, so "/devices" is not taken for "/dev".
    for (const char *sys : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot/efi"}) {
        const QLatin1String s(sys);
        if (m.mountPoint == s || m.mountPoint.startsWith(s + QLatin1Char('/'))) {
            // Desktop environments mount removable media under /run/media.
            if (m.mountPoint.startsWith(QLatin1String("/run/media/")))
                return false;
            return true;
        }
    }
    // Single files bind-mounted into containers (/etc/hosts and the like).
    return !QFileInfo(m.mountPoint).isDir();
}

// Turns udev's "\xNN" escapes in link names back into bytes and reads the result as UTF-8, so
// "My\x20Disk" becomes "My Disk". A "\x" not followed by two hex digits is kept literally.
QString decodeUdevName(const QString &name)
{
    QByteArray raw = QFile::encodeName(name), out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            bool ok = false;
            const int v = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(raw[i]);
    }
    return QString::fromUtf8(out);
}

// The name under /dev/disk/<folder> of the link that points at the device.
QString linkNameFor(const QString &folder, const QString &device)
{
    // Both sides are compared by canonical path, because the links under /dev/disk are symlinks to
    // the device node. A device that does not resolve yields an empty name.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return QString();
    QDirIterator it(QStringLiteral("/dev/disk/") + folder, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().canonicalFilePath() == target)
            return decodeUdevName(it.fileName());
    }
    return QString();
}

// Little-endian readers at a byte offset; callers must check that the offset plus the width fits
// in the buffer.
quint32 le32(const QByteArray &b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 le16(const QByteArray &b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint64 le64(const QByteArray &b, int at) { return qFromLittleEndian<quint64>(b.constData() + at); }

// Reads up to chars UTF-16LE units from at, stopping early at a zero unit or when a whole unit no
// longer fits in the buffer.
QString fromUtf16Le(const QByteArray &b, int at, int chars)
{
    QString s;
    for (int i = 0; i < chars && at + 2 * i + 1 < b.size(); ++i) {
        const char16_t c = le16(b, at + 2 * i);
        if (c == 0)
            break;
        s += QChar(c);
    }
    return s;
}

// Label of a FAT root directory region: the first entry with only the volume-label bit.
bool fatLabelIn(const QByteArray &dir, QString &label)
{
    // Directory entries are 32 bytes each. A first byte of 0 ends the directory, so no label is
    // found after it.
    for (int at = 0; at + 32 <= dir.size(); at += 32) {
        const unsigned char first = static_cast<unsigned char>(dir[at]);
        if (first == 0)
            return false;
        const unsigned char attr = static_cast<unsigned char>(dir[at + 11]);
        // Deleted entries (first byte 0xe5) and entries whose low four attribute bits are all set
        // are skipped.
        if (first == 0xe5 || (attr & 0x0f) == 0x0f)
            continue;
        if ((attr & 0x18) == 0x08) {
            QByteArray raw = dir.mid(at, 11);
            // A stored first byte of 0x05 stands for 0xe5, which is restored before decoding.
            if (raw[0] == char(0x05))
                raw[0] = char(0xe5);
            label = decodeCodePage(raw, "IBM437").trimmed();
            return true;
        }
    }
    return false;
}

// Accepts a boot sector only if bytes 510–511 hold 0x55 0xaa and its geometry is sane. It then
// tells FAT32 from FAT12/16 by cluster count and reads the label from the root directory.
bool identifyFat(const ReadAt &read, const QByteArray &bs, VolumeIdent &out)
{
    if (bs.size() < 512 || static_cast<unsigned char>(bs[510]) != 0x55 || static_cast<unsigned char>(bs[511]) != 0xaa)
        return false;
    const quint32 bps = le16(bs, 0x0b);
    const quint32 spc = static_cast<unsigned char>(bs[0x0d]);
    const quint32 reserved = le16(bs, 0x0e);
    const quint32 fats = static_cast<unsigned char>(bs[0x10]);
    const quint32 rootEntries = le16(bs, 0x11);
    const quint32 fat16 = le16(bs, 0x16);
    const quint32 fat32 = le32(bs, 0x24);
    quint32 total = le16(bs, 0x13);
    if (total == 0)
        total = le32(bs, 0x20);
    // Sectors per cluster must be a nonzero power of two: (spc & (spc - 1)) is 0 only for such
    // values, e.g. 8 & 7 = 0 but 6 & 5 = 4.
    if ((bps != 512 && bps != 1024 && bps != 2048 && bps != 4096) || spc == 0 || (spc & (spc - 1)) ||
        reserved == 0 || fats == 0 || fats > 4 || total == 0)
        return false;
    const quint32 fatSize = fat16 ? fat16 : fat32;
    if (fatSize == 0)
        return false;
    // Root directory sectors, rounded up. For example, 512 entries of 512-byte sectors give
    // (512*32 + 511) / 512 = 32. With 1 reserved sector and 2 FATs of 9 sectors, data then starts
    // at 1 + 18 + 32 = 51.
    const quint64 rootSectors = (quint64(rootEntries) * 32 + bps - 1) / bps;
    const quint64 dataStart = reserved + quint64(fats) * fatSize + rootSectors;
    if (dataStart >= total)
        return false;
    const quint64 clusters = (total - dataStart) / spc;
    // FAT32 needs both a zero 16-bit FAT size and at least 65525 clusters; otherwise the FAT12/16
    // layout is assumed.
    const bool isFat32 = fat16 == 0 && clusters >= 65525;
    // The extended record sits at 0x24 on FAT12/16 and at 0x40 on FAT32. The serial is read only
    // when the signature byte is 0x28 or 0x29.
    const int ext = isFat32 ? 0x40 : 0x24; // extended boot record
    const unsigned char sig = static_cast<unsigned char>(bs[ext + 2]);
    if (sig == 0x29 || sig == 0x28)
        out.serial = le32(bs, ext + 3);
    out.fileSystem = isFat32 ? QStringLiteral("FAT32") : QStringLiteral("FAT");
    // Windows shows the label of the root directory, not the copy in the boot sector.
    QByteArray dir;
    // At most 64 KiB of the root directory is read, so the label search only sees its first 2048
    // entries.
    const qint64 limit = 64 * 1024;
    if (isFat32) {
        const quint64 rootCluster = le32(bs, 0x2c);
        if (rootCluster >= 2)
            dir = read(qint64((dataStart + (rootCluster - 2) * spc) * bps), std::min<qint64>(qint64(spc) * bps, limit));
    } else {
        dir = read(qint64((reserved + quint64(fats) * fatSize) * bps), std::min<qint64>(qint64(rootSectors) * bps, limit));
    }
    QString label;
    // The boot-sector label is the fallback. It only survives when the root directory could not be
    // read, since a readable root without a label entry clears it.
    if (!fatLabelIn(dir, label) && sig == 0x29) {
        label = decodeCodePage(bs.mid(ext + 7, 11), "IBM437").trimmed();
        if (label == QLatin1String("NO NAME"))
            label.clear();
        if (!dir.isEmpty())
            label.clear(); // a readable root without a label entry means no label
    }
    out.label = label;
    return true;
}

// Recognised by the "EXFAT   " name at offset 3. The serial is taken at once, and the label is
// searched in the first cluster of the root directory.
bool identifyExFat(const ReadAt &read, const QByteArray &bs, VolumeIdent &out)
{
    if (bs.size() < 512 || bs.mid(3, 8) != "EXFAT   ")
        return false;
    out.fileSystem = QStringLiteral("exFAT");
    out.serial = le32(bs, 0x64);
    const int bpsShift = static_cast<unsigned char>(bs[0x6c]);
    const int spcShift = static_cast<unsigned char>(bs[0x6d]);
    const quint64 heap = le32(bs, 0x58);
    const quint64 root = le32(bs, 0x60);
    // Bad shifts or a root cluster below 2 still count as exFAT, just without a label. With shifts
    // 9 and 3 a cluster is 1 << 12 = 4096 bytes.
    if (bpsShift < 9 || bpsShift > 12 || spcShift > 25 - bpsShift || root < 2)
        return true;
    const qint64 clusterBytes = qint64(1) << (bpsShift + spcShift);
    const QByteArray dir = read(qint64((heap << bpsShift) + (root - 2) * quint64(clusterBytes)),
                                std::min<qint64>(clusterBytes, 64 * 1024));
    for (int at = 0; at + 32 <= dir.size(); at += 32) {
        const unsigned char type = static_cast<unsigned char>(dir[at]);
        if (type == 0)
            break;
        // Entry type 0x83 carries the label; byte 1 is its length in UTF-16 units, capped at 11.
        if (type == 0x83) {
            out.label = fromUtf16Le(dir, at + 2, std::min(11, int(static_cast<unsigned char>(dir[at + 1]))));
            break;
        }
    }
    return true;
}

// Recognised by the "NTFS    " name. The serial is the low 32 bits of the 64-bit value at 0x48,
// and the label comes from the $Volume record in the master file table.
bool identifyNtfs(const ReadAt &read, const QByteArray &bs, VolumeIdent &out)
{
    if (bs.size() < 512 || bs.mid(3, 8) != "NTFS    ")
        return false;
    out.fileSystem = QStringLiteral("NTFS");
    out.serial = quint32(le64(bs, 0x48));
    const quint32 bps = le16(bs, 0x0b);
    const quint32 spc = static_cast<unsigned char>(bs[0x0d]);
    const qint8 perRecord = static_cast<qint8>(bs[0x40]);
    if (bps < 256 || bps > 4096 || spc == 0)
        return true;
    const qint64 cluster = qint64(bps) * spc;
    // A positive value counts clusters per record, and a negative one is a power of two in bytes.
    // For example, -10 gives 1 << 10 = 1024 bytes, and 1 with 4096-byte clusters gives 4096.
    const qint64 recordSize = perRecord > 0 ? perRecord * cluster : (perRecord > -31 ? qint64(1) << -perRecord : 0);
    const quint64 mft = le64(bs, 0x30);
    if (recordSize < 512 || recordSize > 65536 || mft > (quint64(1) << 40))
        return true;
    // Record 3 of the master file table is $Volume; its $VOLUME_NAME attribute is the label.
    QByteArray rec = read(qint64(mft) * cluster + 3 * recordSize, recordSize);
    if (rec.size() != recordSize || !rec.startsWith("FILE"))
        return true;
    // Before attributes are parsed, the last two bytes of each 512-byte sector are restored from
    // the record's update sequence array. Entry i holds the saved bytes for sector i, and entry 0
    // is the check value, which is left unused.
    const int usaOffset = le16(rec, 4), usaCount = le16(rec, 6);
    for (int i = 1; i < usaCount; ++i) {
        const int end = i * 512 - 2;
        if (usaOffset + 2 * i + 1 >= rec.size() || end + 1 >= rec.size())
            break;
        rec[end] = rec[usaOffset + 2 * i];
        rec[end + 1] = rec[usaOffset + 2 * i + 1];
    }
    int at = le16(rec, 0x14);
    // Walks attributes by their length fields and stops at the 0xffffffff end marker. It also
    // stops at a length below 24 or one running past the record, so a damaged record cannot loop
    // or overrun.
    while (at >= 0 && at + 24 <= rec.size()) {
        const quint32 type = le32(rec, at), length = le32(rec, at + 4);
        if (type == 0xffffffff || length < 24 || at + qint64(length) > rec.size())
            break;
        // Only a value stored inside the record (byte 8 zero) is read, and only when it fits
        // within the attribute; its size is in bytes, hence size / 2 characters.
        if (type == 0x60 && rec[at + 8] == 0) {
            const quint32 size = le32(rec, at + 0x10);
            const int offset = le16(rec, at + 0x14);
            if (offset + qint64(size) <= length)
                out.label = fromUtf16Le(rec, at + offset, int(size / 2));
            break;
        }
        at += int(length);
    }
    return true;
}

// Scans up to 32 volume descriptors of 2048 bytes from offset 32768, stopping at a terminator
// (type 255) or at a sector without "CD001". It keeps the first primary descriptor and the first
// Joliet supplementary one.
bool identifyIso(const ReadAt &read, VolumeIdent &out)
{
    QByteArray primary, joliet;
    for (int i = 0; i < 32; ++i) {
        const QByteArray d = read(32768 + qint64(i) * 2048, 2048);
        if (d.size() != 2048 || d.mid(1, 5) != "CD001")
            break;
        const unsigned char type = static_cast<unsigned char>(d[0]);
        if (type == 255)
            break;
        if (type == 1 && primary.isEmpty())
            primary = d;
        if (type == 2 && joliet.isEmpty() && d[88] == '%' && d[89] == '/' &&
            (d[90] == '@' || d[90] == 'C' || d[90] == 'E'))
            joliet = d;
    }
    if (primary.isEmpty())
        return false;
    // Windows reads Joliet discs through their supplementary descriptor and takes a bytewise
    // sum over the descriptor it uses as the serial number.
    const QByteArray &used = joliet.isEmpty() ? primary : joliet;
    // Four byte lanes are summed modulo 256 over the 512 four-byte groups of the descriptor;
    // sum[0] becomes the top byte of the serial.
    unsigned char sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < 2048; i += 4)
        for (int k = 0; k < 4; ++k)
            sum[k] = static_cast<unsigned char>(sum[k] + static_cast<unsigned char>(used[i + k]));
    out.serial = quint32(sum[0]) << 24 | quint32(sum[1]) << 16 | quint32(sum[2]) << 8 | sum[3];
    out.fileSystem = QStringLiteral("CDFS");
    if (!joliet.isEmpty()) {
        QString s;
        // The Joliet label is 16 big-endian UTF-16 units from offset 40; the primary label is 32
        // Latin-1 bytes at the same offset.
        for (int i = 0; i < 16; ++i)
            s += QChar(char16_t(static_cast<unsigned char>(joliet[40 + 2 * i]) << 8 | static_cast<unsigned char>(joliet[41 + 2 * i])));
        out.label = s.trimmed();
    } else {
        out.label = QString::fromLatin1(primary.mid(40, 32)).trimmed();
    }
    return true;
}

// Formats 16 bytes as 8-4-4-4-12 lowercase hex groups, the form serialFromUuid then filters back
// to digits.
QString uuidText(const QByteArray &b, int at)
{
    const QByteArray hex = b.mid(at, 16).toHex();
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) +
                               '-' + hex.mid(20));
}

// Reads a fixed-width field, cut at the first NUL, as trimmed UTF-8.
QString zeroEnded(const QByteArray &b, int at, int length)
{
    QByteArray raw = b.mid(at, length);
    const qsizetype end = raw.indexOf('\0');
    if (end >= 0)
        raw.truncate(end);
    return QString::fromUtf8(raw).trimmed();
}

// File systems without a serial of their own: the label and a number from their UUID.
bool identifyLinuxFs(const ReadAt &read, const QByteArray &head, VolumeIdent &out)
{
    // The ext superblock starts at byte 1024 of the head. The name is ext4 when
    // incompatible-feature bit 0x40 is set, else ext3 when compatible bit 0x4 is set, else ext2.
    if (head.size() >= 2048 && le16(head, 1024 + 56) == 0xef53) {
        const quint32 incompat = le32(head, 1024 + 96);
        const quint32 compat = le32(head, 1024 + 92);
        out.fileSystem = (incompat & 0x40) ? QStringLiteral("ext4")
                         : (compat & 0x4) ? QStringLiteral("ext3") : QStringLiteral("ext2");
        out.label = zeroEnded(head, 1024 + 120, 16);
        out.serial = serialFromUuid(uuidText(head, 1024 + 104), out.fileSystem);
        return true;
    }
    if (head.size() >= 512 && head.startsWith("XFSB")) {
        out.fileSystem = QStringLiteral("xfs");
        out.label = zeroEnded(head, 108, 12);
        out.serial = serialFromUuid(uuidText(head, 32), out.fileSystem);
        return true;
    }
    // The btrfs superblock is at 64 KiB, outside the 4096-byte head, so it needs its own read.
    const QByteArray btrfs = read(65536, 4096);
    if (btrfs.size() >= 0x12b + 256 && btrfs.mid(64, 8) == "_BHRfS_M") {
        out.fileSystem = QStringLiteral("btrfs");
        out.label = zeroEnded(btrfs, 0x12b, 256);
        out.serial = serialFromUuid(uuidText(btrfs, 32), out.fileSystem);
        return true;
    }
    return false;
}

} // namespace

// Each line holds space-separated fields: field 2 is "major:minor", field 4 the mount point, then
// optional fields up to a lone "-", after which come the type and the source. For example, "36 35
// 98:0 / /mnt rw - ext3 /dev/sda1 rw" gives /mnt, ext3, /dev/sda1 and 98:0.
QList<MountEntry> parseMountInfo(const QByteArray &text)
{
    QList<MountEntry> result;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        const qsizetype dash = f.indexOf("-");
        // Lines too short or without the separator in a possible place, including the empty last
        // line, are skipped.
        if (f.size() < 7 || dash < 6 || dash + 2 >= f.size())
            continue;
        MountEntry m;
        const QList<QByteArray> dev = f[2].split(':');
        if (dev.size() == 2) {
            m.major = dev[0].toUInt();
            m.minor = dev[1].toUInt();
        }
        m.mountPoint = unescapeMountPath(f[4]);
        m.fsType = QString::fromUtf8(f[dash + 1]);
        m.source = unescapeMountPath(f[dash + 2]);
        result.append(m);
    }
    return result;
}

QList<MountEntry> mountedVolumes()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    QList<MountEntry> all;
    if (f.open(QIODevice::ReadOnly))
        all = parseMountInfo(f.readAll());
    QList<MountEntry> result;
    for (const MountEntry &m : all) {
        if (isPseudo(m))
            continue;
        // A later mount on the same folder replaces the earlier one, because it hides it.
        for (qsizetype i = 0; i < result.size(); ++i)
            if (result[i].mountPoint == m.mountPoint) {
                result.removeAt(i);
                break;
            }
        result.append(m);
    }
    std::sort(result.begin(), result.end(),
              [](const MountEntry &a, const MountEntry &b) { return a.mountPoint < b.mountPoint; });
    // After sorting, "/" comes first whenever it is present. If it was filtered out, its mountinfo
    // entry is put back, or an entry with only the mount point when there is none.
    if (result.isEmpty() || result.first().mountPoint != QLatin1String("/")) {
        MountEntry root;
        root.mountPoint = QStringLiteral("/");
        for (const MountEntry &m : all)
            if (m.mountPoint == root.mountPoint)
                root = m;
        result.prepend(root);
    }
    return result;
}

bool mountOf(const QString &path, MountEntry &out)
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Symlinks are resolved when the path exists; otherwise the cleaned absolute path is compared
    // as given.
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    if (!canonical.isEmpty())
        clean = canonical;
    bool found = false;
    for (const MountEntry &m : parseMountInfo(f.readAll())) {
        const bool inside = m.mountPoint == QLatin1String("/") || clean == m.mountPoint ||
                            clean.startsWith(m.mountPoint + QLatin1Char('/'));
        // Keeps the longest containing mount point; ">=" lets a later mount on the same folder
        // win, as in mountedVolumes.
        if (inside && (!found || m.mountPoint.size() >= out.mountPoint.size())) {
            out = m;
            found = true;
        }
    }
    return found;
}

// Checks in order network types, memory types, optical media, then the kernel's removable flag;
// everything else is Fixed.
DriveKind driveKind(const MountEntry &m)
{
    static const QSet<QString> network = {
        QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"), QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("ncpfs"), QStringLiteral("9p"), QStringLiteral("afs"),
        QStringLiteral("ceph"), QStringLiteral("glusterfs"), QStringLiteral("fuse.sshfs"),
        QStringLiteral("davfs"), QStringLiteral("fuse.davfs2")};
    if (network.contains(m.fsType))
        return DriveKind::Network;
    if (m.fsType == QLatin1String("tmpfs") || m.fsType == QLatin1String("ramfs"))
        return DriveKind::Ram;
    if (m.fsType == QLatin1String("iso9660") || m.fsType == QLatin1String("udf") ||
        m.source.startsWith(QLatin1String("/dev/sr")))
        return DriveKind::CdRom;
    if (m.major != 0) {
        // The whole disk of a partition carries the removable flag.
        QString dev = QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(m.major).arg(m.minor)).canonicalFilePath();
        if (!dev.isEmpty()) {
            if (QFileInfo::exists(dev + QStringLiteral("/partition")))
                dev = QFileInfo(dev).path();
            QFile removable(dev + QStringLiteral("/removable"));
            if (removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1")
                return DriveKind::Removable;
        }
    }
    return DriveKind::Fixed;
}

// Reads the first 4096 bytes once and tries the parsers in a fixed order, the first to accept
// wins. NTFS and exFAT are matched by name first, then ISO 9660, then FAT by boot signature, then
// the Linux file systems.
bool identifyVolume(const ReadAt &read, VolumeIdent &out)
{
    out = VolumeIdent();
    const QByteArray bs = read(0, 4096);
    if (identifyNtfs(read, bs, out) || identifyExFat(read, bs, out) || identifyIso(read, out) ||
        identifyFat(read, bs, out) || identifyLinuxFs(read, bs, out))
        return true;
    // Clears out again so a failed attempt leaves a default result.
    out = VolumeIdent();
    return false;
}

bool identifyVolumeFile(const QString &path, VolumeIdent &out)
{
    // Block devices count as sequential to QFile, so read them with pread.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The reader fills the buffer with repeated pread calls and stops at end of file or an error.
    // It returns only the bytes got, so a short or empty result shows the end.
    const bool ok = identifyVolume([fd](qint64 offset, qint64 length) -> QByteArray {
        if (offset < 0 || length <= 0)
            return QByteArray();
        QByteArray buf(qsizetype(length), '\0');
        qint64 got = 0;
        while (got < length) {
            const ssize_t n = ::pread(fd, buf.data() + got, size_t(length - got), off_t(offset + got));
            if (n <= 0)
                break;
            got += n;
        }
        buf.resize(qsizetype(got));
        return buf;
    }, out);
    ::close(fd);
    return ok;
}

// Keeps only hex digits. A FAT UUID "1234-ABCD" gives 0x1234ABCD. A 16-digit NTFS UUID gives its
// last eight digits, and any other UUID its first eight.
quint32 serialFromUuid(const QString &uuid, const QString &fsType)
{
    QString hex;
    for (QChar c : uuid)
        if (c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'))
            hex += c;
    if (hex.isEmpty())
        return 0;
    if (fsType == QLatin1String("ntfs") || fsType == QLatin1String("ntfs3") || fsType == QLatin1String("NTFS"))
        hex = hex.right(8);
    else
        hex = hex.left(8);
    return hex.toUInt(nullptr, 16);
}

QString windowsFileSystemName(const QString &t)
{
    if (t == QLatin1String("vfat") || t == QLatin1String("msdos"))
        return QStringLiteral("FAT32");
    if (t == QLatin1String("ntfs") || t == QLatin1String("ntfs3"))
        return QStringLiteral("NTFS");
    if (t == QLatin1String("exfat"))
        return QStringLiteral("exFAT");
    if (t == QLatin1String("iso9660"))
        return QStringLiteral("CDFS");
    if (t == QLatin1String("udf"))
        return QStringLiteral("UDF");
    return t;
}

// Free counts the blocks available to unprivileged users (f_bavail), so it can be below the file
// system's real free space.
void volumeSpace(const QString &mountPoint, qint64 &total, qint64 &free)
{
    struct statvfs s;
    if (statvfs(QFile::encodeName(mountPoint).constData(), &s) != 0) {
        total = free = -1;
        return;
    }
    total = qint64(s.f_blocks) * qint64(s.f_frsize);
    free = qint64(s.f_bavail) * qint64(s.f_frsize);
}

VolumeData readVolumeData(const QString &mountPoint)
{
    VolumeData v;
    MountEntry m;
    // The last entry with this mount point counts, matching what the mount list keeps.
    for (const MountEntry &e : mountedVolumes())
        if (e.mountPoint == mountPoint) {
            m = e;
            v.found = true;
        }
    if (!v.found)
        return v;
    v.mountPoint = m.mountPoint;
    v.kind = driveKind(m);
    volumeSpace(m.mountPoint, v.total, v.free);
    v.fileSystem = windowsFileSystemName(m.fsType);
    // Only mounts backed by a device node can be read for a label and serial; others keep the
    // Linux-side file-system name.
    if (!m.source.startsWith(QLatin1String("/dev/")))
        return v;
    VolumeIdent ident;
    if (identifyVolumeFile(m.source, ident)) {
        v.fileSystem = ident.fileSystem;
        v.label = ident.label;
        v.serial = ident.serial;
        return v;
    }
    // The device cannot be read (no permission, or a file system read here by name only):
    // udev's links still name its label and UUID.
    v.label = linkNameFor(QStringLiteral("by-label"), m.source);
    v.serial = serialFromUuid(linkNameFor(QStringLiteral("by-uuid"), m.source), m.fsType);
    return v;
}

} // namespace platform
