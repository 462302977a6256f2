#pragma once
// Rules of the cassette and film editors that need no window, and the film editor's statements.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform::db {
class TSession;
}

namespace reel {

// The cassette number printed on labels: trimmed; a number of five digits or fewer gets
// leading zeros up to six, any other is printed as typed.
QString LabelNumber(const QString &number);

// The film editor. Every genre (ID, Genre, 1 when the film has it else 0), by name.
QList<QVariantList> FilmGenreMarks(platform::db::TSession &session, qint64 film);
// The codecs the catalogue's films name, sorted.
QStringList KnownCodecs(platform::db::TSession &session);
// The columns of a cassette type that tell which fields its films show, and their values for a
// type (empty when the type is gone).
QStringList TypeFlagColumns();
QVariantList CassetteTypeFlags(platform::db::TSession &session, const QVariant &type);
// The specialties (ID, Specialty) and a film's people (SpecialtyID, PeopleID, Name).
QList<QVariantList> Specialties(platform::db::TSession &session);
QList<QVariantList> FilmPeople(platform::db::TSession &session, qint64 film);
// Makes a film's genre links what the marks say (genre, marked), in one transaction.
void StoreFilmGenres(platform::db::TSession &session, qint64 film, const QList<QPair<qint64, bool>> &marks);

// The film's people window. A film's people of a specialty (PeopleID, Name); everyone who has the
// specialty in any film (PeopleID, Name); the people without any film (ID, Name).
QList<QVariantList> FilmPeopleOf(platform::db::TSession &session, qint64 film, const QVariant &specialty);
QList<QVariantList> PeopleOfSpecialty(platform::db::TSession &session, const QVariant &specialty);
QList<QVariantList> PeopleWithoutFilms(platform::db::TSession &session);
// Replaces a film's people by the given (PeopleID, SpecialtyID) pairs, in one transaction.
void StoreFilmPeople(platform::db::TSession &session, qint64 film, const QList<QPair<QVariant, QVariant>> &people);

// The cassette editor: a film taken off the cassette (its row of the cassette's films only; the
// film stays in the catalogue), in one transaction.
void RemoveFilmFromCassette(platform::db::TSession &session, const QVariant &film, const QVariant &cassette);

// The cassette label: a film's genres by name, joined by ","; its people by specialty, each as
// ", " [short specialty " - "] name.
QString LabelGenres(platform::db::TSession &session, const QVariant &film);
QString LabelPeople(platform::db::TSession &session, const QVariant &film);

} // namespace reel
