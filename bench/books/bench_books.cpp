// The books list over 100,000 books: opened in the default order, re-sorted by title and
// filtered by author, each beside the same SQL run by the sqlite3 shell.
#include "bench/BenchCatalogue.h"
#include "bench/ShellCompare.h"
#include "bench/WindowOpen.h"
#include "books/BooksLogic.h"
#include "books/DataModule.h"
#include "books/EditVars.h"
#include "books/Globals.h"
#include "books/UEditAuthors.h"
#include "catalogs/Catalogues.h"
#include "platform/core/Paths.h"
#include "platform/db/Db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <memory>

#include <cstdio>

using namespace platform::db;
using namespace leaf;

namespace {

constexpr int kBooks = 100000;
constexpr int kAuthors = 20000;

void fill(const QString &alias)
{
    TSession s;
    s.OpenAlias(alias);
    TTransaction t(s);
    s.ExecSQL(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
        "insert into Authors(ID, ShortName, FullName) select i, 'Author ' || char(65 + i % 26) || char(97 + i % 23) || ' ' || i, "
        "'Full Name ' || i from n").arg(kAuthors));
    s.ExecSQL(QStringLiteral("insert into States(ID, Name, LineColor, NotVisible) values (1, 'Home', 16777215, 0), "
                             "(2, 'Friend', 65280, 0), (3, 'Hidden', 255, 1)"));
    s.ExecSQL(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) "
                             "insert into Publisher(ID, Name) select i, 'Publisher ' || i from n"));
    s.ExecSQL(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                             "insert into Series(ID, SeriesName, Literary) select i, 'Series ' || i, 0 from n"));
    s.ExecSQL(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
        "insert into Books(ID, Title, MainAuthor, PublisherID, SerieID, StateID, Volume, Rating, PublishYear, DateReturn) "
        "select i, 'Title ' || ((i * 7919) % %1), 'Author ' || char(65 + i % 26) || char(97 + i % 23) || ' ' || (i % %2), "
        "1 + i % 500, case when i % 3 = 0 then 1 + i % 300 end, "
        "case when i % 50 = 0 then 2 when i % 97 = 0 then 3 when i % 2 = 0 then 1 else -1 end, "
        "cast(i % 4 as text), i % 6, cast(1950 + i % 70 as text), "
        "case when i % 50 = 0 then date('2026-01-01', '+' || (i % 300) || ' days') end from n").arg(kBooks).arg(kAuthors));
    s.ExecSQL(QStringLiteral("insert into Cr_Authors(ID, AuthorID, Type, Main) select ID, 1 + ID % %1, '1', 1 from Books")
                  .arg(kAuthors));
    s.ExecSQL(QStringLiteral("insert into Cont_Unit(ID, Name) select ID, 'Work ' || ID from Books where ID % 2 = 0"));
    s.ExecSQL(QStringLiteral("insert into Cr_Content(BookID, UnitID) select ID, ID from Cont_Unit"));
    s.ExecSQL(QStringLiteral("insert into Cr_Authors(ID, AuthorID, Type, Main) select ID, 1 + (ID * 13) % %1, '2', 1 "
                             "from Cont_Unit").arg(kAuthors));
    t.Commit();
    s.Close();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BenchCatalogue cat;
    if (!cat.open(QLatin1String(kBooksAlias), QStringLiteral("bookdb.ini"), fill,
                  argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString())) // keep a copy for looking into it
        return 1;
    const QStringList lines = BookQueryLines();

    // The whole opening as the user waits for it: the data module and the books window with its
    // list until painted, beside the list statement it ran, stepped in this process.
    bench::reportWindowOpen("books_window_open",
                            bench::timeWindowOpen([] { leaf::RunForm(catalogs::mainWindowMode(catalogs::kBooks), nullptr, nullptr); },
                                                  [] { leaf::DestroyForm(); }, lines[0]),
                            cat.file, kBooks);

    leaf::RunForm(2, nullptr, nullptr); // the data module only
    TBDM *dm = G().BDM;
    if (!dm || !dm->Opened())
        return 1;
    dm->dsQuery->SetDataSet(dm->BookQuery);
    TQuery *q = dm->BookQuery;

    TBookFltRec rec;
    ResetFilter(rec, QStringLiteral("(all)"));
    // As the main window reopens its list (the book table follows it).
    bench::ListBench list{cat.program, cat.file, q, lines, kWhereLine, kOrderLine,
                          [dm](const std::function<void()> &change) { dm->ReopenBookQuery(change); }};

    const TSqlPart all = BuildBookWhere(rec, QStringLiteral("(all)"));
    const QString defaultOrder = lines[kOrderLine];
    const int rows = list.measure("books_list_open", all, defaultOrder);

    const QString byTitle = QStringLiteral("ORDER BY ") + platform::db::dictionaryOrder(QStringLiteral("\"Title\""));
    list.measure("books_list_sort_title", all, byTitle);

    rec.Author.CondText = QStringLiteral("Author Bc");
    const TSqlPart byAuthor = BuildBookWhere(rec, QStringLiteral("(all)"));
    const int filteredRows = list.measure("books_list_filter_author", byAuthor, byTitle);
    std::printf("rows: %d listed, %d by author\n", rows, filteredRows);

    // The authors dialog of a book over 20,000 authors: opened, and saved with nothing changed,
    // beside one statement reading every author in this process.
    {
        dm->AuthorsOfBook = true;
        EV().AuthorsItemID = 1;
        double opening = 1e9, saving = 1e9;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            auto dialog = std::make_unique<TEdAuthorForm>();
            opening = std::min(opening, double(t.nsecsElapsed()) / 1e9);
            t.restart();
            dialog->cmdSave->click();
            saving = std::min(saving, double(t.nsecsElapsed()) / 1e9);
        }
        const double one = bench::inProcessFloor(cat.file, QStringLiteral("Select ID, ShortName From Authors"));
        bench::line("books_authors_open", opening, one);
        bench::line("books_authors_save_unchanged", saving, one);
    }
    leaf::DestroyForm();
    return 0;
}
