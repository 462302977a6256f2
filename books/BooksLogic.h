#pragma once
// The rules of the books catalogue that need no window: the filter record and its WHERE clause,
// the ORDER BY texts of the list, the overdue-first rule, row colours and the lending history.
#include "kit/filter/FilterTable.h"
#include "kit/filter/ListStatement.h"
#include "kit/grid/GridLayout.h"
#include "kit/listwindow/ListOrder.h"
#include "platform/widgets/SortMarking.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace platform::db {
class TSession;
}

namespace leaf {

using kit::TFltCond;
using kit::TSqlPart;

// The books filter record, in the order the filter window shows it.
struct TBookFltRec {
    TFltCond Author, Series, LSeries, Trans, Publisher;
    TFltCond Genre;  // comma-separated genre ids, not set when empty
    TFltCond Rating; // "0".."5", not set when empty
    TFltCond State, Place;
    QString Position;
    TFltCond Param; // the parameter's id
    QString ParamValueText;
    TFltCond Title; // not set when empty
};

// The books filter's conditions: the filter window's rows, the record's fields, the SQL.
const kit::TFilterTable<TBookFltRec> &BookFilterTable();

// Every condition but the rating back to "not set".
void ResetFilter(TBookFltRec &rec, const QString &fltrAllText);

// Books whose state is hidden never show; a state without the flag counts as visible.
QString BooksBaseCondition();
// " Where " + the base condition + one " And (...)" per set condition. anySet tells whether a
// condition took part.
TSqlPart BuildBookWhere(const TBookFltRec &rec, const QString &fltrAllText, bool *anySet = nullptr);
// The ids of a genre list ("3,7, 12"); anything that is not a whole number is left out.
QList<qint64> ParseIdList(const QString &list);

// The list's statement: its condition over BooksBaseCondition, its first order.
const kit::TListStatement &BookListStatement();

// Registry names and messages of the list's column layout.
const kit::TGridLayoutNames &BookLayoutNames();

// The list's fields for ORDER BY, each qualified by the table its select item names.
kit::TOrderFields BookOrderFields(const QStringList &listFieldNames);
// The shared ORDER BY rules over the list's fields (see BookOrderFields).
QString OrderByFromRanks(const QVector<kit::TGridFldRec> &records, const QStringList &listFieldNames);
QString OrderByFromMarks(const QList<platform::widgets::TSortMark> &marks, QVector<kit::TGridFldRec> &records,
                         const QStringList &listFieldNames);
// The overdue-first rule and row colours are the shared ones.
using kit::PutOverdueFirst;
using kit::Sign;

// A book's state and due date as the lending rules count them: a null state is 0, an empty
// date is null.
int LoanState(const QVariant &state);
QDate LoanDate(const QVariant &date);
// The lending history rule for one book.
enum class TLoanRule { None, Lent, Returned, DueMoved, PassedOn };
// States: null counts as 0. Dates: null when empty.
TLoanRule DecideLoanRule(int defaultState, int oldState, const QDate &oldDue, int newState, const QDate &newDue);
// Writes the history rows of one book's change (rules of DecideLoanRule); dates are bound as
// dates. A passed-on loan closes the old loan and opens the new one whenever a due date is set.
void WriteLoanHistory(platform::db::TSession &session, int defaultState, qint64 bookId, int oldState,
                      const QDate &oldDue, int newState, const QDate &newDue, const QDate &today);

// "program" "args" split of the reader setting: the program is the first double-quoted text;
// the arguments are the part from the first "%1" on split at blanks, the "%1" replaced by the path (kept whole as one argument); without "%1" the path alone. ok false when
// there is no program between quotes.
struct TReaderCommand {
    bool Ok = false;
    QString Program;
    QStringList Arguments;
};
TReaderCommand SplitReaderCommand(const QString &bookReader, const QString &path);
// "%BOOKFILES%" (any case, first occurrence) replaced by the folder.
QString ExpandBookPath(const QString &path, const QString &bookFiles);

} // namespace leaf

namespace leaf {

// One genre row: id and parent id (0 or null: top level), in the list's order.
struct TGenreNode {
    qint64 Id = 0;
    qint64 ParentId = 0;
    QString Name;
};
// The id list of a chosen genre: its id, then every genre below it at any depth, depth first
// (children in list order, each child's subtree before its next sibling), joined by ",".
QString GenreIdList(const QList<TGenreNode> &genres, qint64 id);
// The genres in tree order with their depth (for an indented list).
QList<QPair<TGenreNode, int>> GenreTreeOrder(const QList<TGenreNode> &genres);

} // namespace leaf
