/*
 * Holds the video catalogue's SQL and the helpers built on it. A filter table maps each condition
 * of the filter record to a dialog view, SQL fragments and bound parameters; the reset and the
 * WHERE builders both go through it. Alongside it are the cassette list statement, the contents
 * query, the grid layout names and the qualified sort columns. The rest handles cassette
 * numbering, the queries for picking a company's films, and the inserts that link films to
 * companies and cassettes.
 */
#include "video/VideoLogic.h"

#include "platform/db/Collation.h"
#include "platform/db/Session.h"

#include <algorithm>

namespace reel {

using namespace Qt::StringLiterals;

using kit::LikeContains;
using kit::LikeStarts;

// The table is a function-local static, built on the first call and shared by every later call;
// the helper lambda is used only while it is built.
const kit::TFilterTable<TVideoFltRec> &VideoFilterTable()
{
    using R = TVideoFltRec;
    using kit::TCondKind;
    const auto contains = kit::BindContains;
    // A column of the cassette's films, from a fixed list; "not": some film of the cassette does
    // not match.
    const auto film = [&](const char *check, const char *label, const char *field, const char *text, TFltCond R::*cond,
                          const char *column, const QStringList &items) {
        kit::TCondView v = kit::NamesOf(check, label, field, text, "", "");
        v.Items = items;
        const QString test = QStringLiteral(" Cassette.ID in (Select ID From Cr_Films Where %2\"%1\" Like ?)")
                                 .arg(QLatin1String(column));
        return kit::TFilterCond<R>{.View = v, .Cond = cond, .Plain = test.arg(QString()),
                                   .Negated = test.arg(u"Not "_s), .Bind = contains};
    };
    // Conditions on a film or a row of the cassette: "not" means no film or row matches; the state
    // and the type: the cassette's does not match.
    static const kit::TFilterTable<R> table{
        {.View = kit::NamesOf("chkPeople", "lblPeople", "cmbPeople", "Актер/Режиссер/...", "Peoples", "ID, Name"),
         .Cond = &R::People,
         .Plain = u" Cassette.ID in (Select ID From Cr_Films Where FilmID in (Select ID From Cr_People Where "
                  "PeopleID in (Select ID From Peoples Where Name Like ?)))"_s,
         .Bind = contains},
        {.View = kit::NamesOf("chkPublish", "lblPublish", "cmbPublish", "Издатель", "Company", "ID, Name", "WHERE Type = 'p'"),
         .Cond = &R::Publisher,
         .Plain = u" Cassette.PublishID in (Select ID From Company Where Type='p' and Name Like ?)"_s,
         .Bind = contains},
        {.View = kit::NamesOf("chkGenre", "lblGenre", "cmbGenre", "Жанр", "Genres", "ID, Genre"),
         .Cond = &R::Genre,
         .Plain = u" Cassette.ID in (Select ID From Cr_Films Where FilmID in (Select ID From Cr_Genre Where GenreID "
                  "in (Select ID From Genres Where Genre Like ?)))"_s,
         .Bind = contains},
        {.View = kit::NamesOf("chkState", "lblState", "cmbState", "Состояние", "States", "ID, State"),
         .Cond = &R::State,
         .Plain = u" Cassette.StateID in (Select ID From States Where State Like ?)"_s,
         .Negated = u" Cassette.StateID in (Select ID From States Where Not State Like ?)"_s,
         .Bind = contains},
        {.View = kit::NamesOf("chkCompany", "lblCompany", "cmbCompany", "Кинокомпания", "Company", "ID, Name", "WHERE Type = 'c'"),
         .Cond = &R::Company,
         .Plain = u" Cassette.ID in (Select ID From Cr_Films Where FilmID in (Select FilmID From Cr_Creator Where "
                  "CompanyID in (Select ID From Company Where Type='c' and Name Like ?)))"_s,
         .Bind = contains},
        film("chkSystem", "lblSystem", "cmbSystem", "Система цветности", &R::System, "System",
             {u"PAL"_s, u"SECAM"_s, u"NTSC"_s}),
        film("chkTrans", "lblTrans", "cmbTrans", "Тип перевода", &R::Trans, "Trans",
             {u"синхронный перевод"_s, u"закадровый дубляж"_s, u"дубляж"_s, u"язык оригинала"_s, u"субтитры"_s}),
        film("chkSound", "lblSound", "cmbSound", "Звук", &R::Sound, "Sound", {u"MONO"_s, u"STEREO"_s, u"DOLBY"_s}),
        film("chkSpeed", "lblSpeed", "cmbSpeed", "Скорость", &R::Speed, "Speed", {u"SP"_s, u"LP"_s, u"EP"_s}),
        // A cassette matches by its own name or by the title or original title of one of its films.
        {.View = {.Check = u"chkName"_s, .Label = u"lblName"_s, .Field = u"Edit1"_s, .Text = u"Название"_s,
                  .Kind = TCondKind::Text, .Extra = u"chkBegining"_s, .ExtraText = u"начинается"_s, .Trim = false},
         .Cond = &R::Name,
         .Unset = kit::TUnset::Empty,
         .Plain = u" (Coalesce(Cassette.Name, '') Like ? Escape '\\' or Cassette.ID in (Select Cr_Films.ID From "
                  "Cr_Films, Films Where Cr_Films.FilmID = Films.ID And (Films.Name Like ? Escape '\\' or "
                  "Films.OriginalName Like ? Escape '\\')))"_s,
         .Bind = [](const R &r, const TFltCond &c) -> QVariantList {
             // The name test has three placeholders (the cassette's name, the film's name and the
             // film's original title), so one escaped pattern is bound three times. BeginsWith
             // decides whether the pattern anchors at the start.
             const QString name = kit::LikeStartsEscaped(c, c.CondText, !r.BeginsWith);
             return {name, name, name};
         },
         .Begins = &R::BeginsWith},
        // An empty position means any position, also none; an empty value any value, also none.
        {.View = {.Check = u"chkPlace"_s, .Label = u"lblPlace"_s, .Field = u"cmbPlace"_s, .Text = u"Местоположение"_s,
                  .Kind = TCondKind::Place, .Table = u"Places"_s, .Fields = u"Place, Place"_s,
                  .Where = u"WHERE Place IS NOT NULL GROUP BY Place"_s, .Extra = u"ePlace"_s},
         .Cond = &R::Place,
         .Plain = u" Cassette.ID in (Select ID From Places Where Place Like ?%1)"_s,
         .Bind = [](const R &r, const TFltCond &c) -> QVariantList {
             QVariantList params{LikeContains(c.CondText)};
             if (!r.Position.isEmpty())
                 params << LikeContains(r.Position);
             return params;
         },
         .Second = &R::Position,
         .SecondTest = u" and \"Position\" Like ?"_s},
        {.View = {.Check = u"chkMore"_s, .Label = u"lblMore"_s, .Field = u"cmbMoreParam"_s,
                  .Text = u"Дополнителные параметры"_s, .Kind = TCondKind::Param, .Table = u"Parameters"_s,
                  .Fields = u"ID, Name"_s, .Extra = u"cmbMoreValue"_s},
         .Cond = &R::Param,
         .Plain = u" Cassette.ID in (Select ID From CrossParam Where TypeID = ?%1)"_s,
         .Bind = [](const R &r, const TFltCond &c) -> QVariantList {
             // CondText holds the parameter type's ID. It is trimmed and converted to an integer,
             // and Valid requires it to be a number before the condition is used.
             QVariantList params{c.CondText.trimmed().toLongLong()};
             if (!r.ParamValueText.isEmpty())
                 params << LikeContains(r.ParamValueText);
             return params;
         },
         .Second = &R::ParamValueText,
         .SecondTest = u" and ParamValue Like ?"_s,
         .Valid = kit::IdIsNumber},
        {.View = kit::NamesOf("chkType", "lblType", "cmbType", "Носитель", "CTypes", "ID, Type"),
         .Cond = &R::CType,
         .Plain = u" Cassette.TypeID in (Select ID From CTypes Where \"Type\" Like ?)"_s,
         .Negated = u" Cassette.TypeID in (Select ID From CTypes Where Not \"Type\" Like ?)"_s,
         .Bind = contains},
    };
    return table;
}

void ResetVideoFilter(TVideoFltRec &rec, const QString &fltrAll, bool beginsWith)
{
    // Both wrappers pass the shared table, so the reset and the WHERE clause always cover the same
    // conditions.
    kit::ResetRecord(VideoFilterTable(), rec, fltrAll, beginsWith);
}

TSqlPart BuildVideoWhere(const TVideoFltRec &rec, const QString &fltrAll, bool *anySet)
{
    // anySet, when given, reports whether any condition ended up in the clause; the QString()
    // argument is passed through to kit::WhereOf unchanged.
    return kit::WhereOf(VideoFilterTable(), rec, fltrAll, QString(), anySet);
}

const kit::TListStatement &VideoListStatement()
{
    // The statement is built once. WherePlace and OrderPlace mark where the filter and the sort
    // go. The default order is latest return date first, then number, then name in dictionary
    // order. Because digit-only numbers are padded, comparing Number as text orders them by value.
    static const kit::TListStatement statement({
        QStringLiteral("SELECT States.LineColor, States.State, Cassette.ID, Cassette.InfoID, Cassette.Number,"),
        QStringLiteral("Cassette.Name, Ctypes.\"Type\", Cassette.DateReturn,"),
        QStringLiteral("Company.Name Publisher, Series.SerieName , Ctypes.ShowLabel, Ctypes.ShowSpeed"),
        QStringLiteral("FROM Cassette"),
        QStringLiteral("   LEFT OUTER JOIN States"),
        QStringLiteral("   ON  (Cassette.StateID = States.ID)"),
        QStringLiteral("   LEFT OUTER JOIN CTypes Ctypes"),
        QStringLiteral("   ON  (Cassette.TypeID = Ctypes.ID)"),
        QStringLiteral("   LEFT OUTER JOIN Company"),
        QStringLiteral("   ON  (Cassette.PublishID = Company.ID)"),
        QStringLiteral("   LEFT OUTER JOIN Series"),
        QStringLiteral("   ON  (Cassette.SerieID = Series.ID)"),
        kit::TListStatement::WherePlace(),
        kit::TListStatement::OrderPlace(),
        QStringLiteral(" "),
    }, QString(),
        QStringLiteral("ORDER BY Cassette.DateReturn DESC, Cassette.Number, ")
            + platform::db::dictionaryOrder(QStringLiteral("Cassette.Name")));
    return statement;
}

QStringList ContQueryLines()
{
    // Every film row of the cassette, ordered by label position and then by name; the LEFT join
    // keeps a Cr_films row even when its film row is missing.
    return {
        QStringLiteral("SELECT Cassette.ID, Films.Name, Films.FilmLength, Films.\"Year\", Cr_films.*"),
        QStringLiteral("FROM Cassette"),
        QStringLiteral("   INNER JOIN Cr_films"),
        QStringLiteral("   ON  (Cassette.ID = Cr_films.ID)  "),
        QStringLiteral("   LEFT OUTER JOIN Films"),
        QStringLiteral("   ON  (Films.ID = Cr_films.FilmID)  "),
        // The films of one cassette: the current one, bound when it becomes current.
        QStringLiteral("WHERE Cassette.ID = :ID"),
        QStringLiteral("ORDER BY Cassette.ID, Cr_Films.LabelPos, Films.Name"),
    };
}

const kit::TGridLayoutNames &VideoLayoutNames()
{
    static const kit::TGridLayoutNames n{QStringLiteral("VGridFld"), 7, QStringLiteral("VideoGridAutoFit"),
                                         QStringLiteral("VideoGridRowHeight"), QStringLiteral("VideoGS"),
                                         QStringLiteral("VideoQuery"), true};
    return n;
}

kit::TOrderFields VideoOrderFields(const QStringList &listFieldNames)
{
    // Keys are lower-case field names. Without qualification, ID, Name and Type would be ambiguous
    // across the joined tables.
    kit::TOrderFields f(listFieldNames);
    // Cassette, Company and States all have ID or Name; Ctypes' Type is a key word of other
    // engines: each sorts by its own column.
    f.Qualified.insert(QStringLiteral("id"), QStringLiteral("\"Cassette\".\"ID\""));
    f.Qualified.insert(QStringLiteral("name"), QStringLiteral("\"Cassette\".\"Name\""));
    f.Qualified.insert(QStringLiteral("type"), QStringLiteral("\"Ctypes\".\"Type\""));
    return f;
}

QString MaxNumberSql()
{
    // Only trimmed numbers that are non-empty, made of digits only (the Glob rejects any
    // non-digit) and at most 18 long are cast, so every value fits a 64-bit integer. If none
    // exists the result is NULL.
    return QStringLiteral(
        "Select Max(Cast(Trim(Number) As Integer)) From Cassette Where Trim(Number) <> '' And "
        "Length(Trim(Number)) <= 18 And Trim(Number) Not Glob '*[^0-9]*'");
}

bool IsDigitNumber(const QString &number)
{
    // Only the ASCII digits 0–9 count, and blank or empty text is never a digit number.
    const QString n = number.trimmed();
    return !n.isEmpty() && std::all_of(n.begin(), n.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString PadCassetteNumber(const QString &number)
{
    // Only numbers of digits are right-aligned, so that they sort as numbers; anything else is
    // kept as typed.
    if (!IsDigitNumber(number))
        return number;
    const QString n = number.trimmed();
    // A digit number already at kNumberWidth or longer is returned trimmed. A shorter one such as
    // "42" gets kNumberWidth−2 spaces in front.
    if (n.size() >= kNumberWidth)
        return n;
    return QString(kNumberWidth - n.size(), QLatin1Char(' ')) + n;
}

QString NextCassetteNumber(const QVariant &maxNumber)
{
    // NULL (no digit-only number yet), text that is not a number, and negative values all give an
    // empty string, so the caller leaves Number unset.
    if (maxNumber.isNull() || !maxNumber.isValid())
        return QString();
    bool ok = false;
    const qint64 n = maxNumber.toLongLong(&ok);
    if (!ok || n < 0)
        return QString();
    // n has at most 18 digits, so n + 1 cannot overflow.
    return PadCassetteNumber(QString::number(n + 1));
}

// Only companies of type 'c' are offered.
QString PickerCompaniesSql() { return QStringLiteral("Select Name, ID From Company Where \"Type\" = 'c'"); }

QString PickerFilmsSql()
{
    // Lists the films of the company named by :company, sorted in dictionary order on the first
    // column (the name).
    return QStringLiteral("Select Name, Films.\"Year\", ID, OriginalName From Films Where ID in (Select FilmID From "
                          "Cr_Creator Where CompanyID in (Select ID From Company Where Name = :company And "
                          "\"Type\" = 'c')) Order By ")
        + platform::db::dictionaryOrder(QStringLiteral("1"));
}

// Has the same columns as PickerFilmsSql but returns no rows, for when no company is chosen.
QString PickerNoFilmsSql() { return QStringLiteral("Select Name, Films.\"Year\", ID, OriginalName From Films Where 0 = 1"); }

qint64 CompanyId(platform::db::TSession &s, const QString &name)
{
    // If several companies share the name, the one with the lowest ID is used. No match gives a
    // null value, and toLongLong turns that into 0.
    return s.SelectValue(QStringLiteral("Select ID From Company Where \"Type\" = 'c' And Name = ? Order By ID"), {name})
        .toLongLong();
}

qint64 AddCompanyFilm(platform::db::TSession &s, qint64 company, const QString &name)
{
    // The film and its company link are committed together. The new film gets a zero length and
    // its new ID is returned.
    platform::db::TTransaction t(s);
    const qint64 film = s.InsertSQL(QStringLiteral("Insert Into Films(Name, FilmLength) Values(?, '00:00:00')"), {name});
    s.ExecSQL(QStringLiteral("Insert Into Cr_Creator(CompanyID, FilmID) Values(?, ?)"), {company, film});
    t.Commit();
    return film;
}

bool AddFilmToCassette(platform::db::TSession &s, const QVariant &cassette, const QVariant &film)
{
    // A duplicate pair is refused with false before any insert, and this check runs outside the
    // transaction.
    if (s.SelectValue(QStringLiteral("Select count(*) From Cr_Films Where ID = ? And FilmID = ?"), {cassette, film}).toInt() > 0)
        return false;
    platform::db::TTransaction t(s);
    // The new entry starts at label position 00:00:00.
    s.ExecSQL(QStringLiteral("Insert Into Cr_Films(ID, FilmID, LabelPos) Values(?, ?, '00:00:00')"), {cassette, film});
    t.Commit();
    return true;
}

QStringList CompanyFilmsLines()
{
    // The RIGHT joins start from the company links, and the condition on Films.ID drops links
    // whose film is missing.
    return {QStringLiteral("SELECT Films.Name, Films.FilmLength, Films.\"Year\", Films.OriginalName, Films.ID, "
                           "Cr_creator.FilmID, Cr_creator.CompanyID, Company.Name"),
            QStringLiteral("FROM \"Films.db\" Films"),
            QStringLiteral("   RIGHT OUTER JOIN \"Cr_Creator.DB\" Cr_creator"),
            QStringLiteral("   ON  (Films.ID = Cr_creator.FilmID)  "),
            QStringLiteral("   RIGHT OUTER JOIN \"Company.DB\" Company"),
            QStringLiteral("   ON  (Cr_creator.CompanyID = Company.ID)  "),
            QStringLiteral("WHERE  Company.Type = 'c' AND Films.ID IS NOT NULL"),
            QStringLiteral("ORDER BY ") + platform::db::dictionaryOrder(QStringLiteral("Films.Name"))};
}

QStringList PersonFilmsLines()
{
    // DISTINCT lists a film once even when several Cr_people rows tie the same person to it.
    return {QStringLiteral("SELECT distinct Films.Name, Films.FilmLength, Films.\"Year\", Films.OriginalName, Films.ID"),
            QStringLiteral("FROM \"Films.db\" Films"),
            QStringLiteral("   RIGHT OUTER JOIN \"Cr_people.DB\" Cr_people"),
            QStringLiteral("   ON  (Films.ID = Cr_people.ID)  "),
            QStringLiteral("WHERE  Cr_people.PeopleID = :ID AND Films.ID IS NOT NULL"),
            QStringLiteral("ORDER BY ") + platform::db::dictionaryOrder(QStringLiteral("Films.Name"))};
}

} // namespace reel
