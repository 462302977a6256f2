/*
 * Converts values between three forms: what callers give a field, the form it is stored in, and
 * the text shown to the user. toStored() hands a value to StoredForm, which picks one conversion
 * per field type and throws EDatabaseError naming the field when the value cannot be taken.
 * fromStored() turns a stored value back into the field type's Qt value and never throws: data it
 * cannot read comes back unchanged or as null. Dates are stored as "yyyy-MM-dd" text, times as
 * "HH:mm:ss", date-times as "yyyy-MM-dd HH:mm:ss" and Booleans as 0/1. formatValue() builds the
 * display text from DisplayFormat, and the As* accessors go through getAsVariant() and
 * setAsVariant().
 */
#include "platform/db/Field.h"

#include "platform/db/Filter.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace platform::db {

namespace {

// A fraction rounded to a whole number; false when it has none (not finite, or beyond what a
// 64-bit integer holds), which a file may well store in an integer column.
bool roundedWhole(double d, qint64 &out)
{
    // Only values strictly between -2^63 and 2^63 are taken, so llround cannot overflow. Halves
    // round away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (!std::isfinite(d) || d <= -9223372036854775808.0 || d >= 9223372036854775808.0)
        return false;
    out = std::llround(d);
    return true;
}

// Each run of one letter, matched without case, becomes one Qt pattern. Punctuation does not clear
// afterHour. For example, "dd/mm/yy hh:nn" becomes "dd/MM/yy hh:mm", and in "hh:mm" the "mm" means
// minutes.
QString delphiToQtFormat(const QString &f)
{
    // Letters match without case; "m" after an hour means minutes, "n" is always minutes.
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        qsizetype j = i;
        while (j < f.size() && f[j].toLower() == c)
            ++j;
        const qsizetype n = j - i;
        const QString run = f.mid(i, n);
        if (c == QLatin1Char('d')) {
            out += QString(n, QLatin1Char('d'));
            afterHour = false;
        } else if (c == QLatin1Char('y')) {
            // A run of three or more y's gives a four-digit year; one or two give two digits.
            out += QString(n >= 3 ? 4 : 2, QLatin1Char('y'));
            afterHour = false;
        } else if (c == QLatin1Char('m')) {
            // At most four letters: "MMMM" is Qt's full month name.
            out += QString(std::min<qsizetype>(n, 4), afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (c == QLatin1Char('n')) {
            out += QString(std::min<qsizetype>(n, 2), QLatin1Char('m'));
        } else if (c == QLatin1Char('h')) {
            out += QString(std::min<qsizetype>(n, 2), QLatin1Char('h'));
            afterHour = true;
        } else if (c == QLatin1Char('s')) {
            out += QString(std::min<qsizetype>(n, 2), QLatin1Char('s'));
            afterHour = false;
        } else if (c.isLetter()) {
            // Any other letter is quoted, so Qt prints it as literal text.
            out += QLatin1Char('\'') + run + QLatin1Char('\'');
        } else {
            out += run;
        }
        i = j;
    }
    return out;
}

QDate parseDate(const QString &s0)
{
    const QString s = s0.trimmed();
    if (s.isEmpty())
        return QDate();
    // The stored form, read digit by digit: the general parser costs far more per value.
    const auto digit = [&s](int i) { return s[i] >= u'0' && s[i] <= u'9' ? s[i].unicode() - u'0' : -1; };
    // Only the first ten characters are checked, so the stored form with a time after it also
    // takes this path.
    if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
        const int k[] = {digit(0), digit(1), digit(2), digit(3), digit(5), digit(6), digit(8), digit(9)};
        if (std::all_of(std::begin(k), std::end(k), [](int v) { return v >= 0; })) {
            const QDate iso(k[0] * 1000 + k[1] * 100 + k[2] * 10 + k[3], k[4] * 10 + k[5], k[6] * 10 + k[7]);
            // An impossible date such as month 13 falls through to the slower parsers below.
            if (iso.isValid())
                return iso;
        }
    }
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        return d;
    // Day-first forms with '.', '/' or '-', then year-first forms. Text that matches none of them
    // gives an invalid date.
    for (const char *fmt : {"d.M.yyyy", "d/M/yyyy", "d-M-yyyy", "yyyy/M/d", "yyyy.M.d", "d.M.yy"}) {
        d = QDate::fromString(s, QLatin1String(fmt));
        if (d.isValid()) {
            // Qt reads "yy" as a year from 1900 to 1999, so years below 1930 move on a century:
            // "5.3.29" becomes 2029, while "5.3.30" stays 1930.
            if (d.year() < 1930 && QLatin1String(fmt) == QLatin1String("d.M.yy"))
                d = d.addYears(100);
            return d;
        }
    }
    return QDate();
}

QTime parseTime(const QString &s0)
{
    const QString s = s0.trimmed();
    // Seconds are optional, and milliseconds are accepted only after seconds.
    for (const char *fmt : {"H:mm:ss", "H:mm", "H:mm:ss.zzz"}) {
        const QTime t = QTime::fromString(s, QLatin1String(fmt));
        if (t.isValid())
            return t;
    }
    return QTime();
}

QDateTime parseDateTime(const QString &s0)
{
    const QString s = s0.trimmed();
    if (s.isEmpty())
        return QDateTime();
    // Tries the stored form first, then ISO with 'T', then a date and an optional time split at
    // the first space, using any form parseDate() takes.
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid())
        return dt;
    dt = QDateTime::fromString(s, Qt::ISODate);
    if (dt.isValid())
        return dt;
    const int sp = int(s.indexOf(QLatin1Char(' ')));
    const QDate d = parseDate(sp > 0 ? s.left(sp) : s);
    if (!d.isValid())
        return QDateTime();
    QTime t(0, 0);
    if (sp > 0) {
        t = parseTime(s.mid(sp + 1));
        // A time part that does not parse invalidates the whole value instead of falling back to
        // midnight.
        if (!t.isValid())
            return QDateTime();
    }
    return QDateTime(d, t);
}

