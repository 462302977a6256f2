#pragma once
// The sort marks of grid column titles and the order they stand for.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::widgets {

// The marker a column title shows. Down points at ascending order, Up at descending order,
// as the grids always drew them.
enum class TSortMarker { None, Down, Up };

struct TSortMark {
    QString fieldName;
    bool descending = false;
    bool operator==(const TSortMark &o) const
    {
        return descending == o.descending && fieldName.compare(o.fieldName, Qt::CaseInsensitive) == 0;
    }
};

// Multi-column sort markers in marking order. Field names match without case.
// A title click without the multi-column key marks that column alone (a second click on the
// only marked column turns its direction); with the key it adds the column at the end, or turns
// a marked column from ascending to descending, or takes a descending one off.
class TSortMarking {
public:
    QList<TSortMark> marks() const { return m_marks; }
    int count() const { return int(m_marks.size()); }
    bool isEmpty() const { return m_marks.isEmpty(); }
    void clear() { m_marks.clear(); }
    void setMarks(const QList<TSortMark> &marks);

    TSortMarker markerOf(const QString &fieldName) const;
    // 1-based place in the marking order; 0 when not marked.
    int orderOf(const QString &fieldName) const;

    // Applies a title click; true when the marking changed.
    bool click(const QString &fieldName, bool multi);

    // "ORDER BY "A" DESC, "B"" with every name double-quoted; empty when nothing is marked.
    QString orderByClause() const;
    // The signed rank of each named field: +(k+1) ascending / -(k+1) descending for the k-th mark,
    // 0 for fields without a mark.
    QList<int> ranks(const QStringList &fieldNames) const;
    // Marks from signed ranks (0 = none), ordered by rank magnitude; the first field of a
    // magnitude wins.
    static TSortMarking fromRanks(const QStringList &fieldNames, const QList<int> &ranks);

private:
    int indexOf(const QString &fieldName) const;
    QList<TSortMark> m_marks;
};

} // namespace platform::widgets
