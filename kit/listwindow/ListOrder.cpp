/*
 * Turns grid column sort ranks into SQL ORDER BY lines and sort markers back into ranks. A rank's
 * absolute value is its place in the order and a negative sign means descending; 0 and
 * kSortRankNone mean unsorted. TOrderFields matches names to the list's spelling and, where the
 * SELECT line qualifies them, to quoted table.field expressions, each passed through
 * dictionaryOrder. PutOverdueFirst moves DateReturn to the front, descending, and ListRowColor
 * picks a row's colour from its line colour and return date.
 */
#include "kit/listwindow/ListOrder.h"

#include "kit/controls/colorbtn.h"
#include "platform/db/Collation.h"
#include "platform/db/Statement.h"

#include <cstdlib>

namespace kit {

namespace {
bool ranked(int rank) { return rank != 0 && rank != kSortRankNone; }
} // namespace

// The match is case-insensitive on the trimmed name and returns the list's own spelling. It is
// empty when the field is not in the list, and callers then skip it.
QString TOrderFields::canonical(const QString &name) const
{
    for (const QString &f : Names)
        if (f.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return f;
    return QString();
}

TOrderFields TOrderFields::fromSelect(const QStringList &names, const QString &selectLine)
{
    TOrderFields out(names);
    QString select = selectLine.trimmed();
    if (select.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        select.remove(0, int(qstrlen("SELECT")));
    // Only table.field items are recorded, keyed by the lower-cased alias or field name. In
    // "SELECT v.Title AS Name, Year", "name" maps to the quoted v and Title joined by a dot. Year
    // is left out, so expression falls back to the quoted bare name.
    for (const QString &item : select.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = item.simplified().split(QLatin1Char(' '));
        const QStringList source = words.value(0).split(QLatin1Char('.'));
        if (source.size() != 2)
            continue;
        const QString name = words.size() > 1 ? words.last() : source[1];
        out.Qualified.insert(name.toLower(), platform::db::quoteIdent(source[0]) + QLatin1Char('.')
                                                 + platform::db::quoteIdent(source[1]));
    }
    return out;
}

QString TOrderFields::expression(const QString &canonicalName) const
{
    const auto it = Qualified.constFind(canonicalName.toLower());
    return platform::db::dictionaryOrder(it != Qualified.constEnd() ? *it : platform::db::quoteIdent(canonicalName));
}

QString OrderByFromRanks(const QVector<TGridFldRec> &records, const TOrderFields &fields, int places)
{
    QStringList parts;
    // Places are filled from 1 up to the limit, and for each the first record holding that place
    // wins. With Title=2 and Year=-1 this gives ORDER BY Year DESC, Title. A place whose field is
    // unknown is skipped, and ranks above the limit are ignored.
    for (int place = 1; place <= places; ++place) {
        for (const TGridFldRec &r : records) {
            if (!ranked(r.SortRank) || std::abs(int(r.SortRank)) != place)
                continue;
            const QString f = fields.canonical(r.FieldName());
            if (!f.isEmpty())
                parts << fields.expression(f) + (r.SortRank < 0 ? QStringLiteral(" DESC") : QString());
            break;
        }
    }
    return parts.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString OrderByFromMarks(const QList<platform::widgets::TSortMark> &marks, QVector<TGridFldRec> &records,
                         const TOrderFields &fields)
{
    for (TGridFldRec &r : records)
        r.SortRank = 0;
    QStringList parts;
    // Ranks come from the mark's index, and skipped marks still count. With an unknown first mark
    // and Year descending second, Year gets -2. Only the first record of a field gets the rank.
    for (int k = 0; k < marks.size(); ++k) {
        const QString f = fields.canonical(marks[k].fieldName);
        if (f.isEmpty())
            continue;
        parts << fields.expression(f) + (marks[k].descending ? QStringLiteral(" DESC") : QString());
        for (TGridFldRec &r : records) {
            if (r.FieldName().compare(f, Qt::CaseInsensitive) == 0) {
                r.SortRank = qint8(marks[k].descending ? -(k + 1) : k + 1);
                break;
            }
        }
    }
    return parts.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + parts.join(QStringLiteral(", "));
}

int Sign(int value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

void PutOverdueFirst(QVector<TGridFldRec> &records)
{
    int at = -1;
    for (int i = 0; i < records.size(); ++i)
        if (records[i].FieldName().compare(QLatin1String("DateReturn"), Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    if (at < 0)
        return;
    // DateReturn becomes rank -1, first and descending. If it already held place 1, no other place
    // moves.
    const int before = records[at].SortRank;
    records[at].SortRank = -1;
    if (before == -1 || before == 1)
        return;
    // Only ranked places ahead of DateReturn's old one move down by one; if it was unranked, every
    // ranked column moves. Title=1, Year=2, DateReturn=3 gives DateReturn=-1, Title=2, Year=3. The
    // shifted place is capped at 126 so it stays within qint8.
    const int limit = ranked(before) ? std::abs(before) : 1000; // places moving down: below this
    for (int i = 0; i < records.size(); ++i) {
        if (i == at)
            continue;
        const int r = records[i].SortRank;
        if (!ranked(r) || std::abs(r) >= limit)
            continue;
        records[i].SortRank = qint8(Sign(r) * std::min(std::abs(r) + 1, 126));
    }
}

std::optional<QColor> ListRowColor(const QVariant &lineColor, const QVariant &dateReturn, const QDate &today,
                                   bool selected, int outColor)
{
    std::optional<QColor> c;
    // Selected rows skip the line colour, but the overdue colour below overrides either way.
    if (!lineColor.isNull() && lineColor.isValid() && !selected)
        c = ColorToQColor(TColor(lineColor.toLongLong()));
    if (!dateReturn.isNull() && dateReturn.isValid()) {
        // Text dates use their first ten characters as an ISO date. A row is overdue only from the
        // day after its return date.
        const QDate due = dateReturn.typeId() == QMetaType::QDate ? dateReturn.toDate()
                                                                  : QDate::fromString(dateReturn.toString().left(10), Qt::ISODate);
        if (due.isValid() && today > due)
            c = ColorToQColor(TColor(outColor));
    }
    // An invalid colour counts as no colour.
    if (c && !c->isValid())
        c.reset();
    return c;
}

} // namespace kit