bool parseBoolText(const QString &s0, bool &out)
{
    const QString s = s0.trimmed().toLower();
    // Any other word is refused, and the caller decides between null and an error.
    if (s == u"true" || s == u"t" || s == u"yes" || s == u"y" || s == u"1" || s == u"on") {
        out = true;
        return true;
    }
    if (s == u"false" || s == u"f" || s == u"no" || s == u"n" || s == u"0" || s == u"off") {
        out = false;
        return true;
    }
    return false;
}

bool parseDouble(const QString &s0, double &out)
{
    QString s = s0.trimmed();
    bool ok = false;
    out = s.toDouble(&ok);
    if (!ok) {
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        out = s.toDouble(&ok);
    }
    return ok;
}

// The stored form of a value for one field type, one step per kind of type; a value the type
// cannot take throws with the field's name.
class StoredForm {
public:
    // Keeps references to the value and the field name, so an instance must not outlive the call
    // that made it, as in toStored().
    StoredForm(const QVariant &v, TFieldType type, int size, const QString &fieldName)
        : m_v(v), m_tid(v.typeId()), m_type(type), m_size(size), m_fieldName(fieldName)
    {
    }

    // Text cut to the field's size; empty text is null.
    QVariant text() const
    {
        QString s = asText();
        // Only ftString is cut: with size 30, a 40-character text keeps its first 30 characters.
        // Memo text is kept whole.
        if (m_type == ftString && m_size > 0 && s.size() > m_size)
            s.truncate(m_size);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }

    // Whole numbers: Booleans as 0/1, fractions rounded.
    QVariant integer() const
    {
        if (m_tid == QMetaType::Bool)
            return qint64(m_v.toBool() ? 1 : 0);
        if (m_tid == QMetaType::Double || m_tid == QMetaType::Float) {
            qint64 n = 0;
            // A fraction is rounded to a whole number (2.5 gives 3); NaN, infinity or anything out
            // of range throws.
            if (!roundedWhole(m_v.toDouble(), n))
                throw bad(asText());
            return n;
        }
        // Text must already be a whole number: "12" is taken but "12.0" throws, unlike the double
        // 12.0.
        if (isText())
            return fromText<qint64>([](const QString &s, qint64 &n) {
                bool ok = false;
                n = s.toLongLong(&ok);
                return ok;
            });
        bool ok = false;
        const qint64 n = m_v.toLongLong(&ok);
        if (!ok)
            throw bad(asText());
        return n;
    }

    QVariant boolean() const
    {
        if (isText())
            return fromText<qint64>([](const QString &s, qint64 &n) {
                bool b = false;
                if (!parseBoolText(s, b))
                    return false;
                n = b ? 1 : 0;
                return true;
            });
        // Values that are not text go through QVariant::toBool, so any non-zero number is stored
        // as 1.
        return qint64(m_v.toBool() ? 1 : 0);
    }

