#pragma once
// DOS date-time stamps, the file times the stored folder trees keep.
#include <QDate>
#include <QDateTime>
#include <QtGlobal>

namespace platform {

// DOS date-time: date in the high 16 bits (years since 1980 << 9 | month << 5 | day),
// time in the low 16 bits (hour << 11 | minute << 5 | seconds / 2), local time.
// Only 1980-01-01 to 2107-12-31 can be represented; 0 stands for "no time".

// Packs a local date and time; 0 when it is invalid or out of range.
quint32 dosDateTimeFromLocal(const QDateTime &local);
// Packs seconds since the Unix epoch, taken as local time; 0 when out of range.
quint32 dosDateTimeFromUnix(qint64 secondsSinceEpoch);
// Unpacks; an invalid QDateTime when the fields are not a real date and time.
QDateTime dosDateTimeToLocal(quint32 dos);
// The date part alone; an invalid QDate when it is not a real date.
QDate dosDateToDate(quint32 dos);

} // namespace platform
