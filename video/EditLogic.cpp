/*
 * Reads and writes the genre, people, codec and cassette-type rows that the cassette and film
 * editors and the cassette label need, each through the session passed in. Reads return rows of
 * QVariant in the column order of their statement. Writes run their statements inside one
 * transaction that is committed after the last statement.
 */
#include "video/EditLogic.h"

#include "video/VideoLogic.h"

#include "platform/db/Session.h"

namespace reel {

QString LabelNumber(const QString &number)
{
    // Leading zeros fill numbers of digits only: "V-001" prints as typed.
    const QString n = number.trimmed();
    // The digit check runs on the trimmed text, and only up to five characters are padded: "42"
    // becomes "000042", "12345" becomes "012345", while "123456" and " 7A " (as "7A") come back
    // unpadded.
    return IsDigitNumber(n) && n.size() <= 5 ? n.rightJustified(6, QLatin1Char('0')) : n;
}

QList<QVariantList> FilmGenreMarks(platform::db::TSession &s, qint64 film)
{
    // The third column counts the film's links to each genre, so an unlinked genre reads 0 and
    // every genre is listed.
    return s.SelectRows(QStringLiteral("Select g.ID, g.Genre, (Select count(*) From Cr_Genre c Where c.ID = ? "
                                       "And c.GenreID = g.ID) From Genres g Order By g.Genre"),
                        {film});
}

QStringList KnownCodecs(platform::db::TSession &s)
{
    QStringList codecs;
    for (const QVariantList &r : s.SelectRows(QStringLiteral("Select Distinct Codec From Cr_Films Where Codec Is Not Null "
                                                             "Order By 1")))
        codecs << r.value(0).toString();
    return codecs;
}

QStringList TypeFlagColumns()
{
    // CassetteTypeFlags builds its select from this list, so its values come back in this order
    // and a column added here is read there too.
    return {QStringLiteral("ShowLabel"), QStringLiteral("ShowSpeed"), QStringLiteral("ShowMainT"), QStringLiteral("ShowDigiT"),
            QStringLiteral("ShowNoteT")};
}

QVariantList CassetteTypeFlags(platform::db::TSession &s, const QVariant &type)
{
    // value(0) of an empty result is an empty list, so a type id with no row gives {} rather than
    // an error.
    return s.SelectRows(QStringLiteral("Select %1 From CTypes Where ID = ?").arg(TypeFlagColumns().join(QStringLiteral(", "))),
                        {type})
        .value(0);
}

QList<QVariantList> Specialties(platform::db::TSession &s) { return s.SelectRows(QStringLiteral("Select ID, Specialty From Specialty")); }

QList<QVariantList> FilmPeople(platform::db::TSession &s, qint64 film)
{
    return s.SelectRows(QStringLiteral("Select c.SpecialtyID, c.PeopleID, p.Name From Cr_People c Join Peoples p On p.ID = c.PeopleID "
                                       "Where c.ID = ?"),
                        {film});
}

void StoreFilmGenres(platform::db::TSession &s, qint64 film, const QList<QPair<qint64, bool>> &marks)
{
    platform::db::TTransaction t(s);
    // Only genres named in marks are touched. A link is inserted only after a count finds none, so
    // marking an already linked genre, or marking it twice, adds no second row.
    for (const auto &[genre, marked] : marks) {
        if (marked) {
            if (s.SelectValue(QStringLiteral("Select count(*) From Cr_Genre Where ID = ? And GenreID = ?"), {film, genre}).toInt() == 0)
                s.ExecSQL(QStringLiteral("Insert Into Cr_Genre(ID, GenreID) Values(?, ?)"), {film, genre});
        } else {
            s.ExecSQL(QStringLiteral("Delete From Cr_Genre Where ID = ? And GenreID = ?"), {film, genre});
        }
    }
    t.Commit();
}

QList<QVariantList> FilmPeopleOf(platform::db::TSession &s, qint64 film, const QVariant &specialty)
{
    return s.SelectRows(QStringLiteral("Select c.PeopleID, p.Name From Cr_People c Join Peoples p On "
                                       "p.ID = c.PeopleID Where c.ID = ? And c.SpecialtyID = ?"),
                        {film, specialty});
}

QList<QVariantList> PeopleOfSpecialty(platform::db::TSession &s, const QVariant &specialty)
{
    return s.SelectRows(QStringLiteral("Select Distinct c.PeopleID, p.Name From Cr_People c Join "
                                       "Peoples p On p.ID = c.PeopleID Where c.SpecialtyID = ?"),
                        {specialty});
}

QList<QVariantList> PeopleWithoutFilms(platform::db::TSession &s)
{
    // The Is Not Null filter matters: in SQL a NOT IN over a list holding a NULL is never true, so
    // one link without a person would empty the result.
    return s.SelectRows(QStringLiteral("Select ID, Name From Peoples Where ID Not In (Select PeopleID "
                                       "From Cr_People Where PeopleID Is Not Null)"));
}

void StoreFilmPeople(platform::db::TSession &s, qint64 film, const QList<QPair<QVariant, QVariant>> &people)
{
    platform::db::TTransaction t(s);
    // Every existing link of the film is removed first, so an empty list leaves the film without
    // people, and a pair given twice is inserted twice.
    s.ExecSQL(QStringLiteral("Delete From Cr_People Where ID = ?"), {film});
    for (const auto &[person, specialty] : people)
        s.ExecSQL(QStringLiteral("Insert Into Cr_People(ID, PeopleID, SpecialtyID) Values(?, ?, ?)"), {film, person, specialty});
    t.Commit();
}

void RemoveFilmFromCassette(platform::db::TSession &s, const QVariant &film, const QVariant &cassette)
{
    platform::db::TTransaction t(s);
    s.ExecSQL(QStringLiteral("Delete From Cr_Films Where FilmID = ? And ID = ?"), {film, cassette});
    t.Commit();
}

QString LabelGenres(platform::db::TSession &s, const QVariant &film)
{
    QStringList genres;
    // Exists names each linked genre once, e.g. "Drama,War" with no space; a film with no links
    // gives an empty string.
    for (const QVariantList &g : s.SelectRows(QStringLiteral("Select g.Genre From Genres g Where Exists (Select 1 From Cr_Genre c "
                                                             "Where c.ID = ? And c.GenreID = g.ID) Order By g.Genre"),
                                              {film}))
        genres << g.value(0).toString();
    return genres.join(QLatin1Char(','));
}

QString LabelPeople(platform::db::TSession &s, const QVariant &film)
{
    QString people;
    for (const QVariantList &pp : s.SelectRows(QStringLiteral("Select sp.ShortSpec, p.Name From Cr_People c Join Peoples p On "
                                                              "p.ID = c.PeopleID Left Join Specialty sp On sp.ID = c.SpecialtyID "
                                                              "Where c.ID = ? Order By c.SpecialtyID, c.PeopleID"),
                                               {film})) {
        // The separator goes before every entry, so the result starts with ", ": person A with
        // short specialty "Dir" and person B with none give ", Dir - A, B", and no people give an
        // empty string.
        people += QStringLiteral(", ");
        if (!pp.value(0).toString().isEmpty())
            people += pp.value(0).toString() + QStringLiteral(" - ");
        people += pp.value(1).toString();
    }
    return people;
}

} // namespace reel
