#pragma once
// Mounted file systems: the list, a path's mount, and each volume's label, serial number and space.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace platform {

// One mounted file system, as /proc/self/mountinfo tells it.
struct MountEntry {
    QString mountPoint;
    QString source;   // the device ("/dev/sda1"), or "server:/export", or "tmpfs"
    QString fsType;   // the Linux name ("ext4", "vfat", "nfs4")
    unsigned major = 0, minor = 0;
};

// Parses the text of a mountinfo file; octal escapes in paths are decoded.
QList<MountEntry> parseMountInfo(const QByteArray &text);
// Mounted file systems a user would call drives: kernel and container pseudo file systems are
// left out, and of several mounts on one folder the last one counts. "/" is always listed.
QList<MountEntry> mountedVolumes();
// The mount a path is on (the longest mount point containing it); false when none.
bool mountOf(const QString &path, MountEntry &out);

// Drive types in the numbering the disk catalogue stores.
enum class DriveKind { Unknown = 0, NoDrive = 1, Removable = 2, Fixed = 3, Network = 4, CdRom = 5, Ram = 6 };
DriveKind driveKind(const MountEntry &mount);

// Volume data read from the file system's own structures.
struct VolumeIdent {
    QString fileSystem; // "FAT", "FAT32", "exFAT", "NTFS", "CDFS"; "ext4", "xfs", "btrfs"
    QString label;
    quint32 serial = 0; // the number Windows shows for the same medium
};

// Reads bytes at an offset of a device or image; fewer (or none) at its end or on error.
using ReadAt = std::function<QByteArray(qint64 offset, qint64 length)>;
// Recognises FAT12/16/32, exFAT, NTFS and ISO 9660 (with Joliet), and ext2/3/4, XFS and btrfs
// (whose number comes from their UUID); false for anything else.
bool identifyVolume(const ReadAt &read, VolumeIdent &out);
// The same on a device node or an image file.
bool identifyVolumeFile(const QString &path, VolumeIdent &out);

// A stable 32-bit number from a file system UUID text: for FAT and exFAT their serial itself,
// for NTFS its low half, otherwise the first eight hex digits; 0 without digits.
quint32 serialFromUuid(const QString &uuid, const QString &fsType);
// The Windows name of a Linux file system type where one exists ("vfat" -> "FAT32").
QString windowsFileSystemName(const QString &linuxType);

// Total size and the space the user may use, in bytes; -1 when they cannot be read.
void volumeSpace(const QString &mountPoint, qint64 &total, qint64 &free);

// Everything the disk catalogue records about the volume mounted at a folder.
struct VolumeData {
    bool found = false; // false: no such mount
    QString mountPoint;
    QString fileSystem;
    QString label;
    quint32 serial = 0;
    DriveKind kind = DriveKind::Unknown;
    qint64 total = -1;
    qint64 free = -1;
};
VolumeData readVolumeData(const QString &mountPoint);

} // namespace platform
