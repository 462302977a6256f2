// Shows the audio main window over 50 discs, its filter window, the lending dialog and the
// song editor, and saves a picture of each.
#include "showcase/ShowcaseFolder.h"
#include "cd/DataModule.h"
#include "cd/UCD.h"
#include "cd/UEditPos.h"
#include "cd/UFilter.h"
#include "cd/UMyVar.h"
#include "cd/UState.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

using namespace platform::db;

// Takes the output folder from the first argument. It returns 1 if the catalogue cannot be opened
// or no main form comes up, and 0 otherwise.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    showcase::ShowcaseFolder folder;
    const QString alias = QLatin1String(disc::kCdAlias);
    if (!folder.openCatalogue(alias, QStringLiteral("cddb.ini")))
        return 1;
    {
        TSession s;
        s.OpenAlias(alias);
        const QStringList bands{"Кино", "The Beatles", "Аквариум", "Pink Floyd", "ДДТ", "Queen", "Машина времени",
                                "O'Connor & Sons", "Led Zeppelin", "Наутилус Помпилиус"};
        const QStringList albums{"Группа крови", "Abbey Road", "Радио Африка", "The Wall", "Актриса Весна",
                                 "A Night at the Opera", "Time Machine", "50% Off_Live",
                                 "Песни из кинофильмов: лучшее из золотой коллекции советской эстрады, записи 1965–1985 годов",
                                 "Разлука"};
        s.ExecSQL(QStringLiteral("insert into States(ID, Name, LineColor) values (1, 'Home', 16777215), "
                                 "(2, 'John', 12648384), (3, 'Mary', 16761024)"));
        // TypeID 1 has a single side, and the loop below leaves Side empty for discs of that type.
        s.ExecSQL(QStringLiteral("insert into STypes(TypeID, Name, Sides) values (1, 'CD', '1'), (2, 'LP', '2'), (3, 'Tape', '2')"));
        s.ExecSQL(QStringLiteral("insert into Genres(GenreID, Name) values (1, 'Rock'), (2, 'Рок'), (3, 'Jazz')"));
        s.ExecSQL(QStringLiteral("insert into Publisher(ID, Name) values (1, 'Мелодия'), (2, 'EMI')"));
        s.ExecSQL(QStringLiteral("insert into Parameters(ID, Name) values (1, 'Quality')"));
        s.ExecSQL(QStringLiteral("insert into ParamsValue(TypeID, ParamValue) values (1, 'good'), (1, 'poor')"));
        // BandID and AlbumID are the list index plus one, so they run from 1 to 10, which is the
        // range the loop below computes.
        for (int i = 0; i < bands.size(); ++i)
            s.ExecSQL(QStringLiteral("insert into Bands(BandID, Band) values (?, ?)"), {i + 1, bands[i]});
        for (int i = 0; i < albums.size(); ++i)
            s.ExecSQL(QStringLiteral("insert into Albums(AlbumID, Album) values (?, ?)"), {i + 1, albums[i]});
        int song = 0;
        for (int i = 1; i <= 50; ++i) {
            // Bands repeat every ten discs, so disc 1 and disc 11 both belong to band 1.
            const int band = 1 + (i - 1) % bands.size();
            // Multiples of 7 get state 2 and other multiples of 11 get state 3. The two never meet
            // below 77, so with 50 discs, 14 gives 2 and 22 gives 3.
            const int state = i % 7 == 0 ? 2 : i % 11 == 0 ? 3 : 1;
            // Only discs away from state 1 get a return date: odd ids get a date five days past,
            // even ids one twenty days ahead (disc 7 in the past, disc 14 ahead).
            const QVariant due = state == 1 ? QVariant() : QVariant(QDate::currentDate().addDays(i % 2 ? -5 : 20).toString(Qt::ISODate));
            // Titles past disc 10 get " (i)" so they differ from the first ten. The time text for
            // disc 7 is "47:11", from i % 10 = 7 and i % 6 = 1.
            s.ExecSQL(QStringLiteral("insert into CD(DiscID, InfoID, DiscNum, Name, TypeID, PublisherID, GenreID, StateID, "
                                     "DateReturn, \"Year\", \"Time\") values (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {i, QString::number(i), albums[(i - 1) % albums.size()] + (i > 10 ? QStringLiteral(" (%1)").arg(i) : QString()),
                       1 + i % 3, 1 + i % 2, 1 + i % 3, state, due, 1970 + i % 40, QStringLiteral("4%1:1%2").arg(i % 10).arg(i % 6)});
            // Four songs per disc with running ids, so disc i holds songs 4i-3 to 4i (disc 1 has
            // songs 1 to 4). Times run from "3:17" to "3:38".
            for (int t = 1; t <= 4; ++t) {
                ++song;
                s.ExecSQL(QStringLiteral("insert into Songs(SongID, Song, \"Time\", \"Year\") values (?, ?, ?, ?)"),
                          {song, QStringLiteral("%1 — track %2").arg(albums[(i - 1) % albums.size()]).arg(t),
                           QStringLiteral("3:%1").arg(10 + t * 7), 1970 + i % 40});
                s.ExecSQL(QStringLiteral("insert into Cr_Bands(SongID, BandID) values (?, ?)"), {song, band});
                s.ExecSQL(QStringLiteral("insert into Cr_Albums(SongID, AlbumID, BandID, Number) values (?, ?, ?, ?)"),
                          {song, 1 + (i - 1) % albums.size(), band, t});
                // Side is null when 1 + i % 3 is 1, that is, for every third disc. Otherwise
                // tracks 1 and 2 go on side "1" and tracks 3 and 4 on side "2".
                s.ExecSQL(QStringLiteral("insert into Cr_CD(SongID, DiscID, Number, Side, \"Time\") values (?, ?, ?, ?, ?)"),
                          {song, i, t, (1 + i % 3) == 1 ? QVariant() : QVariant(t <= 2 ? "1" : "2"),
                           QStringLiteral("3:%1").arg(10 + t * 7)});
            }
            s.ExecSQL(QStringLiteral("insert into Cr_ABands(BandID, AlbumID) values (?, ?)"), {band, 1 + (i - 1) % albums.size()});
        }
        // Compilations: a song of disc 1 and one of disc 2 sung with another band.
        s.ExecSQL(QStringLiteral("insert into Cr_Bands(SongID, BandID) values (4, 3), (6, 4)"));
        s.Close();
    }
    disc::RunForm(7, nullptr);
    disc::TCDForm *form = disc::G().CDForm;
    if (!form)
        return 1;
    form->resize(1000, 700);
    form->move(10, 10);
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    // Disc 7 is one of the lent discs, with a return date five days past.
    disc::G().CDDM->MainQuery->Locate(QStringLiteral("DiscID"), 7);
    app.processEvents();
    form->grab().save(QDir(out).filePath(QStringLiteral("main.png")));
    // The details of a disc with a long title.
    disc::G().CDDM->MainQuery->Locate(QStringLiteral("DiscID"), 9);
    form->PageControl1->setCurrentWidget(form->TabSheet1);
    app.processEvents();
    form->grab().save(QDir(out).filePath(QStringLiteral("details.png")));
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    // The list tab and disc 7 are restored before the filter window is opened.
    disc::G().CDDM->MainQuery->Locate(QStringLiteral("DiscID"), 7);
    form->cmdFilterClick();
    app.processEvents();
    form->FilterForm->grab().save(QDir(out).filePath(QStringLiteral("filter.png")));
    {
        // The dialog is a block-local object, so it is gone before the next window is built.
        disc::TStateForm state(form);
        state.show();
        app.processEvents();
        state.grab().save(QDir(out).filePath(QStringLiteral("state.png")));
    }
    {
        // EditSongID is set before the song editor is constructed. It takes the SongID of the
        // current row of qContents.
        disc::G().EditSongID = disc::G().CDDM->qContents->FieldValue(QStringLiteral("SongID")).toLongLong();
        disc::TEdPosForm song(form);
        song.show();
        app.processEvents();
        song.grab().save(QDir(out).filePath(QStringLiteral("song.png")));
    }
    disc::DestroyForm();
    return 0;
}