    QVariant number() const
    {
        // Text goes through parseDouble(), so a decimal comma is accepted.
        if (isText())
            return fromText<double>([](const QString &s, double &d) { return parseDouble(s, d); });
        bool ok = false;
        const double d = m_v.toDouble(&ok);
        if (!ok)
            throw bad(asText());
        return d;
    }

    QVariant date() const
    {
        if (m_tid == QMetaType::QDate)
            return stored(m_v.toDate());
        if (m_tid == QMetaType::QDateTime)
            return m_v.toDateTime().isValid() ? stored(m_v.toDateTime().date()) : QVariant();
        // Any other type, such as a number, is read as text and usually throws as not a date.
        return fromText<QString>([](const QString &s, QString &out) {
            const QDate d = parseDate(s);
            out = d.toString(QStringLiteral("yyyy-MM-dd"));
            return d.isValid();
        });
    }

    QVariant time() const
    {
        if (m_tid == QMetaType::QTime)
            return m_v.toTime().isValid() ? QVariant(m_v.toTime().toString(QStringLiteral("HH:mm:ss"))) : QVariant();
        if (m_tid == QMetaType::QDateTime)
            return m_v.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
        return fromText<QString>([](const QString &s, QString &out) {
            const QTime t = parseTime(s);
            out = t.toString(QStringLiteral("HH:mm:ss"));
            return t.isValid();
        });
    }

