#pragma once
// Sorting and colouring rules that every catalogue's list window shares: the ORDER BY clause of
// the list query from the layout's sort ranks or from the grid's sort markers, the rule that
// puts overdue items first, and the background of a list row.
#include "kit/grid/GridLayout.h"
#include "platform/widgets/SortMarking.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kit {

// The fields of a list query that may appear in ORDER BY. A field whose bare name is ambiguous
// in the query (several joined tables have it) sorts by its qualified column instead.
struct TOrderFields {
    QStringList Names;
    QHash<QString, QString> Qualified; // lower-case field name -> "Table"."Column"

    TOrderFields() = default;
    TOrderFields(const QStringList &names) : Names(names) {} // NOLINT: a plain list is common
    // Every field that a "Table.Column [Alias]" item of the select list names sorts by that
    // quoted "Table"."Column"; selectLine may start with SELECT.
    static TOrderFields fromSelect(const QStringList &names, const QString &selectLine);
    // The field's own spelling; empty when it is not one of Names.
    QString canonical(const QString &name) const;
    // The quoted SQL text that sorts by the field (text in dictionary order).
    QString expression(const QString &canonicalName) const;
};

// "ORDER BY "A" DESC, "B"" from the layout ranks: for each place 1..places the first record
// ranked there, when it names one of the fields. Empty when nothing qualifies.
QString OrderByFromRanks(const QVector<TGridFldRec> &records, const TOrderFields &fields, int places = 9);
// The ORDER BY of the grid's sort markers; every rank is set anew from the marking (a field
// that is not one of the fields takes no part).
QString OrderByFromMarks(const QList<platform::widgets::TSortMark> &marks, QVector<TGridFldRec> &records,
                         const TOrderFields &fields);
// Puts "DateReturn" first, descending, moving the columns before it one place down.
void PutOverdueFirst(QVector<TGridFldRec> &records);
int Sign(int value);

// Background of a list cell: the overdue colour for a return date before today (even when
// selected), else the state's colour when not selected; nullopt: the grid's own.
std::optional<QColor> ListRowColor(const QVariant &lineColor, const QVariant &dateReturn, const QDate &today,
                                   bool selected, int outColor);

} // namespace kit
