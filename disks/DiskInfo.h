#pragma once
// The volume data of a drive as the disks table keeps it: type, label, serial number, file system
// and space.
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
struct VolumeData;
}

namespace drive {

// Drive type codes as the disks table stores them.
enum TDriveType { dtUnknown = 0, dtNoDrive = 1, dtFloppy = 2, dtFixed = 3, dtNetwork = 4, dtCDROM = 5, dtRAM = 6 };

// Volume data of one drive. A drive is a mounted file system, named by its mount point.
class TDiskInfo {
public:
    TDiskInfo(); // the root file system

    QString Disk() const { return disk_; }
    // Selects a drive and reads all its data at once. A folder that is no mount point is ignored
    // and nothing changes.
    void SetDisk(const QString &mountPoint);

    QString SerialNumberStr() const { return FormatSerial(serial_); }
    quint32 SerialNumber() const { return serial_; }
    QString VolumeLabel() const { return label_; }
    QString FileSystem() const { return fileSystem_; }
    TDriveType DriveType() const { return type_; }
    qint64 DiskSize() const { return size_; } // -1 when it cannot be read
    qint64 DiskFree() const { return free_; } // -1 when it cannot be read

    // The drives to offer: mount points of the mounted file systems, "/" first.
    static QStringList Drives();

    // "11DD-026F": eight upper-case hex digits, most significant first, a dash after four.
    static QString FormatSerial(quint32 serial);

    // Where drives and their volume data come from; empty: the mounted file systems. Tests put
    // folders and image files here.
    static std::function<QStringList()> &DriveSource();
    static std::function<platform::VolumeData(const QString &drive)> &VolumeSource();

private:
    QString disk_;
    quint32 serial_ = 0;
    QString label_;
    QString fileSystem_;
    TDriveType type_ = dtUnknown;
    qint64 size_ = -1;
    qint64 free_ = -1;
};

} // namespace drive
