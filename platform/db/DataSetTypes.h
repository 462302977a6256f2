#pragma once
// The names fields, links and datasets share: errors, states, kinds, options and bookmarks.
#include <QString>
#include <QtGlobal>

#include <stdexcept>

namespace platform::db {

// What a database result code says of the file. InUse: another connection or program holds it
// (busy, locked); the file itself is sound, and the same step can succeed once it is let go.
// Damaged: the file is damaged or is no database at all. The one place these codes are sorted.
enum class TFileFault { None, InUse, Damaged };
inline TFileFault FileFaultOf(int code)
{
    switch (code & 0xff) { // the primary code of an extended one
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        return TFileFault::InUse;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return TFileFault::Damaged;
    default:
        return TFileFault::None;
    }
}

// Errors of the dataset layer: a readable message for the user, with the database's own result
// code when the database refused (0 for the layer's own errors).
class EDatabaseError : public std::runtime_error {
public:
    // reason: the message without the name of the dataset it happened to, for a caller that
    // names the list the user sees instead.
    explicit EDatabaseError(const QString &message, int code = 0, const QString &reason = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_reason(reason), m_code(code) {}
    QString message() const { return m_message; }
    QString reason() const { return m_reason.isEmpty() ? m_message : m_reason; }
    int code() const { return m_code; }
    // The file is held by another connection or program (see TFileFault).
    bool InUse() const { return FileFaultOf(m_code) == TFileFault::InUse; }

private:
    QString m_message;
    QString m_reason;
    int m_code = 0;
};

// Thrown by an event handler (BeforeDelete, BeforePost, BeforeInsert, BeforeEdit, BeforeOpen)
// to stop the operation silently: the operation returns without a change and without an error.
class EAbort : public std::runtime_error {
public:
    EAbort() : std::runtime_error("Operation aborted") {}
};
[[noreturn]] void Abort();

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

enum TFieldKind { fkData, fkCalculated, fkLookup };

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
using TLocateOptions = unsigned;

// A record's position that survives moves and Refresh (a table's rowid, a query row's number).
struct TBookmark {
    qint64 id = 0;
    bool valid = false;
    bool operator==(const TBookmark &o) const { return valid == o.valid && id == o.id; }
    bool operator!=(const TBookmark &o) const { return !(*this == o); }
};

} // namespace platform::db
