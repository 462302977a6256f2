// The books list over 100,000 books: opened in the default order, re-sorted by title and
// filtered by author, each beside the same SQL run by the sqlite3 shell.
#include "bench/BenchCatalogue.h"
#include "bench/CatalogueFill.h"
#include "bench/ShellCompare.h"
#include "bench/WindowOpen.h"
#include "books/BooksLogic.h"
#include "books/DataModule.h"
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

using bench::fill::kBooks;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BenchCatalogue cat;
    if (!cat.open(QLatin1String(kBooksAlias), QStringLiteral("bookdb.ini"), bench::fill::books,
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
        double opening = 1e9, saving = 1e9;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            auto dialog = std::make_unique<TEdAuthorForm>(1);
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
