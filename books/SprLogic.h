#pragma once
// The rules of the books reference lists that do not need a window: the volume count of a
// literary series, deleting a work with everything that points at it, the entries the tree
// popup adds, and the partial-key search of the name box.
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace platform::db {
class TDataSet;
class TSession;
} // namespace platform::db

namespace leaf {

// The larger of the stored volume count (the Volumes text, may be empty) and the number of works
// directly in the series; nothing when the stored text is not a number (it is left as it is).
std::optional<int> VolumeCount(const QString &stored, int works);

// Counts the works of the series and stores the volume count (one statement, values bound).
// Any error is swallowed and leaves Volumes as it was; returns whether it was written.
bool CountVolumes(platform::db::TSession &session, qint64 serieId);

// Deletes a work: its links to books, its authors, translators and awards, and the work, in one
// transaction (all or nothing). Throws EDatabaseError.
void DeleteWork(platform::db::TSession &session, qint64 workId);

// Appends an entry to a tree dataset (genres or literary series) and posts it: listField takes
// name; parent null makes a top-level entry, otherwise the parent field takes it.
void AppendTreeEntry(platform::db::TDataSet &ds, const QString &listField, const QString &parentField,
                     const QString &name, const QVariant &parent);

// Positions ds on the first visible row whose field starts with text (letter case as typed;
// quotes, "%" and "_" are plain characters). false when none does (the row stays).
bool LocateNamePrefix(platform::db::TDataSet &ds, const QString &fieldName, const QString &text);

// A link address the desktop may open: http, https, ftp and mailto only.
bool SafeLinkAddress(const QString &address);

} // namespace leaf
