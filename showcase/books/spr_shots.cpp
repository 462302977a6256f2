// Pictures of the books reference lists over a few hundred realistic rows, one per page, plus
// the universal list and the author merge, for looking at them by eye (not a test).
// Run under an X server (xvfb-run):  spr_shots <folder>
#include "showcase/ShowcaseFolder.h"
#include "books/AuthorMerge.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "books/USpr.h"
#include "books/UUniSpr.h"
#include "platform/core/Paths.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"
#include "trees/DBTreeView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

using namespace platform::db;

namespace {

// Every insert runs inside t and is committed in one go before the session closes.
void seed()
{
    TSession s;
    s.OpenAlias(QLatin1String(leaf::kBooksAlias));
    TTransaction t(s);
    const QStringList first{"Isaac", "Ray", "Лев", "Flann", "Станислав", "Ursula", "Фёдор", "Arthur", "Анна", "Terry"};
    const QStringList last{"Asimov", "Bradbury", "Толстой", "O'Brien", "Лем", "Le Guin", "Достоевский", "Clarke",
                           "Ахматова", "Pratchett", "100% Poet_", "Стругацкий"};
    int id = 0;
    for (int i = 0; i < 240; ++i) {
        // Surnames repeat every 12 authors, so from the second round a number is appended. For
        // example, i=13 gives "Bradbury 1" and i=25 gives "Bradbury 2".
        const QString l = last[i % last.size()] + (i >= last.size() ? QStringLiteral(" %1").arg(i / last.size()) : QString());
        const QString f = first[i % first.size()];
        s.ExecSQL(QStringLiteral("insert into Authors(ID, ShortName, FullName, BirthDay, DeadDay, Email, LangID) values (?, ?, ?, ?, ?, ?, ?)"),
                  {++id, l + QLatin1Char(' ') + f.left(1) + QLatin1Char('.'), f + QLatin1Char(' ') + l,
                   QString::number(1820 + i % 150), i % 3 ? QString::number(1890 + i % 120) : QString(),
                   i % 4 ? QString() : QStringLiteral("author%1@example.org").arg(i), 1 + i % 3});
    }
    // Author 1 gets the long Info and, on the next line, two URLS rows with ParentID 1. main
    // locates ID 1 both on the authors page and before the link list.
    s.ExecSQL(QStringLiteral("update Authors set Info = 'Russian writer, author of novels, stories and essays.' where ID = 1"));
    s.ExecSQL(QStringLiteral("insert into URLS(Name, URL, Type, ParentID, \"Order\") values ('Wikipedia', 'https://en.wikipedia.org/wiki/Isaac_Asimov', 'a', 1, 1), ('Official site', 'https://example.org/asimov', 'a', 1, 2)"));
    const QStringList pubs{"Наука", "O'Reilly", "Penguin", "АСТ", "Эксмо", "Gollancz", "Tor Books", "50% Press_"};
    // Publisher names from the ninth on get their index appended, so i=8 gives "Наука 8" and the
    // 120 names stay distinct.
    for (int i = 0; i < 120; ++i)
        s.ExecSQL(QStringLiteral("insert into Publisher(Name) values (?)"),
                  {pubs[i % pubs.size()] + (i >= pubs.size() ? QStringLiteral(" %1").arg(i) : QString())});
    s.ExecSQL(QStringLiteral("insert into Genre(ID, Name, ParentID) values (1, 'Fiction', 0), (2, 'Science fiction', 1), "
                             "(3, 'Space opera', 2), (4, 'Cyberpunk', 2), (5, 'Classics', 1), (6, 'History', 0), "
                             "(7, 'Ancient world', 6), (8, 'Поэзия', 0), (9, 'Detective', 1), (10, 'Reference', 0)"));
    // Sixty flat series get generated IDs and volume counts of 5..24.
    for (int i = 0; i < 60; ++i)
        s.ExecSQL(QStringLiteral("insert into Series(SeriesName, Volumes, Literary) values (?, ?, 0)"),
                  {QStringLiteral("Library of adventures %1").arg(i + 1), QString::number(5 + i % 20)});
    // These series have fixed IDs and form a tree through ParentID, two levels deep under 1001 and
    // 1004. ID 1001 is located when the series page is shown.
    s.ExecSQL(QStringLiteral("insert into Series(ID, SeriesName, Volumes, Literary, ParentID) values "
                             "(1001, 'Foundation', '7', 1, null), (1002, 'Foundation trilogy', '3', 1, 1001), "
                             "(1003, 'Prequels', '2', 1, 1001), (1004, 'Discworld', '41', 1, null), "
                             "(1005, 'Rincewind', '8', 1, 1004), (1006, 'Мир Полудня', '', 1, null)"));
    s.ExecSQL(QStringLiteral("insert into Types(ID, TypeName) values (1, 'Novel'), (2, 'Story'), (3, 'Poem'), (4, 'Essay'), (5, 'Play')"));
    const QStringList works{"Foundation", "Foundation and Empire", "Second Foundation", "Prelude to Foundation",
                            "Forward the Foundation", "The Colour of Magic", "The Light Fantastic", "Полдень, XXII век"};
    // serie[i] is the series of works[i], so the array must hold as many entries as works, eight.
    const int serie[] = {1002, 1002, 1002, 1003, 1003, 1005, 1005, 1006};
    for (int i = 0; i < works.size(); ++i) {
        // SeriePos cycles 1..3 and the years run from 1951.
        s.ExecSQL(QStringLiteral("insert into Cont_Unit(ID, Name, OriginName, \"Year\", TypeID, LiterarySerie, SeriePos) values (?, ?, ?, ?, 1, ?, ?)"),
                  {i + 1, works[i], works[i], QString::number(1951 + i), serie[i], i % 3 + 1});
        // Each work is credited to author 1 with Type '2'. The credit row reuses the work's ID.
        s.ExecSQL(QStringLiteral("insert into Cr_Authors(ID, AuthorID, Type, Main) values (?, 1, '2', 1)"), {i + 1});
    }
    // State 2 has an address and a phone and is the one located on the states page. State 4 is
    // marked NotVisible.
    s.ExecSQL(QStringLiteral("insert into States(ID, Name, LineColor, NotVisible, Address, Phone) values "
                             "(1, 'Home', 16777215, 0, null, null), (2, 'John Smith', 12648384, 0, '12 High St', '555-0101'), "
                             "(3, 'Петров И.', 8454143, 0, 'ул. Ленина, 5', '+7 900 000'), (4, 'Lost', 255, 1, null, null)"));
    s.ExecSQL(QStringLiteral("insert into Books(ID, Title, MainAuthor, StateID) values (1, 'Foundation', 'Asimov I.', 2)"));
    // Book 1 is in state 2, and its single History row belongs to that state.
    s.ExecSQL(QStringLiteral("insert into History(StateID, BookID, DTF, DTTPlan, DTTFact) values (2, 1, '2026-01-10', '2026-02-10', '2026-02-01')"));
    for (int i = 0; i < 40; ++i)
        s.ExecSQL(QStringLiteral("insert into Trans(Name) values (?)"), {QStringLiteral("Translator %1").arg(i + 1)});
    s.ExecSQL(QStringLiteral("insert into Parameters(ID, Name) values (1, 'Format'), (2, 'Paper')"));
    s.ExecSQL(QStringLiteral("insert into ParamsValue(TypeID, ParamValue) values (1, 'A5'), (1, 'A4'), (1, '84x108/32')"));
    s.ExecSQL(QStringLiteral("insert into PlaceValue(Value, Type) values ('Shelf A', '1'), ('Shelf B', '1'), ('Box', '1'), ('1', '2'), ('2', '2')"));
    s.ExecSQL(QStringLiteral("insert into Languages(Name, ShortName) values ('English', 'en'), ('Русский', 'ru'), ('Deutsch', 'de')"));
    s.ExecSQL(QStringLiteral("insert into Contests(ContestName) values ('Hugo Award'), ('Nebula Award'), ('Аэлита')"));
    s.ExecSQL(QStringLiteral("insert into Nomination(Name) values ('Best novel'), ('Best novella'), ('Best short story')"));
    t.Commit();
    s.Close();
}

} // namespace

