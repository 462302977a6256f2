#include "video/VideoLogic.h"

#include "platform/db/Collation.h"
#include "platform/db/Session.h"

#include <algorithm>

namespace reel {

using kit::CondIsSet;
using kit::LikeContains;
using kit::LikeStarts;

void ResetVideoFilter(TVideoFltRec &rec, const QString &fltrAll, bool beginsWith)
{
    rec = TVideoFltRec();
    for (TFltCond *c : {&rec.People, &rec.Trans, &rec.Company, &rec.Publisher, &rec.Genre, &rec.System, &rec.Sound,
                        &rec.Speed, &rec.CType, &rec.State, &rec.Place, &rec.Param})
        c->CondText = fltrAll;
    rec.BeginsWith = beginsWith;
}

TSqlPart BuildVideoWhere(const TVideoFltRec &rec, const QString &fltrAll, bool *anySet)
{
    auto contains = [](const TFltCond &c) { return LikeContains(c.CondText); };
    // A condition on a film's column; "not": some film of the cassette does not match.
    auto film = [](const char *column, bool negated) {
        return QStringLiteral(" Cassette.ID in (Select ID From Cr_Films Where %1\"%2\" Like ?)")
            .arg(negated ? QStringLiteral("Not ") : QString(), QLatin1String(column));
    };
    auto filmRow = [&](const TFltCond &c, const char *column) {
        return kit::WhereRow(c, fltrAll, film(column, false), {contains(c)}, film(column, true));
    };
    // A cassette matches by its own name or by the title or original title of one of its films.
    const QString name = rec.BeginsWith ? LikeStarts(rec.Name.CondText) : LikeContains(rec.Name.CondText);
    // An empty position means any position, also none; an empty value any value, also none.
    QVariantList placeParams{contains(rec.Place)};
    if (!rec.Position.isEmpty())
        placeParams << LikeContains(rec.Position);
    bool paramOk = false;
    const qint64 paramType = rec.Param.CondText.trimmed().toLongLong(&paramOk);
    QVariantList paramParams{paramType};
    if (!rec.ParamValueText.isEmpty())
        paramParams << LikeContains(rec.ParamValueText);
    // Conditions on a film or a row of the cassette: "not" means no film or row matches; the state
    // and the type: the cassette's does not match.
    return kit::WhereOf({
                            kit::WhereRow(rec.People, fltrAll,
                                          QStringLiteral(" Cassette.ID in (Select ID From Cr_Films Where FilmID in "
                                                         "(Select ID From Cr_People Where PeopleID in (Select ID From "
                                                         "Peoples Where Name Like ?)))"),
                                          {contains(rec.People)}),
                            kit::WhereRow(rec.Company, fltrAll,
                                          QStringLiteral(" Cassette.ID in (Select ID From Cr_Films Where FilmID in "
                                                         "(Select FilmID From Cr_Creator Where CompanyID in (Select ID "
                                                         "From Company Where Type='c' and Name Like ?)))"),
                                          {contains(rec.Company)}),
                            kit::WhereRow(rec.Publisher, fltrAll,
                                          QStringLiteral(" Cassette.PublishID in (Select ID From Company Where "
                                                         "Type='p' and Name Like ?)"),
                                          {contains(rec.Publisher)}),
                            kit::WhereRow(rec.Genre, fltrAll,
                                          QStringLiteral(" Cassette.ID in (Select ID From Cr_Films Where FilmID in "
                                                         "(Select ID From Cr_Genre Where GenreID in (Select ID From "
                                                         "Genres Where Genre Like ?)))"),
                                          {contains(rec.Genre)}),
                            kit::WhereRow(rec.State, fltrAll,
                                          QStringLiteral(" Cassette.StateID in (Select ID From States Where State "
                                                         "Like ?)"),
                                          {contains(rec.State)},
                                          QStringLiteral(" Cassette.StateID in (Select ID From States Where Not State "
                                                         "Like ?)")),
                            {&rec.Name, !rec.Name.CondText.isEmpty(),
                             QStringLiteral(" (Coalesce(Cassette.Name, '') Like ? or Cassette.ID in (Select "
                                            "Cr_Films.ID From Cr_Films, Films Where Cr_Films.FilmID = Films.ID And "
                                            "(Films.Name Like ? or Films.OriginalName Like ?)))"),
                             QString(), {name, name, name}},
                            filmRow(rec.Trans, "Trans"),
                            filmRow(rec.System, "System"),
                            filmRow(rec.Sound, "Sound"),
                            filmRow(rec.Speed, "Speed"),
                            kit::WhereRow(rec.CType, fltrAll,
                                          QStringLiteral(" Cassette.TypeID in (Select ID From CTypes Where \"Type\" "
                                                         "Like ?)"),
                                          {contains(rec.CType)},
                                          QStringLiteral(" Cassette.TypeID in (Select ID From CTypes Where Not "
                                                         "\"Type\" Like ?)")),
                            kit::WhereRow(rec.Place, fltrAll,
                                          QStringLiteral(" Cassette.ID in (Select ID From Places Where Place Like ?%1)")
                                              .arg(rec.Position.isEmpty() ? QString()
                                                                          : QStringLiteral(" and \"Position\" Like ?")),
                                          placeParams),
                            {&rec.Param, kit::CondIsSet(rec.Param, fltrAll) && paramOk,
                             QStringLiteral(" Cassette.ID in (Select ID From CrossParam Where TypeID = ?%1)")
                                 .arg(rec.ParamValueText.isEmpty() ? QString()
                                                                   : QStringLiteral(" and ParamValue Like ?")),
                             QString(), paramParams},
                        },
                        QString(), anySet);
}

QStringList VideoQueryLines()
{
    return {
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
        QString(),
        QStringLiteral("ORDER BY Cassette.DateReturn DESC, Cassette.Number, ")
            + platform::db::dictionaryOrder(QStringLiteral("Cassette.Name")),
        QStringLiteral(" "),
    };
}

QStringList ContQueryLines()
{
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
    return QStringLiteral(
        "Select Max(Cast(Trim(Number) As Integer)) From Cassette Where Trim(Number) <> '' And "
        "Length(Trim(Number)) <= 18 And Trim(Number) Not Glob '*[^0-9]*'");
}

bool IsDigitNumber(const QString &number)
{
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
    if (n.size() >= kNumberWidth)
        return n;
    return QString(kNumberWidth - n.size(), QLatin1Char(' ')) + n;
}

QString NextCassetteNumber(const QVariant &maxNumber)
{
    if (maxNumber.isNull() || !maxNumber.isValid())
        return QString();
    bool ok = false;
    const qint64 n = maxNumber.toLongLong(&ok);
    if (!ok || n < 0)
        return QString();
    return PadCassetteNumber(QString::number(n + 1));
}

QString PickerCompaniesSql() { return QStringLiteral("Select Name, ID From Company Where \"Type\" = 'c'"); }

QString PickerFilmsSql()
{
    return QStringLiteral("Select Name, Films.\"Year\", ID, OriginalName From Films Where ID in (Select FilmID From "
                          "Cr_Creator Where CompanyID in (Select ID From Company Where Name = :company And "
                          "\"Type\" = 'c')) Order By ")
        + platform::db::dictionaryOrder(QStringLiteral("1"));
}

QString PickerNoFilmsSql() { return QStringLiteral("Select Name, Films.\"Year\", ID, OriginalName From Films Where 0 = 1"); }

qint64 CompanyId(platform::db::TSession &s, const QString &name)
{
    return s.SelectValue(QStringLiteral("Select ID From Company Where \"Type\" = 'c' And Name = ? Order By ID"), {name})
        .toLongLong();
}

qint64 AddCompanyFilm(platform::db::TSession &s, qint64 company, const QString &name)
{
    platform::db::TTransaction t(s);
    const qint64 film = s.InsertSQL(QStringLiteral("Insert Into Films(Name, FilmLength) Values(?, '00:00:00')"), {name});
    s.ExecSQL(QStringLiteral("Insert Into Cr_Creator(CompanyID, FilmID) Values(?, ?)"), {company, film});
    t.Commit();
    return film;
}

bool AddFilmToCassette(platform::db::TSession &s, const QVariant &cassette, const QVariant &film)
{
    if (s.SelectValue(QStringLiteral("Select count(*) From Cr_Films Where ID = ? And FilmID = ?"), {cassette, film}).toInt() > 0)
        return false;
    platform::db::TTransaction t(s);
    s.ExecSQL(QStringLiteral("Insert Into Cr_Films(ID, FilmID, LabelPos) Values(?, ?, '00:00:00')"), {cassette, film});
    t.Commit();
    return true;
}

QStringList CompanyFilmsLines()
{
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
    return {QStringLiteral("SELECT distinct Films.Name, Films.FilmLength, Films.\"Year\", Films.OriginalName, Films.ID"),
            QStringLiteral("FROM \"Films.db\" Films"),
            QStringLiteral("   RIGHT OUTER JOIN \"Cr_people.DB\" Cr_people"),
            QStringLiteral("   ON  (Films.ID = Cr_people.ID)  "),
            QStringLiteral("WHERE  Cr_people.PeopleID = :ID AND Films.ID IS NOT NULL"),
            QStringLiteral("ORDER BY ") + platform::db::dictionaryOrder(QStringLiteral("Films.Name"))};
}

} // namespace reel
