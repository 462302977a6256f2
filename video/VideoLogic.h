#pragma once
// The rules of the video catalogue that need no window: the filter record and its WHERE
// clause, the list and contents queries, the sortable fields of the list and new cassette
// numbers, and the film picker's statements.
#include "kit/filter/FilterTable.h"
#include "kit/filter/ListStatement.h"
#include "kit/listwindow/ListOrder.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform::db {
class TSession;
}

namespace reel {

using kit::TFltCond;
using kit::TSqlPart;

// The video filter record, in the order of its conditions.
struct TVideoFltRec {
    TFltCond People, Trans, Company, Publisher, Genre, System, Sound, Speed, CType, State;
    TFltCond Place;
    QString Position; // empty: any position
    TFltCond Param;   // the parameter's id as decimal text
    QString ParamValueText; // empty: any value
    TFltCond Name;    // not set when empty
    bool BeginsWith = false;
};

// The video filter's conditions: the filter window's rows, the record's fields, the SQL.
const kit::TFilterTable<TVideoFltRec> &VideoFilterTable();

// Every condition back to "not set": not negated, the "all" text (the name, the position and
// the parameter value empty).
void ResetVideoFilter(TVideoFltRec &rec, const QString &fltrAllText, bool beginsWith);

// " Where ..." with one conjunct per set condition (empty when none is set); anySet tells
// whether a condition took part.
TSqlPart BuildVideoWhere(const TVideoFltRec &rec, const QString &fltrAllText, bool *anySet = nullptr);

// The list's statement: no base condition, its first order.
const kit::TListStatement &VideoListStatement();
// The films of all cassettes (the contents pages filter it to the current cassette).
QStringList ContQueryLines();

// The list's sortable fields; the bare names that several joined tables have sort by the
// cassette's (or the type's) column.
// Registry names and messages of the cassette list's column layout.
const kit::TGridLayoutNames &VideoLayoutNames();

kit::TOrderFields VideoOrderFields(const QStringList &listFieldNames);

// The greatest all-digit cassette number (blanks around it allowed); null when there is none.
QString MaxNumberSql();
// The number after the greatest one, right-aligned with blanks to the number width; empty
// when there is no number yet.
QString NextCassetteNumber(const QVariant &maxNumber);
inline constexpr int kNumberWidth = 10;
// Whether a number is made of digits only (blanks around it allowed).
bool IsDigitNumber(const QString &number);
// A typed number of digits right-aligned with blanks to the number width (longer ones
// unchanged); a number with anything but digits is kept as typed.
QString PadCassetteNumber(const QString &number);

// The reference lists. The films of every film company (Name, OriginalName, Year, FilmLength,
// ID, FilmID, CompanyID, the company's Name_1), filtered to one company by the window; the
// films of the person bound as :ID (Name, OriginalName, Year, FilmLength, ID), once each.
QStringList CompanyFilmsLines();
QStringList PersonFilmsLines();

// The film picker. The film companies (name, key); a company's films (Name, Year, ID,
// OriginalName; the company's name bound as :company); the film list's empty shape.
QString PickerCompaniesSql();
QString PickerFilmsSql();
QString PickerNoFilmsSql();
// The key of the film company of that name (the first one; 0 when none).
qint64 CompanyId(platform::db::TSession &session, const QString &name);
// Adds a film with its link to the company, both or neither; the new film's key.
qint64 AddCompanyFilm(platform::db::TSession &session, qint64 company, const QString &name);
// Puts a film on a cassette; false, writing nothing, when the cassette holds it already.
bool AddFilmToCassette(platform::db::TSession &session, const QVariant &cassette, const QVariant &film);

} // namespace reel