// The output folder is required, and the program exits with 2 without it.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    showcase::ShowcaseFolder folder;
    if (!folder.openCatalogue(QLatin1String(leaf::kBooksAlias), QStringLiteral("bookdb.ini")))
        return 1;
    // The rows are written and committed before the reference-list form is created.
    seed();
    leaf::RunForm(3, nullptr, nullptr);
    leaf::TfrmSpr *f = leaf::G().SprForm;
    if (!f)
        return 1;
    f->move(0, 0);
    int page = 0;
    // next is a std::function so the timer lambda can call it again. Each call selects one page
    // and prepares it, then waits 300 ms, saves the picture, advances page and calls itself. Past
    // kPageCount it shows the link list and the merge window instead.
    std::function<void()> next = [&] {
        if (page < leaf::TfrmSpr::kPageCount) {
            f->PageControl1->setCurrentIndex(page);
            // On the series page, 1001 is made current, the tree is expanded, and the click
            // handler is called by hand.
            if (page == leaf::TfrmSpr::pgLSeries) {
                leaf::G().BDM->tblLSeries->Locate(QStringLiteral("ID"), 1001);
                f->treeLSerieTree->expandAll();
                f->treeLSerieTreeClick();
            }
            if (page == leaf::TfrmSpr::pgAuthors)
                leaf::G().BDM->tblAuthor->Locate(QStringLiteral("ID"), 1);
            if (page == leaf::TfrmSpr::pgGenres)
                f->GenreTree->expandAll();
            if (page == leaf::TfrmSpr::pgStates)
                leaf::G().BDM->tblState->Locate(QStringLiteral("ID"), 2);
            QTimer::singleShot(300, &app, [&] {
                // The page number is padded to two digits, so page 3 becomes spr-03.png and the
                // files sort in page order.
                f->grab().save(out + QStringLiteral("/spr-%1.png").arg(page, 2, 10, QLatin1Char('0')));
                ++page;
                next();
            });
            return;
        }
        // Author 1 is made current again before the link list is built on dsAuthorURL, whose
        // seeded rows have ParentID 1.
        leaf::G().BDM->tblAuthor->Locate(QStringLiteral("ID"), 1);
        auto *uni = new leaf::TfrmUniSpr(f);
        uni->setWindowTitle(f->Msg(QStringLiteral("SprLinks")));
        uni->SetDataSource(leaf::G().BDM->dsAuthorURL);
        uni->show();
        auto *merge = new leaf::TfrmAuthorMerge(f);
        merge->show();
        // uni and merge are captured by value because this call returns before the timer fires.
        // Everything else belongs to main and lives through app.exec().
        QTimer::singleShot(300, &app, [&, uni, merge] {
            uni->grab().save(out + QStringLiteral("/unispr.png"));
            merge->grab().save(out + QStringLiteral("/merge.png"));
            // Both windows are deleted before DestroyForm, while their parent f still exists.
            delete uni;
            delete merge;
            leaf::DestroyForm();
            app.quit();
        });
    };
    // The first page is started 500 ms after the event loop begins.
    QTimer::singleShot(500, &app, [&] { next(); });
    return app.exec();
}
