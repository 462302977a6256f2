#pragma once
// The note row of a record whose note lives in the info table (cassettes, books, CDs): the
// record points at it by "InfoID", and the info table is linked to the record by that field.
#include <QString>

namespace platform::db {
class TDataSet;
class TTable;
} // namespace platform::db

namespace kit {

// When the record's InfoID is 0 or empty: unlinks the info table, appends and posts an empty
// row, sets the record's InfoID to its ID and posts the record, and links the info table again
// (on the master fields it had), so the note editor sees the new row. It all runs in one
// transaction unless one is already open; on failure it rolls back, relinks the info table and
// throws. Returns the record's InfoID (the old one when it had a row already).
qint64 EnsureNoteRow(platform::db::TDataSet *record, platform::db::TTable *info,
                     const QString &infoIdField = QStringLiteral("InfoID"),
                     const QString &idField = QStringLiteral("ID"));

} // namespace kit
