// The book card editor, the work editor, the authors dialog and the work adder over a couple of
// hundred books; every page is saved as a PNG into the given folder (for looking at, not a test):
//   book_editor_showcase <folder>
#include "showcase/ShowcaseFolder.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "books/UBooks.h"
#include "books/UEditAuthors.h"
#include "books/UEditBook.h"
#include "books/UEditPos.h"
#include "books/UEditTrans.h"
#include "books/UNewUnit.h"
#include "kit/reflists/UAddName.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/db/Db.h"
#include "trees/SelectableTree.h"
#include "trees/autotree.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace platform::db;

namespace {

// Shows the widget, then runs five rounds of pending events so that layout and first paints are
// done before grab() renders the widget into the PNG. The result of save() is not checked: a
// folder that cannot be written leaves no picture and no error.
void shot(QWidget *w, const QString &file)
{
    w->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    w->grab().save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // With no argument the pictures go to the current directory; mkpath also creates any missing
    // parent folders.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    showcase::ShowcaseFolder folder;
    // The catalogue must open before anything is seeded; otherwise the run ends with exit code 1.
    if (!folder.openCatalogue(QLatin1String(leaf::kBooksAlias), QStringLiteral("bookdb.ini")))
        return 1;
    {
        // All seed rows go in through one session and one transaction, committed and closed before
        // RunForm opens the windows.
        TSession s;
        s.OpenAlias(QLatin1String(leaf::kBooksAlias));
        TTransaction t(s);
        // Author IDs are the list index plus one, and later rows rely on them: 1 is "Asimov I.",
        // 11 is "Стругацкий А." and 12 is "Стругацкий Б.".
        const QStringList authors{"Asimov I.", "Bradbury R.", "Clarke A.", "Dick P.", "Толстой Л.Н.", "Чехов А.П.",
                                  "Лем С.", "O'Brien F.", "Heinlein R.", "Булгаков М.", "Стругацкий А.", "Стругацкий Б."};
        for (int i = 0; i < authors.size(); ++i)
            s.ExecSQL(QStringLiteral("insert into Authors(ID, ShortName) values (?, ?)"), {i + 1, authors[i]});
        s.ExecSQL(QStringLiteral("insert into States(ID, Name, LineColor, NotVisible) values (1, 'Home', 16777215, 0), "
                                 "(2, 'John', 12648384, 0), (3, 'Mary', 16761024, 0)"));
        s.ExecSQL(QStringLiteral("insert into Publisher(ID, Name) values (1, 'Penguin'), (2, 'Наука'), (3, 'Tor \"100%\"')"));
        s.ExecSQL(QStringLiteral("insert into Series(ID, SeriesName, Literary, Volumes, PublishID) values "
                                 "(1, 'Библиотека приключений', 0, '20', 2), (2, 'Foundation', 1, '7', null), "
                                 "(3, 'Мир Полудня', 1, null, null)"));
        s.ExecSQL(QStringLiteral("insert into Genre(ID, Name, ParentID) values (1, 'Fiction', 0), (2, 'Science fiction', 1), "
                                 "(3, 'Space opera', 2), (4, 'Cyberpunk', 2), (5, 'Classics', 0), (6, 'Short_stories', 1), "
                                 "(7, 'History', 0)"));
        s.ExecSQL(QStringLiteral("insert into Types(ID, TypeName) values (1, 'Novel'), (2, 'Story'), (3, 'Poem')"));
        s.ExecSQL(QStringLiteral("insert into Formats(ID, Name) values (1, '84x108/32'), (2, '60x90/16')"));
        s.ExecSQL(QStringLiteral("insert into Binding(ID, Name) values (1, 'Hardcover'), (2, 'Paperback')"));
        s.ExecSQL(QStringLiteral("insert into Condition(ID, Name, Number) values (1, 'Good', 4), (2, 'Worn', 2)"));
        s.ExecSQL(QStringLiteral("insert into PubPlace(ID, Name) values (1, 'Москва'), (2, 'New York')"));
        s.ExecSQL(QStringLiteral("insert into PubOrg(ID, Name) values (1, 'Printing house No. 1')"));
        s.ExecSQL(QStringLiteral("insert into Languages(ID, Name, ShortName) values (1, 'Russian', 'ru'), (2, 'English', 'en')"));
        s.ExecSQL(QStringLiteral("insert into Trans(ID, Name) values (1, 'Райт Р.'), (2, 'Gaskell A.')"));
        s.ExecSQL(QStringLiteral("insert into Parameters(ID, Name) values (1, 'Format'), (2, 'Signed')"));
        s.ExecSQL(QStringLiteral("insert into ParamsValue(TypeID, ParamValue) values (1, 'A5'), (1, 'A4'), (2, 'yes')"));
        s.ExecSQL(QStringLiteral("insert into PlaceValue(Value, Type) values ('Shelf A', '1'), ('Box 2', '1'), ('3', '2')"));
        s.ExecSQL(QStringLiteral("insert into Contests(ContestID, ContestName) values (1, 'Hugo')"));
        s.ExecSQL(QStringLiteral("insert into Nomination(NominationID, Name) values (1, 'Best novel')"));
        // The 200 books take the twelve authors in turn: book i gets authors[(i-1) % 12], so book
        // 11 gets index 10, "Стругацкий А.". PublisherID 1 + i % 3 stays within 1..3. SerieID is 1
        // on odd books and null on even ones. Every title holds a quote, a percent sign, an
        // underscore and Cyrillic text.
        for (int i = 1; i <= 200; ++i) {
            const int a = (i - 1) % authors.size();
            s.ExecSQL(QStringLiteral("insert into Books(ID, Title, MainAuthor, PublisherID, StateID, Volume, Rating, "
                                     "PublishYear, SerieID, ISBN, Pages, Format, Binding, Condition, PubPlace, Language, Type) "
                                     "values (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, 1, 1, 1, 1, 1, '2')"),
                      {i, QStringLiteral("Book %1 \"100%_done\" — Книга").arg(i), authors[a], 1 + i % 3,
                       QString::number(i % 5 + 1), i % 6, QString::number(1960 + i % 60), i % 2 ? QVariant(1) : QVariant(),
                       QStringLiteral("978-0-306-40615-7"), QString::number(200 + i)});
            // Rows of type '1' are keyed by book ID. Each book gets its main author and, as
            // non-main, the next author in the list, wrapping around. For a = 11 the co-author is
            // (12 % 12) + 1 = 1.
            s.ExecSQL(QStringLiteral("insert into Cr_Authors(ID, AuthorID, Type, Main) values (?, ?, '1', 1), (?, ?, '1', 0)"),
                      {i, a + 1, i, (a + 1) % authors.size() + 1});
            s.ExecSQL(QStringLiteral("insert into Cr_Genre(BookID, GenreID) values (?, 3), (?, 5)"), {i, i});
        }
        const QStringList works{"Полдень, XXII век", "Пикник на обочине", "Трудно быть богом", "Foundation and Empire",
                                "Second Foundation", "The Last Question"};
        // The six works all go into book 11. The first three are in series 3, in language 1, by
        // author 11. The other three are in series 2, in language 2, by author 1. Positions are
        // w*50+5 to w*50+50; for example w = 2 gives 105..150.
        for (int w = 0; w < works.size(); ++w) {
            s.ExecSQL(QStringLiteral("insert into Cont_Unit(ID, Name, OriginName, TypeID, \"Year\", LiterarySerie, SeriePos, Language) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {w + 1, works[w], works[w], w % 3 + 1, QString::number(1955 + w), w < 3 ? 3 : 2, w % 3 + 1, w < 3 ? 1 : 2});
            s.ExecSQL(QStringLiteral("insert into Cr_Authors(ID, AuthorID, Type, Main) values (?, ?, '2', 1)"), {w + 1, w < 3 ? 11 : 1});
            s.ExecSQL(QStringLiteral("insert into Cr_Content(BookID, UnitID, Pos_Start, Pos_End) values (11, ?, ?, ?)"),
                      {w + 1, w * 50 + 5, w * 50 + 50});
        }
        // A second main author, 12, for work 1, whose first author was written in the loop above;
        // rows of type '2' are keyed by work ID.
        s.ExecSQL(QStringLiteral("insert into Cr_Authors(ID, AuthorID, Type, Main) values (1, 12, '2', 1)"));
        s.ExecSQL(QStringLiteral("insert into Cr_Trans(UnitID, TransID) values (4, 2)"));
        s.ExecSQL(QStringLiteral("insert into CR_CONTEST(UnitID, \"Year\", ContestID, NominationID, Place) values (4, 1966, 1, 1, 1)"));
        s.ExecSQL(QStringLiteral("insert into Places(Place, \"Position\", BookID) values ('Shelf A', '3', 11)"));
        s.ExecSQL(QStringLiteral("insert into PATH_BK(BookID, Path) values (11, '%BookFiles%/Стругацкие/Полдень.fb2')"));
        s.ExecSQL(QStringLiteral("insert into CrossParam(ParamValue, BookID, TypeID) values ('A5', 11, 1), ('yes', 11, 2)"));
        t.Commit();
        s.Close();
    }
    platform::Settings st;
    // The default book state is stored before RunForm opens the main form.
    st.WriteInteger(QStringLiteral("DefaultBookState"), 1);
    leaf::RunForm(1, nullptr, nullptr);
    leaf::TBooksForm *form = leaf::G().BooksForm;
    // A missing main form after RunForm ends the run with exit code 1.
    if (!form)
        return 1;
    leaf::TBDM *dm = leaf::G().BDM;
    dm->ContentsActive = true;
    {
        // Works added to a book right after start-up, through the card's Add as the user does it.
        dm->BookQuery->Locate(QStringLiteral("ID"), 12);
        dm->tblBooksAfterScroll();
        leaf::TEdBookForm ed(form);
        ed.resize(900, 640);
        shot(&ed, out + QStringLiteral("/add_start_card_before.png"));
        // The step counter is shared with the timer callback. Each dialog handled adds one. The
        // adder picks a work at steps 0 and 3 and closes at step 6. At any other step the adder
        // only advances the count.
        int step = 0;
        QTimer driver;
        // cmdAdd->click() does not return while modal dialogs run their own event loops. This 20
        // ms timer keeps firing inside those loops and acts on whichever modal widget is active
        // and visible.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            if (auto *add = qobject_cast<leaf::TNewUnitForm *>(w)) {
                if (step == 0 || step == 3) {
                    const QString work = step == 0 ? QStringLiteral("Пикник на обочине") : QStringLiteral("Трудно быть богом");
                    // The author row is chosen by exact text. If no row matches, the current row
                    // is left as it is before ApplyAuthor and the Locate of the work by name.
                    for (int i = 0; i < add->lstAuthors->count(); ++i)
                        if (add->lstAuthors->item(i)->text() == QStringLiteral("Стругацкий А."))
                            add->lstAuthors->setCurrentRow(i);
                    add->ApplyAuthor();
                    add->TMPQuery->Locate(QStringLiteral("Name"), work);
                    shot(add, out + QStringLiteral("/add_start_adder%1.png").arg(step));
                    add->cmdSelect->click();
                } else if (step == 6) {
                    add->cmdExit->click();
                }
                ++step;
            } else if (auto *q = qobject_cast<kit::TfrmAddName *>(w)) {
                // Each name dialog is cancelled and still counts as a step.
                q->cmdCancel->click();
                ++step;
            } else if (auto *pos = qobject_cast<leaf::TEdPosForm *>(w)) {
                // The positions come from the step: at step 1 the work gets 11..19, at step 4 it
                // gets 41..49.
                pos->ePosStart->setText(QString::number(step * 10 + 1));
                pos->ePosEnd->setText(QString::number(step * 10 + 9));
                shot(pos, out + QStringLiteral("/add_start_work%1.png").arg(step));
                pos->cmdSave->click();
                ++step;
            }
        });
        driver.start(20);
        ed.cmdAdd->click();
        // The timer is stopped once the Add click returns, so it cannot act on dialogs opened
        // later.
        driver.stop();
        shot(&ed, out + QStringLiteral("/add_start_card_after.png"));
        ed.close();
    }
    // Book 11 carries the six works, a place, a file path and two parameters, so every page of its
    // card has data.
    dm->BookQuery->Locate(QStringLiteral("ID"), 11);
    dm->tblBooksAfterScroll();
    {
        leaf::TEdBookForm ed(form);
        ed.resize(900, 640);
        // Each tab of the card is shot in turn as book_page1, book_page2 and so on.
        for (int p = 0; p < ed.PageControl1->count(); ++p) {
            ed.PageControl1->setCurrentIndex(p);
            shot(&ed, out + QStringLiteral("/book_page%1.png").arg(p + 1));
        }
        // The card goes back to its first page, and FromLists is cleared before the work editor
        // opens.
        ed.PageControl1->setCurrentIndex(0);
        leaf::G().FromLists = false;
        {
            // The editor of work 1, one picture per tab, and the translators dialog opened over
            // it. Both windows are destroyed at the end of this block.
            leaf::TEdPosForm pos(1, &ed);
            pos.resize(620, 480);
            for (int p = 0; p < pos.PageControl1->count(); ++p) {
                pos.PageControl1->setCurrentIndex(p);
                shot(&pos, out + QStringLiteral("/work_page%1.png").arg(p + 1));
            }
            leaf::TEdTransForm trans(1, &pos);
            shot(&trans, out + QStringLiteral("/translators.png"));
        }
        // AuthorsOfBook is set before the authors dialog for book 11 is built.
        dm->AuthorsOfBook = true;
        {
            leaf::TEdAuthorForm authors(11, &ed);
            shot(&authors, out + QStringLiteral("/authors.png"));
        }
        {
            leaf::TNewUnitForm add(&ed);
            add.resize(860, 420);
            shot(&add, out + QStringLiteral("/add_works.png"));
            // TabControl1Change is called directly to switch the adder to its second tab before a
            // name is typed there.
            add.TabControl1Change(1);
            add.eName->setText(QStringLiteral("Жук в муравейнике"));
            shot(&add, out + QStringLiteral("/add_works_book_tab.png"));
        }
        ed.hide();
    }
    // The editors are stack objects, already destroyed by this point, so DestroyForm tears down
    // only the main form and what it owns.
    leaf::DestroyForm();
    return 0;
}
