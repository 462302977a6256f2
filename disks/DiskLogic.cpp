/*
 * Holds the disk catalogue's rules that need no window: the list query, its sort columns and the
 * grid's registry names, together with the database writes for a scanned disk and for removing a
 * whole set. It also has the walk of the category tree for a filter and small helpers that turn
 * volume data into column values or display text. SaveScannedDisk relies on DriveLetter and
 * WholeKilobytes to shape what it stores.
 */
#include "disks/DiskLogic.h"

#include "kit/catalogue/CatalogueData.h"
#include "disks/DiskInfo.h"

#include "platform/core/DosDateTime.h"
#include "platform/db/Db.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace drive {

using namespace platform::db;

const kit::TListStatement &DiskListStatement()
{
    // The condition "d.F_MAINDISKID is null" keeps only rows that point at no main disk, so each
    // set shows once through its main disk; "order by 1" sorts by the first selected column,
    // d.F_DISKID.
    static const kit::TListStatement statement({
        QStringLiteral("SELECT d.F_DISKID, d.F_STATEID, d.F_PLACEID, d.F_DISKSERIE, d.F_DISKNUM, d.F_DISKNAME, "
                       "d.F_DISKSIZE, d.F_DISKFREE, d.F_DISKLETTER, d.F_FOLDERS, d.F_FILES, d.F_DISKTYPE, "
                       "d.F_DATERETURN, d.F_CATEGORYID, d.F_DISKCOUNT, d.F_DISKNOM, d.F_MAINDISKID, d.F_DISKFS, "
                       "d.F_LABEL, T_state.NAME, T_state.LINECOLOR, T_Category.F_CATEGORYNAME Category"),
        QStringLiteral("FROM \"T_DISKS\" d"),
        QStringLiteral("   LEFT JOIN \"STATES\" T_state ON (d.F_STATEID = T_state.ID)"),
        QStringLiteral("   LEFT JOIN \"T_CATEGORY\" T_Category ON (d.F_CATEGORYID = T_Category.F_CATEGORYID)"),
        kit::TListStatement::WherePlace(),
        QString(),
        kit::TListStatement::OrderPlace(),
    }, QStringLiteral("d.F_MAINDISKID is null"), QStringLiteral("order by 1"));
    return statement;
}

kit::TOrderFields DiskOrderFields(const QStringList &listFieldNames)
{
    kit::TOrderFields f(listFieldNames);
    // These two keys name columns of the joined tables, so sorting by them uses the state's and
    // the category's own columns rather than a column of the disk table.
    f.Qualified.insert(QStringLiteral("name"), QStringLiteral("\"T_state\".\"NAME\""));
    f.Qualified.insert(QStringLiteral("category"), QStringLiteral("\"T_Category\".\"F_CATEGORYNAME\""));
    // Every other name starting with "F_" (any case) maps its lower-case form to the disk table's
    // column, e.g. "F_DISKNAME" gives key "f_diskname" and "\"d\".\"F_DISKNAME\"". F_CATEGORYNAME
    // is left out because it comes from T_Category; compare returns nonzero only when the names
    // differ.
    for (const QString &n : listFieldNames)
        if (n.startsWith(QLatin1String("F_"), Qt::CaseInsensitive) && n.compare(QLatin1String("F_CATEGORYNAME"), Qt::CaseInsensitive))
            f.Qualified.insert(n.toLower(), QStringLiteral("\"d\".\"%1\"").arg(n));
    return f;
}

const kit::TGridLayoutNames &DiskLayoutNames()
{
    static const kit::TGridLayoutNames n{QStringLiteral("DGridFld"), 5, QStringLiteral("DataGridAutoFit"),
                                         QStringLiteral("DataGridRowHeight"), QStringLiteral("DataGS"),
                                         QStringLiteral("MainQuery"), false};
    return n;
}

QString MaxDiskNumberSql() { return kit::MaxNumberSql(QStringLiteral("T_DISKS"), QStringLiteral("F_DISKNUM"), 18); }

