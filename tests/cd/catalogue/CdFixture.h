#pragma once
// An audio catalogue built from the shipped schema in a temporary folder, with five discs:
// Cyrillic and Latin names, names with a quote, %, _ and ;, a two-sided record, an overdue disc,
// a disc without anything and one without a name; songs shared by two bands and by two albums.
#include "cd/DataModule.h"
#include "cd/UCD.h"
#include "cd/UMyVar.h"
#include "platform/core/Settings.h"
#include "tests/fixtures/CatalogueFolder.h"

#include <QtTest>

namespace cdtest {

using namespace platform::db;

inline const QString kAlias = QStringLiteral("CDDB");

struct Catalogue : cataloguetest::CatalogueFolder {
    Catalogue() : CatalogueFolder(kAlias, QStringLiteral("cddb.ini"), {QStringLiteral("reports/cd/pln_disc.frf")})
    {
        // The catalogue's own default language is Russian: every case starts in English.
        platform::Settings().WriteString(QStringLiteral("CurLanguage"), QStringLiteral("english.lng"));
    }
    ~Catalogue() { disc::DestroyForm(); }

    // Every row of a statement, columns joined by "/", nulls as "-".
    QStringList rows(const QString &sql) { return CatalogueFolder::rows(sql, QLatin1Char('/')); }
    // Link rows that point at nothing, over every link table.
    int orphans()
    {
        return value(QStringLiteral(
                         "select (select count(*) from Cr_CD where SongID not in (select SongID from Songs) "
                         "or DiscID not in (select DiscID from CD)) + "
                         "(select count(*) from Cr_Bands where SongID not in (select SongID from Songs) "
                         "or BandID not in (select BandID from Bands)) + "
                         "(select count(*) from Cr_Albums where SongID not in (select SongID from Songs) "
                         "or AlbumID not in (select AlbumID from Albums) or BandID not in (select BandID from Bands)) + "
                         "(select count(*) from Cr_ABands where AlbumID not in (select AlbumID from Albums) "
                         "or BandID not in (select BandID from Bands)) + "
                         "(select count(*) from CrossParam where DiscID not in (select DiscID from CD) "
                         "or TypeID not in (select ID from Parameters)) + "
                         "(select count(*) from ParamsValue where TypeID not in (select ID from Parameters)) + "
                         "(select count(*) from Places where DiscID not in (select DiscID from CD))"))
            .toInt();
    }

    void seed()
    {
        exec({
            "insert into States(ID, Name, LineColor) values (1, 'Дома', 16777215), (2, 'Иванов', 65280),"
            " (3, 'O''Neil; 50%_off', null)",
            "insert into STypes(TypeID, Name, Sides) values (1, 'CD', '1'), (2, 'LP', '2')",
            "insert into Genres(GenreID, Name) values (1, 'Рок'), (2, 'Jazz'), (3, 'Hip_Hop 100%')",
            "insert into Publisher(ID, Name) values (1, 'Мелодия'), (2, 'Pal_Records 100%')",
            "insert into Bands(BandID, Band) values (1, 'Кино'), (2, 'Beatles'), (3, 'O''Brien; 50%_x'), (4, 'Аквариум')",
            "insert into Songs(SongID, Song, \"Time\") values (1, 'Группа крови', '4:45'), (2, 'Yesterday', '2:05'),"
            " (3, 'Let It Be', '4:03'), (4, 'Общая песня', '3:00'), (5, 'Город золотой', '3:10'),"
            " (6, '100% O''Brien_song', '1:00')",
            "insert into Cr_Bands(SongID, BandID) values (1, 1), (2, 2), (3, 2), (4, 1), (4, 4), (5, 4), (6, 3)",
            "insert into Albums(AlbumID, Album) values (1, 'Группа крови'), (2, 'Let It Be'), (3, 'Сборник'),"
            " (4, 'Solo_%')",
            "insert into Cr_Albums(SongID, AlbumID, BandID, Number) values (1, 1, 1, 1), (4, 1, 1, 2), (2, 2, 2, 1),"
            " (3, 2, 2, 2), (4, 3, 1, 1), (5, 3, 4, 2), (6, 4, 3, 1)",
            "insert into Cr_ABands(BandID, AlbumID) values (1, 1), (2, 2), (1, 3), (4, 3), (3, 4)",
            "insert into Info(ID, Info) values (1, 'note')",
            "insert into CD(DiscID, InfoID, DiscNum, Name, TypeID, PublisherID, GenreID, StateID, DateReturn) values"
            " (1, 1, '1', 'Группа крови', 1, 1, 1, 1, null),"
            " (2, 0, '2', 'Abbey Road', 2, 2, 2, 2, '2020-01-01'),"
            " (3, 0, '10', '100% O''Brien; _x_', null, null, 3, 3, '2099-01-01'),"
            " (4, 0, 'abc', 'Пустой', null, null, null, null, null),"
            " (5, 0, null, null, null, null, null, 1, null)",
            "insert into Cr_CD(SongID, DiscID, Number, Side) values (1, 1, 1, null), (4, 1, 2, null), (2, 2, 1, '1'),"
            " (3, 2, 2, '2'), (5, 2, 3, '2'), (6, 3, 1, null)",
            "insert into Places(DiscID, Place, \"Position\") values (1, 'Полка', '3'), (2, 'Box_1', null),"
            " (3, 'Полка', null)",
            "insert into Parameters(ID, Name) values (1, 'Качество'), (2, 'Len%')",
            "insert into ParamsValue(TypeID, ParamValue) values (1, 'хорошее'), (1, 'плохое'), (2, '90')",
            "insert into CrossParam(DiscID, TypeID, ParamValue) values (1, 1, 'хорошее'), (2, 1, 'плохое'), (3, 2, '90'),"
            " (3, 1, null)",
        });
    }
};

// The seeded catalogue's main window open on disc id, with the track list following it.
inline disc::TCDForm *openOn(Catalogue &c, qint64 id)
{
    c.seed();
    disc::RunForm(7, nullptr);
    disc::TCDDM *dm = disc::G().CDDM;
    if (!dm->MainQuery->Locate(QStringLiteral("DiscID"), id))
        qFatal("no disc %lld", id);
    dm->ContentsActive = true;
    dm->tblDiscAfterScroll();
    return disc::G().CDForm;
}

using cataloguetest::hasCyrillic;

// The key of the disc list.
inline const QString kDiscKey = QStringLiteral("DiscID");

} // namespace cdtest