    QVariant dateTime() const
    {
        if (m_tid == QMetaType::QDateTime)
            return m_v.toDateTime().isValid()
                       ? QVariant(m_v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                       : QVariant();
        // A date alone is stored at midnight.
        if (m_tid == QMetaType::QDate)
            return m_v.toDate().isValid()
                       ? QVariant(m_v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"))
                       : QVariant();
        return fromText<QString>([](const QString &s, QString &out) {
            const QDateTime dt = parseDateTime(s);
            out = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return dt.isValid();
        });
    }

    // Bytes cut to a bytes field's size; empty is null.
    QVariant bytes() const
    {
        // A value that is not bytes is stored as its text in UTF-8. Only ftBytes is cut to the
        // field's size; blobs are kept whole.
        QByteArray b = m_tid == QMetaType::QByteArray ? m_v.toByteArray() : asText().toUtf8();
        if (m_type == ftBytes && m_size > 0 && b.size() > m_size)
            b.truncate(m_size);
        return b.isEmpty() ? QVariant() : QVariant(b);
    }

private:
    bool isText() const { return m_tid == QMetaType::QString || m_tid == QMetaType::QByteArray; }

    static QVariant stored(const QDate &d)
    {
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
    }

    QString asText() const
    {
        switch (m_tid) {
        case QMetaType::QByteArray: return QString::fromUtf8(m_v.toByteArray());
        case QMetaType::Bool: return m_v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QDate: return m_v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QTime: return m_v.toTime().toString(QStringLiteral("HH:mm:ss"));
        case QMetaType::QDateTime: return m_v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::Double:
        // Fifteen significant digits, so a double such as 0.1 is written as "0.1" and not with
        // binary noise.
        case QMetaType::Float: return QString::number(m_v.toDouble(), 'g', 15);
        default: return m_v.toString();
        }
    }

    // The trimmed text through parse: blank is null, text parse refuses is an error.
    template <class T, class Parse>
    QVariant fromText(Parse parse) const
    {
        // Blank text is null; text that parse refuses throws with the trimmed text in the message.
        const QString s = asText().trimmed();
        if (s.isEmpty())
            return QVariant();
        T out{};
        if (!parse(s, out))
            throw bad(s);
        return out;
    }

    EDatabaseError bad(const QString &text) const
    {
        return EDatabaseError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                                  .arg(text, fieldTypeName(m_type), m_fieldName));
    }

    const QVariant &m_v;
    int m_tid;
    TFieldType m_type;
    int m_size;
    const QString &m_fieldName;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TField

TField::~TField() = default;

int TField::displayWidthChars() const
{
    // DisplayWidth wins. Otherwise strings use their size, capped at 30, or 20 when the size is
    // unknown.
    if (DisplayWidth() > 0)
        return DisplayWidth();
    switch (m_type) {
    case ftString: return m_size > 0 ? std::min(m_size, 30) : 20;
    case ftDate: return 10;
    case ftTime: return 8;
    case ftDateTime: return 19;
    case ftBoolean: return 5;
    case ftSmallint:
    case ftWord: return 6;
    case ftInteger:
    case ftAutoInc:
    case ftLargeint: return 10;
    case ftFloat:
    case ftCurrency: return 10;
    default: return 10;
    }
}

bool TField::IsNull() const { return isNullValue(getAsVariant()); }

QVariant TField::toStored(const QVariant &v) const
{
    // Whatever isNullValue() counts as null is stored as null, for every type.
    if (isNullValue(v))
        return QVariant();
    const StoredForm form(v, m_type, m_size, m_fieldName);
    switch (m_type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftUnknown: return form.text();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc: return form.integer();
    case ftBoolean: return form.boolean();
    case ftFloat:
    case ftCurrency: return form.number();
    case ftDate: return form.date();
    case ftTime: return form.time();
    case ftDateTime: return form.dateTime();
    case ftBlob:
    case ftGraphic:
    case ftBytes: return form.bytes();
    }
    // Reached only for a type the switch does not list; the value passes through unchanged.
    return v;
}

QVariant TField::fromStored(const QVariant &s) const
{
    // This function never throws: stored data it cannot read is returned as it is or as null, so a
    // damaged value can still be shown.
    if (isNullValue(s))
        return QVariant();
    switch (m_type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
        return s.typeId() == QMetaType::QByteArray ? QString::fromUtf8(s.toByteArray()) : s.toString();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        if (s.typeId() == QMetaType::Double) {
            // Out of range: shown as it is stored, never as a wrapped number.
            qint64 n = 0;
            // A double stored in an integer column is rounded when it fits; otherwise the raw
            // double is returned.
            return roundedWhole(s.toDouble(), n) ? QVariant(n) : s;
        }
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        return ok ? QVariant(n) : s;
    }
    case ftBoolean: {
        if (s.typeId() == QMetaType::QString) {
            bool b = false;
            // Stored text is read as a Boolean word, and unknown words give null. Numbers count as
            // true when non-zero.
            return parseBoolText(s.toString(), b) ? QVariant(b) : QVariant();
        }
        return s.toLongLong() != 0;
    }
    case ftFloat:
    case ftCurrency: {
        double d = 0;
        if (s.typeId() == QMetaType::QString)
            return parseDouble(s.toString(), d) ? QVariant(d) : s;
        return s.toDouble();
    }
    case ftDate: {
        const QDate d = parseDate(s.toString());
        // An unreadable date, time or date-time gives null, unlike numbers, which keep the stored
        // text.
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ftTime: {
        const QTime t = parseTime(s.toString());
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case ftDateTime: {
        const QDateTime dt = parseDateTime(s.toString());
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ftBlob:
    case ftGraphic:
    case ftBytes:
        return s.typeId() == QMetaType::QByteArray ? s.toByteArray() : s.toString().toUtf8();
    case ftUnknown:
        break;
    }
    return s;
}

QString TField::formatDisplay(const QVariant &stored) const
{
    // Converts to the typed value first, so formatValue() always sees Qt types (QDate, double and
    // so on).
    return formatValue(fromStored(stored));
}

QString TField::formatValue(const QVariant &v) const
{
    if (isNullValue(v))
        return QString();
    const QString fmt = DisplayFormat();
    switch (m_type) {
    // Without a DisplayFormat, dates are shown day first with dots.
    case ftDate: return v.toDate().toString(fmt.isEmpty() ? QStringLiteral("dd.MM.yyyy") : delphiToQtFormat(fmt));
    case ftTime: return v.toTime().toString(fmt.isEmpty() ? QStringLiteral("HH:mm:ss") : delphiToQtFormat(fmt));
    case ftDateTime:
        return v.toDateTime().toString(fmt.isEmpty() ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : delphiToQtFormat(fmt));
    case ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftFloat:
    case ftCurrency: {
        const double d = v.toDouble();
        if (fmt.isEmpty())
            return QString::number(d, 'g', 15);
        // The number of decimals is the count of characters after the first '.': "#,##0.00" gives
        // 2.
        const qsizetype dot = fmt.indexOf(QLatin1Char('.'));
        const int decimals = dot < 0 ? 0 : int(fmt.size() - dot - 1);
        QString out = QString::number(d, 'f', decimals);
        // A ',' anywhere in the format groups thousands with spaces: 1234567.891 becomes
        // "1234567.89", then "1 234 567.89". A leading '-' never gets a space after it: -1234
        // gives "-1 234".
        if (fmt.contains(QLatin1Char(','))) {
            const qsizetype p = out.indexOf(QLatin1Char('.'));
            qsizetype end = p < 0 ? out.size() : p;
            const qsizetype start = out.startsWith(QLatin1Char('-')) ? 1 : 0;
            for (qsizetype i = end - 3; i > start; i -= 3)
                out.insert(i, QLatin1Char(' '));
        }
        return out;
    }
    // A memo shows only its first line; formatted memos, graphics and blobs show a fixed marker
    // instead of their content.
    case ftMemo: return v.toString().section(QLatin1Char('\n'), 0, 0);
    case ftFmtMemo: return QStringLiteral("(MEMO)");
    case ftGraphic: return QStringLiteral("(GRAPHIC)");
    case ftBlob:
    case ftBytes: return QStringLiteral("(BLOB)");
    default: break;
    }
    // Other types: bytes are decoded as UTF-8, and doubles get fifteen significant digits.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QString TField::Text() const { return getAsString(); }
void TField::SetText(const QString &text) { setAsString(text); }

// Gives the stored-style text (ISO dates, "True" or "False"), not the DisplayFormat text that
// formatValue() builds.
QString TField::getAsString() const
{
    const QVariant v = getAsVariant();
    if (isNullValue(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

void TField::setAsString(const QString &v) { setAsVariant(v); }

// Null gives 0, as does a double that roundedWhole() refuses. Text is tried as a whole number,
// then as a fraction rounded: " 12.6 " gives 13. Text that is neither throws.
qint64 TField::getAsLargeInt() const
{
    const QVariant v = getAsVariant();
    if (isNullValue(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::Double: {
        qint64 n = 0;
        return roundedWhole(v.toDouble(), n) ? n : 0; // no whole number: as blank
    }
    case QMetaType::QString: {
        bool ok = false;
        const QString s = v.toString().trimmed();
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        double d = 0;
        qint64 rounded = 0;
        if (parseDouble(s, d) && roundedWhole(d, rounded))
            return rounded;
        throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    }
    default: return v.toLongLong();
    }
}

int TField::getAsInteger() const { return int(getAsLargeInt()); }
void TField::setAsInteger(const int &v) { setAsVariant(qint64(v)); }
void TField::setAsLargeInt(const qint64 &v) { setAsVariant(v); }

// Null gives 0. Text accepts a decimal comma, and text that is not a number throws.
double TField::getAsFloat() const
{
    const QVariant v = getAsVariant();
    if (isNullValue(v))
        return 0;
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        if (!parseDouble(v.toString(), d))
            throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        return d;
    }
    return v.toDouble();
}

void TField::setAsFloat(const double &v) { setAsVariant(v); }

bool TField::getAsBoolean() const
{
    const QVariant v = getAsVariant();
    // Null reads as false. Text must be one of the Boolean words, or the call throws.
    if (isNullValue(v))
        return false;
    if (v.typeId() == QMetaType::QString) {
        bool b = false;
        if (!parseBoolText(v.toString(), b))
            throw EDatabaseError(QStringLiteral("'%1' is not a valid boolean value").arg(v.toString()));
        return b;
    }
    return v.toBool();
}

void TField::setAsBoolean(const bool &v) { setAsVariant(v); }

QDateTime TField::getAsDateTime() const
{
    const QVariant v = getAsVariant();
    // Null gives an invalid QDateTime. A date alone gets midnight, and a time alone is placed on a
    // fixed day. Text is parsed, and unparsable text gives an invalid value.
    if (isNullValue(v))
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return parseDateTime(v.toString());
}

// An invalid date, date-time or time is written as null.
void TField::setAsDateTime(const QDateTime &v) { setAsVariant(v.isValid() ? QVariant(v) : QVariant()); }
QDate TField::getAsDate() const { return getAsDateTime().date(); }
void TField::setAsDate(const QDate &v) { setAsVariant(v.isValid() ? QVariant(v) : QVariant()); }

QTime TField::getAsTime() const
{
    const QVariant v = getAsVariant();
    if (isNullValue(v))
        return QTime();
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    const QTime t = parseTime(v.toString());
    // Text that is not a time alone is read as a date-time: a date and a time give that time, a
    // date alone gives midnight, and anything else gives an invalid QTime.
    return t.isValid() ? t : getAsDateTime().time();
}

void TField::setAsTime(const QTime &v) { setAsVariant(v.isValid() ? QVariant(v) : QVariant()); }

// Empty bytes are written as null, matching how bytes() stores empty values.
void TField::setAsBytes(const QByteArray &v) { setAsVariant(v.isEmpty() ? QVariant() : QVariant(v)); }

} // namespace platform::db