void SaveScannedDisk(TSession &session, qint64 diskId, const TDiskInfo &volume, const QByteArray &tree)
{
    // An empty result, as for a mount point, is stored as SQL null rather than an empty string.
    const QString letter = DriveLetter(volume.Disk());
    // The update, the delete and the insert are committed together by t.Commit().
    TTransaction t(session);
    session.ExecSQL(QStringLiteral("Update T_DISKS Set F_DISKSERIE = ?, F_LABEL = ?, F_DISKSIZE = ?, F_DISKFREE = ?, "
                                   "F_DISKLETTER = ?, F_DISKFS = ?, F_DISKTYPE = ? Where F_DISKID = ?"),
                    {volume.SerialNumberStr(), volume.VolumeLabel(), WholeKilobytes(volume.DiskSize()),
                     WholeKilobytes(volume.DiskFree()), letter.isEmpty() ? QVariant() : QVariant(letter),
                     volume.FileSystem(), int(volume.DriveType()), diskId});
    // The old tree is deleted before the insert, so after this call the disk has exactly one
    // T_STRUCTURE row, the new tree.
    session.ExecSQL(QStringLiteral("Delete From T_STRUCTURE Where F_DISKID = ?"), {diskId});
    session.ExecSQL(QStringLiteral("Insert Into T_STRUCTURE(F_DISKID, F_DISKSTRU) Values(?, ?)"), {diskId, tree});
    t.Commit();
}

void DeleteDiskSet(TSession &session, qint64 mainDiskId)
{
    TTransaction t(session);
    // The subquery selects the main disk and every disk whose F_MAINDISKID points at it, so each
    // statement binds mainDiskId twice. T_DISKS is deleted last because the subquery reads it;
    // deleting it first would leave the other deletes matching nothing.
    const QString members = QStringLiteral("Select F_DISKID From T_DISKS Where F_DISKID = ? Or F_MAINDISKID = ?");
    session.ExecSQL(QStringLiteral("Delete From T_IMAGE Where F_DISKID In (%1)").arg(members), {mainDiskId, mainDiskId});
    session.ExecSQL(QStringLiteral("Delete From T_STRUCTURE Where F_DISKID In (%1)").arg(members), {mainDiskId, mainDiskId});
    session.ExecSQL(QStringLiteral("Delete From CROSSPARAM Where DiskID In (%1)").arg(members), {mainDiskId, mainDiskId});
    session.ExecSQL(QStringLiteral("Delete From T_DISKS Where F_DISKID = ? Or F_MAINDISKID = ?"), {mainDiskId, mainDiskId});
    t.Commit();
}

QList<qint64> CategoryWithDescendants(const QList<TCategoryRow> &rows, qint64 id)
{
    QList<qint64> out;
    QSet<qint64> seen;
    // seen stops endless recursion when parent links form a loop and lists a key only once even if
    // it is reached twice. Rows {2,1}, {3,2}, {4,1} with id 1 give 1, 2, 3, 4.
    std::function<void(qint64)> walk = [&](qint64 key) {
        if (seen.contains(key))
            return;
        seen.insert(key);
        out << key;
        for (const TCategoryRow &r : rows)
            if (r.Parent == key && r.Id != key)
                walk(r.Id);
    };
    walk(id);
    return out;
}

QStringList DriveTypeNames(const QString &message)
{
    QStringList names = message.split(QLatin1Char(','));
    for (QString &n : names)
        n = n.trimmed();
    // Short lists are padded with blanks and longer ones cut to seven: "A, B" gives "A", "B" and
    // five empty names.
    while (names.size() < 7)
        names << QString();
    return names.mid(0, 7);
}

// Integer division truncates: 1572864 bytes give 1; zero and negative sizes give 0.
qint64 WholeMegabytes(qint64 bytes) { return bytes > 0 ? bytes / 1048576 : 0; }

qint64 WholeKilobytes(qint64 bytes) { return bytes > 0 ? bytes / 1024 : 0; }

QString FormatKilobytes(qint64 bytes)
{
    // Adding 512 rounds to the nearest kilobyte: 1535 bytes give 1 and 1536 give 2. The positive
    // field width pads on the left to eight characters.
    const qint64 kb = (bytes + 512) / 1024;
    return QStringLiteral("%1").arg(QLocale().toString(kb), 8);
}

QString DosDateText(quint32 dosTime)
{
    const QDate d = platform::dosDateToDate(dosTime);
    if (dosTime == 0 || !d.isValid())
        return QString();
    return QLocale().toString(d, QLocale::ShortFormat);
}

QString DriveLetter(const QString &drive)
{
    // Accepts "C:", "c:\" or "d:/" and returns the upper-case letter; "C" without a colon or
    // "C:\Mount" give an empty string.
    static const QRegularExpression letter(QStringLiteral("^([A-Za-z]):[\\\\/]?$"));
    const QRegularExpressionMatch m = letter.match(drive);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

} // namespace drive
