// Shows the books main window over a few dozen books, with its filter window or the lending
// dialog, for a given number of seconds.
#include "showcase/ShowcaseFolder.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "books/UBooks.h"
#include "books/UFilter.h"
#include "books/UState.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

using namespace platform::db;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The first argument gives the number of seconds to show the window, and 10 is used when it is
    // absent. A non-numeric argument gives toInt's 0, so the timer fires at once.
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    // The second argument picks an extra window: "filter" or "state". Any other value, including
    // the default "main", shows only the main window.
    const QString what = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("main");
    showcase::ShowcaseFolder folder;
    // The program exits with 1 when the catalogue cannot be opened, because every insert below
    // goes through its alias.
    if (!folder.openCatalogue(QLatin1String(leaf::kBooksAlias), QStringLiteral("bookdb.ini")))
        return 1;
    {
        // The session lives only in this block and is closed before RunForm is called.
        TSession s;
        s.OpenAlias(QLatin1String(leaf::kBooksAlias));
        // Authors and titles share indexes, so title a belongs to author a. Both lists must stay
        // the same length, ten entries here.
        const QStringList authors{"Asimov I.", "Bradbury R.", "Clarke A.", "Dick P.", "Толстой Л.Н.", "Чехов А.П.",
                                  "Лем С.", "O'Brien F.", "Heinlein R.", "Булгаков М."};
        const QStringList titles{"Foundation", "Fahrenheit 451", "Rendezvous with Rama", "Ubik", "Война и мир",
                                 "Рассказы", "Солярис", "The Third Policeman", "Starship Troopers", "Мастер и Маргарита"};
        for (int i = 0; i < authors.size(); ++i)
            s.ExecSQL(QStringLiteral("insert into Authors(ID, ShortName) values (?, ?)"), {i + 1, authors[i]});
        s.ExecSQL(QStringLiteral("insert into States(ID, Name, LineColor, NotVisible) values (1, 'Home', 16777215, 0), "
                                 "(2, 'John', 12648384, 0), (3, 'Mary', 16761024, 0)"));
        s.ExecSQL(QStringLiteral("insert into Publisher(ID, Name) values (1, 'Penguin'), (2, 'Наука'), (3, 'Tor')"));
        s.ExecSQL(QStringLiteral("insert into Genre(ID, Name, ParentID) values (1, 'Fiction', 0), (2, 'Science fiction', 1), "
                                 "(3, 'Space opera', 2), (4, 'Classics', 0)"));
        s.ExecSQL(QStringLiteral("insert into Parameters(ID, Name) values (1, 'Format')"));
        for (int i = 1; i <= 36; ++i) {
            const int a = (i - 1) % authors.size();
            // Multiples of 7 get state 2, other multiples of 11 get state 3, and the rest get 1.
            // For example, i=14 gives 2, i=22 gives 3, and i=77 gives 2 because the 7 test comes
            // first.
            const int state = i % 7 == 0 ? 2 : i % 11 == 0 ? 3 : 1;
            // Only books not in state 1 get a return date: odd i gets today minus 5 days, even i
            // gets today plus 20. For example, i=7 is five days overdue and i=22 is due in 20
            // days.
            const QVariant due = state == 1 ? QVariant() : QVariant(QDate::currentDate().addDays(i % 2 ? -5 : 20).toString(Qt::ISODate));
            // Books past the tenth get " (i)" appended, so i=11 becomes "Foundation (11)".
            // PublisherID cycles 1..3, Volume is null unless i is a multiple of 4 (then i%3+1),
            // Rating runs 0..5, and the year is 1960+i.
            s.ExecSQL(QStringLiteral("insert into Books(ID, Title, MainAuthor, PublisherID, StateID, Volume, Rating, "
                                     "PublishYear, DateReturn) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {i, titles[a] + (i > 10 ? QStringLiteral(" (%1)").arg(i) : QString()), authors[a], 1 + i % 3, state,
                       i % 4 ? QVariant() : QVariant(QString::number(i % 3 + 1)), i % 6, QString::number(1960 + i), due});
            // The credit row reuses the book's ID and points at author a+1, the same author
            // written into MainAuthor.
            s.ExecSQL(QStringLiteral("insert into Cr_Authors(ID, AuthorID, Type, Main) values (?, ?, '1', 1)"), {i, a + 1});
        }
        s.Close();
    }
    platform::Settings st;
    // The value 1 matches the ID of the 'Home' state seeded above.
    st.WriteInteger(QStringLiteral("DefaultBookState"), 1);
    leaf::RunForm(1, nullptr, nullptr);
    leaf::TBooksForm *form = leaf::G().BooksForm;
    if (!form)
        return 1;
    form->resize(1000, 700);
    form->move(10, 10);
    // The lending dialog is owned here so the timer can delete it before DestroyForm runs.
    std::unique_ptr<leaf::TStateForm> state;
    if (what == QLatin1String("filter")) {
        form->cmdFilterClick();
        form->FilterForm->move(560, 120);
    } else if (what == QLatin1String("state")) {
        // Book 7 is the first one seeded in state 2, so the lending dialog opens on a lent book.
        leaf::G().BDM->BookQuery->Locate(QStringLiteral("ID"), 7);
        state = std::make_unique<leaf::TStateForm>(form);
        state->show();
        state->move(400, 300);
    }
    // The lambda captures by reference, which holds because app.exec() keeps main's locals alive.
    // The dialog goes first, then the forms, then the event loop.
    QTimer::singleShot(seconds * 1000, &app, [&] {
        state.reset();
        leaf::DestroyForm();
        app.quit();
    });
    return app.exec();
}
