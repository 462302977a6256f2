/*
 * Checks typed text against a field's type before it is written, returning a message from
 * widgetText, or an empty string when the text can be stored. Numbers are read and held to a range
 * per type, times go through timeText and QTime, and any other field gets the width and
 * null-character check.
 */
#include "platform/widgets/TypedText.h"

#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/widgets/WidgetTexts.h"

#include <QLocale>
#include <QTime>

#include <cmath>
#include <limits>

using namespace platform::db;

namespace platform::widgets {

namespace {

bool readNumber(const QString &s, double &out)
{
    bool ok = false;
    // Tried in turn: the current locale, the C locale, then the C locale with commas read as
    // decimal points; a non-finite result counts as no number.
    out = QLocale().toDouble(s, &ok);
    if (!ok)
        out = QLocale::c().toDouble(s, &ok);
    if (!ok)
        out = QLocale::c().toDouble(QString(s).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok && std::isfinite(out);
}

} // namespace

QString numberTextProblem(const QString &text, bool whole)
{
    const QString s = text.trimmed();
    double v = 0;
    if (s.isEmpty())
        return QString();
    if (!readNumber(s, v))
        return widgetText(QStringLiteral("InvalidNumber"), QStringLiteral("\"%1\" is not a number.")).arg(s);
    // Whole is judged by value, so "3.5" is refused for an integer field.
    if (whole && v != std::floor(v))
        return widgetText(QStringLiteral("InvalidWhole"), QStringLiteral("\"%1\" is not a whole number.")).arg(s);
    return QString();
}

QString typedTextProblem(const TField *field, const QString &text)
{
    if (!field)
        return QString();
    const QString s = text.trimmed();
    if (s.isEmpty())
        return QString();
    const TFieldType t = field->DataType();
    if (isIntegerType(t) || isFloatType(t)) {
        if (const QString problem = numberTextProblem(s, isIntegerType(t)); !problem.isEmpty())
            return problem;
        double v = 0;
        // numberTextProblem has already read this text, so the read succeeds here.
        readNumber(s, v);
        // Unlisted types, such as float types, keep the full double range.
        double lo = -std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::max();
        switch (t) {
        case ftSmallint: lo = -32768, hi = 32767; break;
        case ftWord: lo = 0, hi = 65535; break;
        case ftInteger: lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max(); break;
        case ftLargeint:
        // Bounds of ±9.2e18 lie just inside the exact 64-bit limits, so any value passing fits.
        case ftAutoInc: lo = -9.2e18, hi = 9.2e18; break;
        default: break;
        }
        // For ftSmallint, "40000" exceeds 32767 and the message names -32768 to 32767.
        if (v < lo || v > hi)
            return widgetText(QStringLiteral("NumberRange"), QStringLiteral("%1 does not fit here: numbers from %2 to %3."))
                .arg(s, QString::number(lo, 'f', 0), QString::number(hi, 'f', 0));
        return QString();
    }
    if (t == ftTime) {
        const QString time = timeText(text);
        if (time.isEmpty() || QTime::fromString(time, QStringLiteral("H:mm:ss")).isValid()
            || QTime::fromString(time, QStringLiteral("H:mm")).isValid())
            return QString();
        return widgetText(QStringLiteral("InvalidTime"),
                          QStringLiteral("\"%1\" is not a time of day: type hours:minutes:seconds (1:05:30)."))
            .arg(text.trimmed());
    }
    // textWidth is 0 for non-string fields, so only the null character is checked for them.
    return textWidthProblem(textWidth(field), text);
}

int textWidth(const TField *field)
{
    return field && field->DataType() == ftString && field->Size() > 0 ? field->Size() : 0;
}

QString textWidthProblem(int width, const QString &text)
{
    // A null character ends the text for whatever reads it back: it would be stored and then
    // found by nothing.
    if (text.contains(QChar(0)))
        return widgetText(QStringLiteral("TextNullChar"),
                          QStringLiteral("The text holds a null character, which cannot be stored. Remove it."));
    // Length is QString::size, counted in UTF-16 code units.
    if (width <= 0 || text.size() <= width)
        return QString();
    return widgetText(QStringLiteral("TextTooLong"),
                      QStringLiteral("The text is %1 characters long; this field holds at most %2. Shorten it."))
        .arg(text.size())
        .arg(width);
}

QString timeText(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char(' '));
    // A text of colons alone, or empty once spaces are removed, is no time and gives an empty
    // result.
    return s.count(QLatin1Char(':')) == s.size() ? QString() : s;
}

} // namespace platform::widgets
