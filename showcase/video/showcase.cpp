// Shows the video main window over 50 cassettes, its filter window and the lending dialog, and
// saves a picture of each.
#include "showcase/ShowcaseFolder.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "video/DataModule.h"
#include "video/UFilter.h"
#include "video/UMyVar.h"
#include "video/UState.h"
#include "video/UVideo.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

using namespace platform::db;

// The output folder defaults to "."; returns 1 if the catalogue cannot be opened or the main
// window is not created.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    showcase::ShowcaseFolder folder;
    const QString alias = QLatin1String(reel::kVideoAlias);
    if (!folder.openCatalogue(alias, QStringLiteral("videodb.ini")))
        return 1;
    {
        TSession s;
        s.OpenAlias(alias);
        // The ninth title is very long, so the details page can show how a long name is laid out.
        const QStringList films{"Бриллиантовая рука", "Lawrence of Arabia", "Солярис", "The Third Man", "Кин-дза-дза!",
                                "Casablanca", "Сталкер", "Brazil",
                                "Иван Васильевич меняет профессию, или Невероятные приключения итальянцев в России — полная реставрированная версия",
                                "Alien"};
        s.ExecSQL(QStringLiteral("insert into States(ID, State, LineColor) values (1, 'Home', 16777215), "
                                 "(2, 'John', 12648384), (3, 'Mary', 16761024)"));
        s.ExecSQL(QStringLiteral("insert into CTypes(ID, \"Type\", ShowLabel, ShowSpeed) values (1, 'VHS', 1, 1), (2, 'DVD', 0, 0)"));
        s.ExecSQL(QStringLiteral("insert into Company(ID, \"Type\", Name) values (1, 'p', 'Videoservice'), (2, 'p', 'Крупный план'), "
                                 "(3, 'c', 'Мосфильм'), (4, 'c', 'Paramount')"));
        s.ExecSQL(QStringLiteral("insert into Series(ID, SerieName) values (1, 'Classics'), (2, 'Шедевры')"));
        s.ExecSQL(QStringLiteral("insert into Genres(ID, Genre) values (1, 'Comedy'), (2, 'Drama'), (3, 'Фантастика')"));
        s.ExecSQL(QStringLiteral("insert into Parameters(ID, Name) values (1, 'Quality')"));
        // The second place row has no position.
        s.ExecSQL(QStringLiteral("insert into Places(ID, Place, \"Position\") values (1, 'Shelf', '3'), (2, 'Box', null)"));
        // Ten films with years 1940 + 6i and lengths from 01:30:00 to 01:39:00.
        for (int i = 0; i < films.size(); ++i)
            s.ExecSQL(QStringLiteral("insert into Films(ID, Name, \"Year\", FilmLength) values (?, ?, ?, ?)"),
                      {i + 1, films[i], 1940 + i * 6, QStringLiteral("01:%1:00").arg(30 + i)});
        for (int i = 1; i <= 50; ++i) {
            // Multiples of 7 get state 2 and other multiples of 11 state 3; everything else is 1.
            // So 7, 14, 21, 28, 35, 42 and 49 get 2, and 11, 22, 33 and 44 get 3.
            const int state = i % 7 == 0 ? 2 : i % 11 == 0 ? 3 : 1;
            // Only cassettes away from state 1 get a return date: five days ago for odd i and
            // twenty days ahead for even i, so 7 is overdue and 14 is not.
            const QVariant due = state == 1 ? QVariant() : QVariant(QDate::currentDate().addDays(i % 2 ? -5 : 20).toString(Qt::ISODate));
            s.ExecSQL(QStringLiteral("insert into Cassette(ID, InfoID, Number, Name, TypeID, PublishID, SerieID, StateID, "
                                     "DateReturn, \"Year\") values (?, 0, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {i, QStringLiteral("%1").arg(i, 10), films[(i - 1) % films.size()] + (i > 10 ? QStringLiteral(" (%1)").arg(i) : QString()),
                       1 + i % 2, 1 + i % 2, i % 3 ? QVariant() : QVariant(1 + i % 2), state, due, 1990 + i % 20});
            // Two content rows per cassette: film 1 + (i - 1) % 10 at the start and the next film
            // at 01:45:00, so cassette 10 holds films 10 and 1.
            s.ExecSQL(QStringLiteral("insert into Cr_Films(ID, FilmID, LabelPos, \"System\", Sound, Speed) values (?, ?, '00:00:00', 'PAL', 'STEREO', 'SP')"),
                      {i, 1 + (i - 1) % films.size()});
            s.ExecSQL(QStringLiteral("insert into Cr_Films(ID, FilmID, LabelPos, \"System\", Sound, Speed) values (?, ?, '01:45:00', 'SECAM', 'MONO', 'LP')"),
                      {i, 1 + i % films.size()});
        }
        s.Close();
    }
    reel::RunForm(4, nullptr);
    reel::TVideoForm *form = reel::G().VideoForm;
    if (!form)
        return 1;
    form->resize(1000, 700);
    form->move(10, 10);
    // The list page is shot with cassette 7 selected, one of the lent cassettes with a return
    // date.
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    reel::G().VDM->VideoQuery->Locate(QStringLiteral("ID"), 7);
    app.processEvents();
    form->grab().save(QDir(out).filePath(QStringLiteral("main.png")));
    // The details of a cassette with a long title.
    reel::G().VDM->VideoQuery->Locate(QStringLiteral("ID"), 9);
    form->PageControl1->setCurrentWidget(form->TabSheet1);
    app.processEvents();
    form->grab().save(QDir(out).filePath(QStringLiteral("details.png")));
    // Opens FilterForm; events are processed before grabbing it so that it has been painted.
    form->cmdFilterClick();
    app.processEvents();
    form->FilterForm->grab().save(QDir(out).filePath(QStringLiteral("filter.png")));
    {
        // The lending dialog is scoped, so it is destroyed before DestroyForm tears down the main
        // window.
        reel::TStateForm state(form);
        state.show();
        app.processEvents();
        state.grab().save(QDir(out).filePath(QStringLiteral("state.png")));
    }
    reel::DestroyForm();
    return 0;
}
