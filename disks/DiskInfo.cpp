/*
 * Reads a drive's volume data through the platform volume functions, or through replaceable static
 * sources when those are set. SetDisk copies every field from one lookup, so the fields describe
 * one drive, and leaves them untouched when the mount point is not found.
 */
#include "disks/DiskInfo.h"

#include "platform/system/Volumes.h"

namespace drive {

TDiskInfo::TDiskInfo()
{
    SetDisk(QStringLiteral("/"));
}

std::function<QStringList()> &TDiskInfo::DriveSource()
{
    static std::function<QStringList()> source;
    return source;
}

std::function<platform::VolumeData(const QString &)> &TDiskInfo::VolumeSource()
{
    static std::function<platform::VolumeData(const QString &)> source;
    return source;
}

QStringList TDiskInfo::Drives()
{
    if (DriveSource())
        return DriveSource()();
    QStringList result;
    for (const platform::MountEntry &m : platform::mountedVolumes())
        result << m.mountPoint;
    return result;
}

QString TDiskInfo::FormatSerial(quint32 serial)
{
    const QString hex = QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
    // For example, 0x11DD026F gives "11DD-026F", and 0xFF is padded to "0000-00FF".
    return hex.left(4) + QLatin1Char('-') + hex.mid(4);
}

void TDiskInfo::SetDisk(const QString &mountPoint)
{
    const platform::VolumeData v = VolumeSource() ? VolumeSource()(mountPoint) : platform::readVolumeData(mountPoint);
    if (!v.found)
        return;
    disk_ = v.mountPoint;
    serial_ = v.serial;
    label_ = v.label;
    fileSystem_ = v.fileSystem;
    type_ = TDriveType(int(v.kind));
    size_ = v.total;
    free_ = v.free;
}

} // namespace drive
