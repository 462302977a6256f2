/*
 * Keeps an ordered list of sort marks that title clicks change and that turns into an ORDER BY
 * clause or signed ranks and back. Field names compare without case throughout, and setMarks,
 * which fromRanks also uses, drops empty and repeated names.
 */
#include "platform/widgets/SortMarking.h"

#include "platform/db/Collation.h"
#include "platform/db/Statement.h"

#include <algorithm>

namespace platform::widgets {

int TSortMarking::indexOf(const QString &fieldName) const
{
    for (int i = 0; i < m_marks.size(); ++i)
        if (m_marks[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TSortMarking::setMarks(const QList<TSortMark> &marks)
{
    m_marks.clear();
    // Empty names and later repeats are dropped; the first occurrence keeps its place and
    // direction.
    for (const TSortMark &m : marks)
        if (!m.fieldName.isEmpty() && indexOf(m.fieldName) < 0)
            m_marks.append(m);
}

TSortMarker TSortMarking::markerOf(const QString &fieldName) const
{
    const int i = indexOf(fieldName);
    if (i < 0)
        return TSortMarker::None;
    return m_marks[i].descending ? TSortMarker::Up : TSortMarker::Down;
}

int TSortMarking::orderOf(const QString &fieldName) const
{
    // indexOf gives -1 when absent, so unmarked fields get 0 and the first mark 1.
    return indexOf(fieldName) + 1;
}

bool TSortMarking::click(const QString &fieldName, bool multi)
{
    if (fieldName.isEmpty())
        return false;
    const int i = indexOf(fieldName);
    if (!multi) {
        // A click on the sole marked column flips it; otherwise the marking restarts with this
        // field ascending, even when several were marked.
        if (i >= 0 && m_marks.size() == 1) {
            m_marks[0].descending = !m_marks[0].descending;
        } else {
            const bool desc = false;
            m_marks = {TSortMark{fieldName, desc}};
        }
        return true;
    }
    // Multi clicks cycle a field through ascending, descending and unmarked; removing one moves
    // the marks after it up a place.
    if (i < 0)
        m_marks.append(TSortMark{fieldName, false});
    else if (!m_marks[i].descending)
        m_marks[i].descending = true;
    else
        m_marks.removeAt(i);
    return true;
}

QString TSortMarking::orderByClause() const
{
    if (m_marks.isEmpty())
        return QString();
    QStringList parts;
    for (const TSortMark &m : m_marks)
        parts << platform::db::dictionaryOrder(platform::db::quoteIdent(m.fieldName))
                     + (m.descending ? QLatin1String(" DESC") : QLatin1String(""));
    return QLatin1String("ORDER BY ") + parts.join(QLatin1String(", "));
}

QList<int> TSortMarking::ranks(const QStringList &fieldNames) const
{
    QList<int> out;
    out.reserve(fieldNames.size());
    for (const QString &f : fieldNames) {
        const int i = indexOf(f);
        // With marks A ascending then B descending, fields B, C, A give -2, 0, 1.
        out << (i < 0 ? 0 : (m_marks[i].descending ? -(i + 1) : i + 1));
    }
    return out;
}

TSortMarking TSortMarking::fromRanks(const QStringList &fieldNames, const QList<int> &ranks)
{
    QList<std::pair<int, int>> order; // magnitude, index
    for (int i = 0; i < fieldNames.size() && i < ranks.size(); ++i)
        if (ranks[i] != 0)
            order.append({std::abs(ranks[i]), i});
    // The stable sort keeps list order among equal magnitudes, so the skip below keeps the first
    // field of each; gaps such as 1, 3 simply close up.
    std::stable_sort(order.begin(), order.end(), [](auto a, auto b) { return a.first < b.first; });
    TSortMarking m;
    QList<TSortMark> marks;
    int last = 0;
    for (auto [mag, i] : order) {
        if (mag == last)
            continue; // a second field of the same place: the first wins
        last = mag;
        marks.append(TSortMark{fieldNames[i], ranks[i] < 0});
    }
    m.setMarks(marks);
    return m;
}

} // namespace platform::widgets
