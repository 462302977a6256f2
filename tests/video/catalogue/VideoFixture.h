/*
 * Builds the catalogue the video tests share. Catalogue hands the VideoDB alias, the videodb.ini
 * schema and one report path to CatalogueFolder, and its destructor calls reel::DestroyForm, so
 * any data module and forms a test made are torn down with it. seed fills the tables with one
 * batch of inserts through exec; call it before reel::RunForm, so the module opens on filled
 * tables.
 */
#pragma once
// A video catalogue built from the shipped schema in a temporary folder, with a few cassettes:
// Cyrillic and Latin names, names with a quote, %, _ and ;, an overdue cassette, a cassette
// without a name and one without any films.
#include "tests/fixtures/CatalogueFolder.h"
#include "video/DataModule.h"
#include "video/UMyVar.h"

#include <QtTest>

namespace videotest {

using namespace platform::db;

// The tests also use this alias to delete the catalogue's entry and to open their own TSession on
// it.
inline const QString kAlias = QStringLiteral("VideoDB");

struct Catalogue : cataloguetest::CatalogueFolder {
    Catalogue() : CatalogueFolder(kAlias, QStringLiteral("videodb.ini"), {QStringLiteral("reports/video/pln_film.fr3")}) {}
    // The destructor body runs before the base part is destroyed, so the global data module and
    // forms let go of the catalogue while its folder still exists.
    ~Catalogue() { reel::DestroyForm(); }

    void seed()
    {
        // Link tables key on their owner: Cr_Films, Places and CrossParam use the cassette ID,
        // Cr_Genre and Cr_People use the film ID, and Cr_Creator pairs a film with a company. So
        // cassette 1 holds films 1 and 3, cassette 2 holds film 2, cassette 3 holds films 4 and 5,
        // and cassettes 4 and 5 hold none. Numbers are right-aligned to ten characters, and a
        // doubled quote puts one quote into the stored value.
        exec({
            "insert into States(ID, State, LineColor) values (1, 'Дома', 16777215), (2, 'Иванов', 65280),"
            " (3, 'O''Neil; 50%_off', null)",
            "insert into CTypes(ID, \"Type\", ShowLabel, ShowSpeed) values (1, 'VHS', 1, 1), (2, 'DVD', 0, 0)",
            "insert into Company(ID, \"Type\", Name) values (1, 'p', 'Видеосервис'), (2, 'p', 'Pal_Video 100%'),"
            " (3, 'c', 'Мосфильм'), (4, 'c', 'Paramount'), (5, 'c', 'O''Hara; Films')",
            "insert into Series(ID, SerieName) values (1, 'Шедевры')",
            "insert into Genres(ID, Genre) values (1, 'Комедия'), (2, 'Drama'), (3, 'Sci_Fi 100%')",
            "insert into Peoples(ID, Name) values (1, 'Гайдай Л.'), (2, 'O''Toole P.'), (3, 'Никулин Ю.')",
            "insert into Specialty(ID, Specialty, ShortSpec) values (1, 'Режиссер', 'реж.'), (2, 'Актер', 'акт.')",
            "insert into Films(ID, Name, OriginalName, \"Year\") values (1, 'Бриллиантовая рука', null, 1968),"
            " (2, 'Lawrence of Arabia', null, 1962), (3, 'Кавказская пленница', null, 1966),"
            " (4, '100% O''Brien; _x_', null, 2001), (5, 'Solaris', 'Солярис', 1972)",
            "insert into Cr_Creator(FilmID, CompanyID) values (1, 3), (3, 3), (3, 4), (2, 4), (4, 5)",
            "insert into Cr_Genre(ID, GenreID) values (1, 1), (3, 1), (2, 2), (4, 3), (5, 2)",
            "insert into Cr_People(ID, SpecialtyID, PeopleID) values (1, 1, 1), (3, 1, 1), (3, 2, 3), (2, 2, 2)",
            "insert into Info(ID, Info) values (1, 'note')",
            "insert into Cassette(ID, InfoID, Number, Name, TypeID, PublishID, SerieID, StateID, DateReturn) values"
            " (1, 1, '         1', 'Комедии Гайдая', 1, 1, 1, 1, null),"
            " (2, 0, '         2', 'Lawrence', 2, 2, null, 2, '2020-01-01'),"
            " (3, 0, '        10', '100% O''Brien; _x_', 1, null, null, 3, '2099-01-01'),"
            " (4, 0, 'abc', 'Пустая', null, null, null, null, null),"
            " (5, 0, null, null, null, null, null, 1, null)",
            "insert into Cr_Films(ID, FilmID, LabelPos, \"System\", Sound, Speed, Trans) values"
            " (1, 1, '00:00:00', 'PAL', 'STEREO', 'SP', 'дубляж'), (1, 3, '01:30:00', 'PAL', 'MONO', 'SP', 'дубляж'),"
            " (2, 2, null, 'NTSC', 'DOLBY', null, 'субтитры'), (3, 4, null, 'SECAM', 'MONO', 'LP', 'закадровый дубляж'),"
            " (3, 5, null, 'PAL', 'STEREO', 'EP', 'язык оригинала')",
            "insert into Places(ID, Place, \"Position\") values (1, 'Полка', '3'), (2, 'Box_1', null), (3, 'Полка', null)",
            "insert into Parameters(ID, Name) values (1, 'Качество'), (2, 'Len%')",
            "insert into ParamsValue(TypeID, ParamValue) values (1, 'хорошее'), (1, 'плохое'), (2, '90')",
            "insert into CrossParam(ID, TypeID, ParamValue) values (1, 1, 'хорошее'), (2, 1, 'плохое'), (3, 2, '90'),"
            " (3, 1, null)",
        });
    }
};

} // namespace videotest
