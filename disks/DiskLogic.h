#pragma once
// The rules of the disk catalogue that need no window: the list query and its sortable fields,
// the column layout's names, new disk numbers, the removal of a whole disk set, the category
// filter's keys and the texts of volume data.
#include "kit/filter/ListStatement.h"
#include "kit/grid/GridLayout.h"
#include "kit/listwindow/ListOrder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform::db {
class TSession;
}

namespace drive {

class TDiskInfo;

// The disk list's statement: the main disk of every set; no filter.
const kit::TListStatement &DiskListStatement();
// The list's sortable fields (the state's and the category's names sort by their columns).
kit::TOrderFields DiskOrderFields(const QStringList &listFieldNames);

// Registry names of the list's column layout.
const kit::TGridLayoutNames &DiskLayoutNames();

// The greatest all-digit disk number (kit::NextNumber gives the next one).
QString MaxDiskNumberSql();

// Stores a scan on a disk's row: its volume data (sizes in whole kilobytes, the drive letter or
// null) and its packed folder tree in place of the one stored before, in one transaction.
void SaveScannedDisk(platform::db::TSession &session, qint64 diskId, const TDiskInfo &volume, const QByteArray &tree);

// Removes a disk set: the pictures, the stored trees of every member, the parameters and the
// member rows, in one transaction (nothing is removed when a statement fails).
void DeleteDiskSet(platform::db::TSession &session, qint64 mainDiskId);

// A category key and the keys of its sub-categories, as the category table holds them.
struct TCategoryRow {
    qint64 Id = 0;
    qint64 Parent = 0;
};
// The category and every category below it, depth first, children in the rows' order. A loop
// in the parent links is walked once.
QList<qint64> CategoryWithDescendants(const QList<TCategoryRow> &rows, qint64 id);

// The one character the disks table keeps for a drive: the letter of a drive named as "C:" (a
// colon and a slash or backslash may follow), upper case; empty for a mount point, which no
// single character identifies.
QString DriveLetter(const QString &drive);

// The seven drive type names of the message "DiskType" (missing ones blank).
QStringList DriveTypeNames(const QString &message);
// Bytes as whole mebibytes / kibibytes (64-bit division; a negative size gives 0).
qint64 WholeMegabytes(qint64 bytes);
qint64 WholeKilobytes(qint64 bytes);
// A size in kilobytes with thousands separators, at least eight characters wide.
QString FormatKilobytes(qint64 bytes);
// The date of a DOS date-time; blank for 0 or an invalid date.
QString DosDateText(quint32 dosTime);

} // namespace drive
