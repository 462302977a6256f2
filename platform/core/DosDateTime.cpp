/*
 * Packs local dates and times into 32-bit DOS stamps and unpacks them. The input is either a Qt
 * date-time or Unix seconds converted by the C library, and both go through one helper that
 * rejects years the stamp cannot hold.
 */
#include "platform/core/DosDateTime.h"

#include <ctime>

namespace platform {

namespace {

quint32 pack(int year, int month, int day, int hour, int minute, int second)
{
    // The year field has 7 bits, so 1980 + 127 = 2107 is the last year that fits.
    if (year < 1980 || year > 2107)
        return 0;
    const quint32 date = quint32(year - 1980) << 9 | quint32(month) << 5 | quint32(day);
    // Seconds get only 5 bits and are halved: 31 and 30 both pack to 15 and unpack as 30.
    const quint32 time = quint32(hour) << 11 | quint32(minute) << 5 | quint32(second / 2);
    return date << 16 | time;
}

} // namespace

quint32 dosDateTimeFromLocal(const QDateTime &local)
{
    if (!local.isValid())
        return 0;
    const QDateTime t = local.toLocalTime();
    const QDate d = t.date();
    const QTime tm = t.time();
    return pack(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second());
}

quint32 dosDateTimeFromUnix(qint64 secondsSinceEpoch)
{
    // The scanner calls this once per entry, so it goes straight to the C library.
    const time_t t = time_t(secondsSinceEpoch);
    // time_t may be narrower than 64 bits, and a value that does not survive the conversion is out
    // of range.
    if (qint64(t) != secondsSinceEpoch)
        return 0;
    struct tm parts;
    if (!localtime_r(&t, &parts))
        return 0;
    return pack(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                parts.tm_sec > 59 ? 59 : parts.tm_sec);
}

QDate dosDateToDate(quint32 dos)
{
    const int date = int(dos >> 16);
    return QDate(1980 + (date >> 9), (date >> 5) & 0x0f, date & 0x1f);
}

QDateTime dosDateTimeToLocal(quint32 dos)
{
    const QDate d = dosDateToDate(dos);
    const int time = int(dos & 0xffff);
    const QTime t(time >> 11, (time >> 5) & 0x3f, (time & 0x1f) * 2);
    // A stamp of 0 has month 0 and day 0, so it unpacks to an invalid result.
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t, Qt::LocalTime);
}

} // namespace platform
