// The books window over 100,000 books (or the count given with --books): its first click, its
// re-opening and a sort by title beside their floors; the list opened in the default order and
// filtered by author beside the same SQL run by the sqlite3 shell.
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

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--first") == 0)
        return bench::firstClickProcess(argc, argv);
    // [--books N] [a file to keep a copy of the catalogue in, for looking into it]
    QStringList args = app.arguments().mid(1);
    int kBooks = bench::fill::kBooks;
    if (args.size() > 1 && args[0] == QLatin1String("--books")) {
        kBooks = args[1].toInt();
        args = args.mid(2);
    }
    if (kBooks <= 0)
        return 2;
    bench::BenchCatalogue cat;
    if (!cat.open(QLatin1String(kBooksAlias), QStringLiteral("bookdb.ini"),
                  [kBooks](const QString &alias) { bench::fill::booksOf(alias, kBooks); }, args.value(0)))
        return 1;
    std::printf("books: %d\n", kBooks);

    const bench::WindowBench window{"books", catalogs::kBooks, catalogs::mainWindowMode(catalogs::kBooks),
                                    QStringLiteral("DBBooks"), cat.file, double(kBooks),
                                    [] { leaf::RunForm(catalogs::mainWindowMode(catalogs::kBooks), nullptr, nullptr); },
                                    [] { leaf::DestroyForm(); }};
    if (!bench::reportWindow(window, QStringLiteral("Title"), "title"))
        return 1;

    leaf::RunForm(2, nullptr, nullptr); // the data module only
    TBDM *dm = G().BDM;
    if (!dm || !dm->Opened())
        return 1;
    dm->dsQuery->SetDataSet(dm->BookQuery);
    TQuery *q = dm->BookQuery;

    TBookFltRec rec;
    ResetFilter(rec, QStringLiteral("(all)"));
    // As the main window reopens its list (the book table follows it).
    bench::ListBench list{cat.program, cat.file, q, BookListStatement(), dm->dsQuery, QStringLiteral("ID")};

    const TSqlPart all = BuildBookWhere(rec, QStringLiteral("(all)"));
    const QString defaultOrder = BookListStatement().FirstOrder();
    const int rows = list.measure("books_list_open", all, defaultOrder);

    const QString byTitle = QStringLiteral("ORDER BY ") + platform::db::dictionaryOrder(QStringLiteral("\"Title\""));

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
