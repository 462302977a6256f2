// The book card editor, the work editor, the authors dialog and the work adder on a small
// catalogue: saving (genre links, main author, rating) in one transaction, the lookups' adding
// question, the state's return date, works, e-book path, the card report, and closing.
#include "fixtures/BooksFixture.h"
#include "fixtures/StatementCount.h"

#include "books/BookEditLogic.h"
#include "books/FileLaunch.h"
#include "books/RatingPictures.h"
#include "books/UBooks.h"
#include "books/UEditAuthors.h"
#include "books/UEditBook.h"
#include "books/UEditPos.h"
#include "books/UNewUnit.h"
#include "kit/reflists/UAddName.h"
#include "platform/core/Help.h"
#include "platform/core/Settings.h"
#include "platform/report/Report.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "trees/SelectableTree.h"
#include "trees/autotree.h"

#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <memory>

using namespace leaf;
using namespace bookstest;

namespace {

// The catalogue with its main window, standing on one book as the edit action leaves it.
struct Editing {
    // Declared before the editor, so members are destroyed in reverse order: the editor goes
    // first, while the catalogue and its database still exist.
    Catalogue c;
    // Held by pointer so a test can destroy the card with reset() and build a new one, as the
    // column-width test does. It also lets a test check that destruction clears the data module's
    // link to the card.
    std::unique_ptr<TEdBookForm> editor;

    // The extra statements run after the common seed and the three inserts below. They can
    // therefore update seeded rows or refer to them, as the tests that add authors, works, history
    // rows or parameters do.
    explicit Editing(qint64 bookId, const QStringList &extra = {})
    {
        c.seed();
        // Cyberpunk gets ParentID 2. Science fiction then has two leaves, Space opera (3) and
        // Cyberpunk (5), so marking only one of them leaves its parents partly marked. The genre
        // tests count on this.
        c.exec({"insert into Genre(ID, Name, ParentID) values (5, 'Cyberpunk', 2)",
                "insert into Types(ID, TypeName) values (1, 'Novel'), (2, 'Story')",
                "insert into Condition(ID, Name, Number) values (1, 'Good', 4)"});
        if (!extra.isEmpty())
            c.exec(extra);
        // Starts the main window and fills the global G() with the data module and the books form.
        // Everything below reads them, so this call must come before any use of G().
        leaf::RunForm(1, nullptr, nullptr);
        TBDM *dm = G().BDM;
        // State 1 is the state a new book receives; the new-book test checks it in the stored row.
        G().Settings.DefaultBookState = 1;
        // Lookups ask before adding a typed value; the lookup test turns this off per row.
        G().Settings.AddSprQuery = true;
        // Moves the book list onto the requested id. If the id is absent, the test fails at this
        // point and no editor is made.
        QVERIFY(dm->BookQuery->Locate(QStringLiteral("ID"), bookId));
        // Sets the flag, then runs the scroll handler by hand. This repeats what the main window's
        // edit action does, so the detail tables (authors, works, genres) stand on the located
        // book before the card reads them.
        dm->ContentsActive = true;
        dm->tblBooksAfterScroll();
        // The card is parented to the books form, as when it is opened from the main window.
        editor = std::make_unique<TEdBookForm>(G().BooksForm);
    }
    TBDM *dm() const { return G().BDM; }
};

// Walks every node of the tree and returns the first whose column-0 text equals the name, or
// nullptr if none matches. Callers pass the result straight to selection calls, so each name they
// use must exist in the seeded genres.
QTreeWidgetItem *genreNode(trees::TSelectableTree *tree, const QString &name)
{
    for (QTreeWidgetItem *n : trees::AllNodes(tree))
        if (n->text(0) == name)
            return n;
    return nullptr;
}

// Every row of every table, for comparing the catalogue before and after.
QStringList dump(Catalogue &c)
{
    // One line per row, formatted as "table:row". Two dumps compare equal only if no table gained,
    // lost or changed a row.
    QStringList out;
    // A separate session is opened only to list the tables, and closed before the rows are read
    // through the catalogue.
    TSession s;
    s.OpenAlias(kAlias);
    QStringList tables = s.TableNames();
    s.Close();
    // Sorting the table names keeps the dump's order stable from one call to the next.
    tables.sort();
    for (const QString &t : tables) {
        // Rows are ordered by rowid, so the same content always gives the same lines.
        const QStringList rows = c.column(QStringLiteral("select * from \"%1\" order by rowid").arg(t));
        for (const QString &r : rows)
            out << t + QLatin1Char(':') + r;
    }
    return out;
}

// Plays the user at the modal windows that come up one after another: each step waits until a
// window of its kind is the active modal one, then acts on it (and usually closes it).
class ModalScript : public QObject {
public:
    using Step = std::function<bool(QWidget *)>; // false: not the window this step waits for
    // The timer keeps firing while a modal window runs its own event loop. Each tick looks at the
    // active modal widget and offers it to the next step that has not yet matched. A step that
    // returns false is offered the next window on a later tick, so the steps run strictly in
    // order.
    explicit ModalScript(QList<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            // Once every step has matched, nothing more happens. Later modal windows are then left
            // to the test itself.
            if (w && w->isVisible() && m_done < m_steps.size() && m_steps[m_done](w))
                ++m_done;
        });
        // Polls every 5 ms for as long as the script object lives.
        m_timer.start(5);
    }
    // Tests compare this with the number of steps. For example, a result of 4 proves that all four
    // windows appeared, in order, and were handled.
    int done() const { return m_done; }

private:
    QList<Step> m_steps;
    QTimer m_timer;
    // Index of the next step to wait for, and also the count of steps already done.
    int m_done = 0;
};

// Builds a step that matches only when the active modal widget casts to W. Other windows are
// reported as not matched, so the script keeps waiting for a W.
template <class W> ModalScript::Step on(std::function<void(W *)> act)
{
    return [act](QWidget *w) {
        auto *d = qobject_cast<W *>(w);
        if (d)
            act(d);
        return d != nullptr;
    };
}

// Types text as the keyboard does, letters beyond Latin included.
void typeText(QWidget *w, const QString &text)
{
    // Each character is sent as a press and a release with Key_unknown, carrying the character as
    // the event text. Receivers see plain text input, including Cyrillic letters that have no Qt
    // key code.
    for (QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

} // namespace

class TestBookEditor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function. It empties the file launcher and destroys the
    // main window, so each test starts with fresh global forms.
    void cleanup()
    {
        leaf::SetLauncher({});
        leaf::DestroyForm();
    }

    void opensOnTheBookInEnglish()
    {
        // Book 3 is Foundation: rating 4, one author, and linked to the Space opera genre.
        Editing e(3);
        TEdBookForm *ed = e.editor.get();
        QCOMPARE(ed->bName->text(), QStringLiteral("Foundation"));
        QCOMPARE(ed->Rating(), 4);
        QCOMPARE(ed->PageControl1->tabText(0), QStringLiteral("Contents"));
        QCOMPARE(ed->cmdExit->text(), QStringLiteral("Exit"));
        // The card's minimum size must be at least 660 by 520.
        QVERIFY(ed->minimumWidth() >= 660 && ed->minimumHeight() >= 520);
        // The card registers itself in the data module while it exists. Resetting the pointer
        // below must clear that link again.
        QCOMPARE(G().BDM->BookEditor, ed);
        // Space opera (a leaf) is linked: fully marked; its parents partly.
        QCOMPARE(ed->GenreTree->GetNodeSelection(genreNode(ed->GenreTree, "Space opera")), 2);
        QCOMPARE(ed->GenreTree->GetNodeSelection(genreNode(ed->GenreTree, "Science fiction")), 1);
        QCOMPARE(ed->GenreStr(), QStringLiteral("Space opera"));
        // Panel2's works text is checked only after show(), which is when the card fills it.
        ed->show();
        QVERIFY(ed->Panel2->text().startsWith(QLatin1String("Works:")));
        e.editor.reset();
        QCOMPARE(G().BDM->BookEditor, nullptr);
    }

    void genreLinks_data()
    {
        // Trace of "both leaves": marking Space opera (3) and Cyberpunk (5) fills all children of
        // Science fiction (2), and so of Fiction (1), so all four ids are stored. With only 3
        // marked, 2 keeps an unmarked child, and only the leaf is stored.
        QTest::addColumn<QStringList>("marked");   // leaves marked before saving
        QTest::addColumn<QList<int>>("links");     // genre ids linked afterwards
        QTest::newRow("one leaf of two: only the leaf") << QStringList{"Space opera"} << QList<int>{3};
        QTest::newRow("both leaves: parents full too") << QStringList{"Space opera", "Cyberpunk"} << QList<int>{1, 2, 3, 5};
        QTest::newRow("other leaf only") << QStringList{"Cyberpunk"} << QList<int>{5};
        QTest::newRow("top-level leaf") << QStringList{"History", "Cyberpunk"} << QList<int>{4, 5};
        QTest::newRow("nothing") << QStringList{} << QList<int>{};
    }
    // Clears the whole tree, marks the listed leaves fully, saves, and compares the stored links
    // with the expected ids. The ids are compared as strings, because column() returns text.
    void genreLinks()
    {
        QFETCH(QStringList, marked);
        QFETCH(QList<int>, links);
        Editing e(3);
        TEdBookForm *ed = e.editor.get();
        ed->GenreTree->UnSelectAll();
        for (const QString &n : marked)
            ed->GenreTree->SetNodeSelection(genreNode(ed->GenreTree, n), 2);
        ed->SaveBook();
        QStringList expected;
        for (int id : links)
            expected << QString::number(id);
        QCOMPARE(e.c.column("select GenreID from Cr_Genre where BookID = 3 order by GenreID"), expected);
        // The marks stay on screen, and a second save changes nothing.
        for (const QString &n : marked)
            QCOMPARE(ed->GenreTree->GetNodeSelection(genreNode(ed->GenreTree, n)), 2);
        // A second save must neither duplicate the links nor drop any.
        ed->SaveBook();
        QCOMPARE(e.c.column("select GenreID from Cr_Genre where BookID = 3 order by GenreID"), expected);
        // Other books keep theirs.
        QCOMPARE(e.c.column("select GenreID from Cr_Genre where BookID = 6 order by GenreID"), (QStringList{"1", "4"}));
    }

    void unchangedCardKeepsGenreLinks_data()
    {
        // Book 6 links Fiction with two levels below it, book 4 links Science fiction, and book 3
        // links only a leaf. An empty parent skips the tree checks.
        QTest::addColumn<int>("book");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("parent"); // a linked genre with sub-genres, shown fully marked
        QTest::newRow("top genre with two levels below") << 6 << QStringList{"1", "4"} << QStringLiteral("Fiction");
        QTest::newRow("middle genre") << 4 << QStringList{"2"} << QStringLiteral("Science fiction");
        QTest::newRow("leaf only") << 3 << QStringList{"3"} << QString();
    }
    // A stored link to a parent genre opens with that parent and its children fully marked. Saving
    // without changes must store the parent id again rather than expand it into its sub-genres,
    // twice in a row.
    void unchangedCardKeepsGenreLinks()
    {
        QFETCH(int, book);
        QFETCH(QStringList, links);
        QFETCH(QString, parent);
        Editing e(book);
        TEdBookForm *ed = e.editor.get();
        const QString sql = QStringLiteral("select GenreID from Cr_Genre where BookID = %1 order by GenreID").arg(book);
        QCOMPARE(e.c.column(sql), links);
        if (!parent.isEmpty()) {
            QTreeWidgetItem *p = genreNode(ed->GenreTree, parent);
            QCOMPARE(ed->GenreTree->GetNodeSelection(p), 2);
            // Only the direct children are checked, which for Fiction means Science fiction, not
            // its leaves.
            for (int i = 0; i < p->childCount(); ++i)
                QCOMPARE(ed->GenreTree->GetNodeSelection(p->child(i)), 2);
        }
        ed->SaveBook();
        QCOMPARE(e.c.column(sql), links);
        ed->SaveBook();
        QCOMPARE(e.c.column(sql), links);
        if (!parent.isEmpty()) {
            // Taking one sub-genre off drops the parent's link: the user changed it.
            QTreeWidgetItem *p = genreNode(ed->GenreTree, parent);
            // Unmarking the first child makes the parent no longer full. The parent's genre id is
            // read from the item's UserRole data, and it must then be gone from the stored links.
            ed->GenreTree->SetNodeSelection(p->child(0), 0);
            ed->SaveBook();
            QVERIFY(!e.c.column(sql).contains(p->data(0, Qt::UserRole).toString()));
        }
    }

    void genreSaveStoresWhatIsShown_data()
    {
        // Fiction (1) > Science fiction (2) > Space opera (3), Cyberpunk (5); History (4).
        QTest::addColumn<int>("book");
        // Space is pressed on each named genre with the tree focused, so the toggles go through
        // the same key handler a user triggers.
        QTest::addColumn<QStringList>("toggled"); // genres the user presses Space on, in order
        QTest::addColumn<QStringList>("links");   // genre ids stored afterwards
        // Trace of row two: book 6 links Fiction (1) and History (4). Unticking Cyberpunk makes
        // Science fiction and Fiction partly marked, so what stays full is Space opera (3) plus
        // History, and "3", "4" are stored.
        QTest::newRow("parent linked, all sub-genres kept") << 6 << QStringList{} << QStringList{"1", "4"};
        QTest::newRow("parent linked, one sub-genre unticked")
            << 6 << QStringList{"Cyberpunk"} << QStringList{"3", "4"};
        // Book 4 links Science fiction (2). Unticking Space opera leaves Cyberpunk (5) as the only
        // full node.
        QTest::newRow("middle genre linked, one sub-genre unticked")
            << 4 << QStringList{"Space opera"} << QStringList{"5"};
        QTest::newRow("parent linked, unticked and ticked again")
            << 6 << QStringList{"Cyberpunk", "Cyberpunk"} << QStringList{"1", "4"};
        // Book 1's History link (4) stays, and the newly ticked Cyberpunk (5) joins it. Science
        // fiction is only partly marked, so neither parent is stored.
        QTest::newRow("sub-genre ticked under an unlinked parent")
            << 1 << QStringList{"Cyberpunk"} << QStringList{"4", "5"};
        // Book 3 already has Space opera. Ticking Cyberpunk completes Science fiction and
        // therefore Fiction, so ids 1, 2, 3 and 5 are stored.
        QTest::newRow("last sub-genre ticked: the parents too")
            << 3 << QStringList{"Cyberpunk"} << QStringList{"1", "2", "3", "5"};
        QTest::newRow("nothing changed") << 3 << QStringList{} << QStringList{"3"};
    }
    // Takes a snapshot of the tree after the toggles, saves by moving to the next book, then comes
    // back. Both the stored links and the redrawn tree must match what was shown before leaving.
    void genreSaveStoresWhatIsShown()
    {
        QFETCH(int, book);
        QFETCH(QStringList, toggled);
        QFETCH(QStringList, links);
        Editing e(book);
        TEdBookForm *ed = e.editor.get();
        ed->show();
        ed->GenreTree->setFocus();
        for (const QString &name : toggled) {
            ed->GenreTree->setCurrentItem(genreNode(ed->GenreTree, name));
            QTest::keyClick(ed->GenreTree, Qt::Key_Space);
        }
        // Each node becomes "name=state", and the list is sorted, so the comparison ignores tree
        // order.
        auto shown = [ed] {
            QStringList full;
            for (QTreeWidgetItem *n : trees::AllNodes(ed->GenreTree))
                full << QStringLiteral("%1=%2").arg(n->text(0)).arg(ed->GenreTree->GetNodeSelection(n));
            full.sort();
            return full;
        };
        const QStringList before = shown();
        QTest::keyClick(ed, Qt::Key_PageDown, Qt::ControlModifier); // Next: saves the book
        const QString sql = QStringLiteral("select GenreID from Cr_Genre where BookID = %1 order by GenreID").arg(book);
        QCOMPARE(e.c.column(sql), links);
        // Back on the book: the tree shows what it showed when the book was left.
        if (e.dm()->tblBooks->FieldValue("ID").toInt() != book)
            QTest::keyClick(ed, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(e.dm()->tblBooks->FieldValue("ID").toInt(), book);
        QCOMPARE(shown(), before);
        QCOMPARE(e.c.column(sql), links);
    }

    // A book with one author hides the works' author column; a second author brings it back at
    // the remembered width, and never as a stub.
    void worksAuthorColumnComesBack_data()
    {
        // Values of 0 and 5 count as nothing usable, and -1 is replaced below by the header's
        // minimum section size. In all three cases the column must come back at its natural width
        // rather than at the stored one.
        QTest::addColumn<int>("stored"); // DBContentCol1; -1: the stub the header allows
        QTest::addColumn<bool>("natural");
        QTest::newRow("nothing stored") << 0 << true;
        QTest::newRow("a few pixels") << 5 << true;
        QTest::newRow("the header's stub") << -1 << true;
        QTest::newRow("a real width") << 150 << false;
    }
    // Writes a stored width before a fresh card is built, adds a second author to show the column,
    // removes it and adds another, and finally checks the width that closing writes back to the
    // settings.
    void worksAuthorColumnComesBack()
    {
        QFETCH(int, stored);
        QFETCH(bool, natural);
        Editing e(3); // one author
        // The first card is destroyed, so the card built below reads the width written in between.
        e.editor.reset();
        {
            // A temporary header gives the platform's minimum section size. The "stub" row then
            // stores exactly what a header would allow, whatever the style.
            QHeaderView probe(Qt::Horizontal);
            platform::Settings().WriteInteger(QStringLiteral("DBContentCol1"),
                                              stored < 0 ? probe.minimumSectionSize() : stored);
        }
        G().ContentAuthorWidth = 0; // as after start-up
        e.editor = std::make_unique<TEdBookForm>(G().BooksForm);
        TEdBookForm *ed = e.editor.get();
        ed->show();
        const int col = ed->DBContent->ColumnOf(QStringLiteral("ShortName"));
        QVERIFY(ed->DBContent->isColumnHidden(col));
        TTable *ba = e.dm()->tblBAName;
        // Appending and posting a second author row makes the book have two authors. The rule is
        // then applied by hand, as the comment on the next call says.
        ba->Append();
        ba->FieldByName("AuthorID")->AsInteger = 2;
        ba->Post();
        ed->ApplyWorksAuthorRule(); // as leaving the author grid does
        QVERIFY(!ed->DBContent->isColumnHidden(col));
        // The grid keeps widths in whole characters: within one character of what was asked.
        const int expected = natural ? ed->DBContent->charsToPixels(kContentAuthorChars) : stored;
        auto near = [&](int shown) {
            // The tolerance is the advance of one '0' in the grid's font.
            return qAbs(shown - expected) <= ed->DBContent->fontMetrics().horizontalAdvance(u'0');
        };
        QVERIFY2(near(ed->DBContent->columnWidth(col)), qPrintable(QString::number(ed->DBContent->columnWidth(col))));
        // Hidden again and back: the same width.
        ba->Delete();
        ed->ApplyWorksAuthorRule();
        QVERIFY(ed->DBContent->isColumnHidden(col));
        ba->Append();
        ba->FieldByName("AuthorID")->AsInteger = 4;
        ba->Post();
        ed->ApplyWorksAuthorRule();
        QVERIFY2(near(ed->DBContent->columnWidth(col)), qPrintable(QString::number(ed->DBContent->columnWidth(col))));
        // Closing the card writes the column's width to DBContentCol1, which is then read back and
        // checked against the same tolerance.
        ed->close();
        const int saved = platform::Settings().ReadInteger(QStringLiteral("DBContentCol1"), 0);
        QVERIFY2(near(saved), qPrintable(QString::number(saved)));
    }

    // Space on the current node acts like a click. A leaf toggles between 0 and 2, but a partly
    // marked parent stays at 1.
    void spaceTogglesLikeAClick()
    {
        Editing e(3);
        TEdBookForm *ed = e.editor.get();
        ed->show();
        // History is a top-level leaf, so Space on it toggles cleanly between 0 and 2.
        QTreeWidgetItem *hist = genreNode(ed->GenreTree, "History");
        QTreeWidgetItem *sf = genreNode(ed->GenreTree, "Science fiction");
        ed->GenreTree->setCurrentItem(hist);
        ed->GenreTree->setFocus();
        QTest::keyClick(ed->GenreTree, Qt::Key_Space);
        QCOMPARE(ed->GenreTree->GetNodeSelection(hist), 2);
        QTest::keyClick(ed->GenreTree, Qt::Key_Space);
        QCOMPARE(ed->GenreTree->GetNodeSelection(hist), 0);
        ed->GenreTree->setCurrentItem(sf); // partly marked: unchanged
        QTest::keyClick(ed->GenreTree, Qt::Key_Space);
        QCOMPARE(ed->GenreTree->GetNodeSelection(sf), 1);
    }

    // Book 6 gets author 2 as main, plus a row begun but never filled. The rating is set by Alt+2.
    // Saving must write the main-author text and the rating, and must leave no author link without
    // an author.
    void mainAuthorAndRatingSaved()
    {
        Editing e(6);
        TEdBookForm *ed = e.editor.get();
        TTable *ba = e.dm()->tblBAName;
        ba->Append();
        ba->FieldByName("AuthorID")->AsInteger = 2;
        ba->FieldByName("Main")->AsBoolean = true;
        ba->Post();
        ba->Append(); // a row begun but given no author
        ed->show();
        QTest::keyClick(ed, Qt::Key_2, Qt::AltModifier);
        QCOMPARE(ed->Rating(), 2);
        ed->SaveBook();
        // The stored text lists both author short names, separated by ", ".
        QCOMPARE(e.c.value("select MainAuthor from Books where ID = 6").toString(), QStringLiteral("Толстой Л.Н., O'Brien F."));
        QCOMPARE(e.c.value("select Rating from Books where ID = 6").toInt(), 2);
        QCOMPARE(e.c.value("select count(*) from Cr_Authors where AuthorID is null").toInt(), 0);
        // No main author, two rows: the collection text.
        G().Settings.BookCollectAuthors = 2;
        G().Settings.BookCollectAuthorStr = QStringLiteral("Сборник");
        ed->chkSetClear->setChecked(false);
        // The box is changed first and its handler is then called directly. The handler must leave
        // "main by default" unticked.
        ed->chkSetClearClick();
        QVERIFY(!ed->chkMainDefault->isChecked());
        ed->SaveBook();
        QCOMPARE(e.c.value("select MainAuthor from Books where ID = 6").toString(), QStringLiteral("Сборник"));
    }

    // A trigger makes any update of Books fail. Closing the card tries to save: it must show one
    // message carrying the trigger's text, stay open, keep the edit, and undo the genre link
    // written in the same transaction.
    void failedSaveRollsBackAndStaysOpen()
    {
        Editing e(3);
        TEdBookForm *ed = e.editor.get();
        ed->show();
        const QStringList before = dump(e.c);
        // raise(abort, …) makes the update fail with that text, and that text must reach the
        // message.
        e.c.exec({"create trigger no_books before update on Books begin select raise(abort, 'disk says no'); end"});
        ed->GenreTree->SetNodeSelection(genreNode(ed->GenreTree, "History"), 2);
        TTable *books = e.dm()->tblBooks;
        books->Edit();
        books->FieldByName("Title")->AsString = QStringLiteral("Foundation and Empire");
        // Cleared so that only the message from the failed save is counted.
        e.c.ui.requests.clear();
        ed->close();
        QVERIFY(ed->isVisible()); // the editor stays open
        QCOMPARE(e.c.ui.requests.size(), 1);
        QVERIFY(e.c.ui.requests.first().text.contains(QLatin1String("disk says no")));
        QCOMPARE(books->FieldValue("Title").toString(), QStringLiteral("Foundation and Empire"));
        // After the failure the book table is still in edit state, holding the typed title, so a
        // later close can save it.
        QVERIFY(books->State() == dsEdit);
        e.c.exec({"drop trigger no_books"});
        QStringList after = dump(e.c);
        // The before-dump was taken before the History mark. Equality after the failure shows the
        // link insert was rolled back together with the failed update.
        QCOMPARE(after, before); // the genre link went with the failed post
        // With the trigger dropped, a second close saves the title and adds History (4) beside
        // Space opera (3).
        ed->close();
        QVERIFY(!ed->isVisible());
        QCOMPARE(e.c.value("select Title from Books where ID = 3").toString(), QStringLiteral("Foundation and Empire"));
        QCOMPARE(e.c.column("select GenreID from Cr_Genre where BookID = 3 order by GenreID"), (QStringList{"3", "4"}));
    }

    void closingWithoutChangesKeepsTheCatalogue_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("exit button") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("Escape") << 2;
        QTest::newRow("Ctrl+Q") << 3;
    }
    // Whichever way the card is closed, a card with no changes leaves every table as it was. The
    // book table must again follow the list's data source, with the list still on book 3.
    void closingWithoutChangesKeepsTheCatalogue()
    {
        QFETCH(int, how);
        Editing e(3);
        const QStringList before = dump(e.c);
        TEdBookForm *ed = e.editor.get();
        ed->show();
        switch (how) {
        case 0: ed->cmdExit->click(); break;
        case 1: ed->close(); break;
        case 2: QTest::keyClick(ed, Qt::Key_Escape); break;
        default: QTest::keyClick(ed, Qt::Key_Q, Qt::ControlModifier); break;
        }
        QVERIFY(!ed->isVisible());
        QCOMPARE(dump(e.c), before);
        // The book table follows the list again, on the same book.
        QCOMPARE(e.dm()->tblBooks->MasterSource(), e.dm()->dsQuery);
        QCOMPARE(e.dm()->BookQuery->FieldValue("ID").toInt(), 3);
    }

    // The card opened from the main window's Edit button takes one size whatever the book (a
    // long title or many authors do not widen it), and opens again at the size the user left.
    void cardKeepsTheSizeTheUserLeft()
    {
        // Book 2 gets a title far longer than the card's width, so a size that followed content
        // would show up.
        Catalogue c;
        c.seed();
        c.exec({QStringLiteral("update Books set Title = '%1' where ID = 2")
                    .arg(QStringLiteral("Война и мир. Роман в четырёх томах с эпилогом: полное издание в первоначальной "
                                        "редакции, с черновыми вариантами, комментариями и указателем имён"))});
        leaf::RunForm(1, nullptr, nullptr);
        TBooksForm *f = G().BooksForm;
        f->show();
        QList<QSize> sizes;
        // Locates the book, then clicks Edit. The card runs modally, and the script records its
        // size, resizes it when a size is given, and clicks Exit. done() equal to 1 proves the
        // card appeared.
        auto openOn = [&](qint64 id, const QSize &leave) {
            QVERIFY(G().BDM->BookQuery->Locate(QStringLiteral("ID"), id));
            ModalScript script({on<TEdBookForm>([&](TEdBookForm *ed) {
                sizes << ed->size();
                if (leave.isValid())
                    ed->resize(leave);
                ed->cmdExit->click();
            })});
            f->cmdEdit->click();
            QCOMPARE(script.done(), 1);
        };
        openOn(1, {});
        // Entry 0 is book 1 and entry 1 is book 2 with the long title. The long title must not
        // change the size.
        openOn(2, {});
        QCOMPARE(sizes[1], sizes[0]);
        // 60 by 30 pixels larger than the default size. Entry 2 records the card before this
        // resize; entries 3 and 4, for books 2 and 1, must open at the new size.
        const QSize left = sizes[0] + QSize(60, 30); // within the smallest screen a test may have
        openOn(3, left);
        openOn(2, {});
        openOn(1, {});
        QCOMPARE(sizes[3], left);
        QCOMPARE(sizes[4], left);
    }

    void isbnMessage_data()
    {
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<bool>("error");
        // ISBN-10 check: weights 10 down to 1 on 0306406152 give 0+27+0+42+24+0+24+3+10+2 = 132, a
        // multiple of 11. Ending in 3 instead gives 133, which is not.
        QTest::newRow("hyphenated ten") << "0-306-40615-2" << false;
        QTest::newRow("compact ten") << "0306406152" << false;
        // ISBN-13 check: weights 1 and 3 alternating over 9780306406157 sum to 100, a multiple of
        // 10.
        QTest::newRow("compact thirteen") << "9780306406157" << false;
        QTest::newRow("X check") << "0-8044-2957-X" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("wrong check") << "0-306-40615-3" << true;
        // Seventeen characters is the hyphenated length of an ISBN-13, where X is no valid check
        // character, so this row must give the message.
        QTest::newRow("17 characters ending in X") << "978-0-306-40615-X" << true;
    }
    void isbnMessage()
    {
        QFETCH(QString, isbn);
        QFETCH(bool, error);
        Editing e(3);
        TEdBookForm *ed = e.editor.get();
        ed->eISBN->setText(isbn);
        // setText alone does not emit textEdited, so the signal is emitted by hand, as typing
        // would do.
        emit ed->eISBN->textEdited(isbn);
        e.c.ui.requests.clear();
        // The exit handler is called directly, as leaving the box does. It shows the message only
        // for an invalid, non-empty number.
        ed->eISBNExit();
        QCOMPARE(e.c.ui.requests.size(), error ? 1 : 0);
        if (error)
            QCOMPARE(e.c.ui.requests.first().text, QStringLiteral("The ISBN is not valid. Check the number."));
        ed->SaveBook();
        // Even an invalid ISBN is saved unchanged; the message only warns.
        QCOMPARE(e.c.value("select ISBN from Books where ID = 3").toString(), isbn); // stored as typed
    }

    // In edit state, state 2 sets today's return date and state 1 clears it. Once the row is
    // posted, neither handler edits the table.
    void stateSetsReturnDate()
    {
        Editing e(3);
        TEdBookForm *ed = e.editor.get();
        TTable *books = e.dm()->tblBooks;
        books->Edit();
        books->FieldByName("StateID")->AsInteger = 2;
        ed->cmbStateChange();
        QCOMPARE(books->FieldByName("DateReturn")->AsDate(), QDate::currentDate());
        books->FieldByName("StateID")->AsInteger = 1;
        ed->cmbStateChange();
        QVERIFY(books->FieldByName("DateReturn")->IsNull());
        books->Post();
        // Not editing: nothing changes.
        ed->cmbStateChange();
        QVERIFY(books->State() == dsBrowse);
        ed->cmdXStateClick();
        QCOMPARE(books->FieldByName("StateID")->AsInteger(), 1);
    }

    // The state's X and the state box, used on the card and saved with its Exit, bring a book
    // home or lend it alike: the due date follows the state and the lending history records it.
    void stateChangesOnTheCard_data()
    {
        // Columns are the book id and the choice. A "-" in stored or history stands for a NULL
        // value, as the rows helper prints it.
        QTest::addColumn<int>("book");
        QTest::addColumn<QString>("choose"); // "X": the X button; otherwise the state typed in the box
        QTest::addColumn<QString>("stored"); // StateID|DateReturn
        QTest::addColumn<QStringList>("history"); // StateID|DTF|DTTPlan|DTTFact
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // The open loan of book 2, added by the extra statements: state 2 from 2019-12-01, due
        // 2020-01-01, not yet returned.
        const QString loan = "2|2019-12-01|2020-01-01|";
        // Bringing book 2 home sets state 1 and clears the due date, and closes the loan with
        // today as its actual return.
        QTest::newRow("X brings a lent book home") << 2 << "X" << "1|-" << QStringList{loan + today};
        QTest::newRow("the box brings it home") << 2 << "Дома" << "1|-" << QStringList{loan + today};
        // Book 4 starts at home (state 1), and the existing loan of book 2 stays open. A new
        // history row is opened for book 4, with today as its start and its planned return, and no
        // actual return.
        QTest::newRow("the box lends a book at home")
            << 4 << "Иванов" << "2|" + today << QStringList{loan + "-", "2|" + today + "|" + today + "|-"};
        // Passing book 2 on closes its old loan today and opens a state-4 row. The book's return
        // date becomes today.
        QTest::newRow("the box passes a lent book on")
            << 2 << "Петров" << "4|" + today << QStringList{loan + today, "4|" + today + "|" + today + "|-"};
        QTest::newRow("X on a book at home changes nothing") << 4 << "X" << "1|-" << QStringList{loan + "-"};
    }
    // The choice is made as a user would, by a click or by typing into the combo. The card is then
    // closed with Exit, which must save without any message. The book row and all history rows are
    // then compared.
    void stateChangesOnTheCard()
    {
        QFETCH(int, book);
        QFETCH(QString, choose);
        QFETCH(QString, stored);
        QFETCH(QStringList, history);
        // Forces book 4 to state 1 and opens a loan for book 2, giving each row one book at home
        // and one lent.
        Editing e(book, {"update Books set StateID = 1 where ID = 4",
                         "insert into History(StateID, BookID, DTF, DTTPlan) values (2, 2, '2019-12-01', '2020-01-01')"});
        TEdBookForm *ed = e.editor.get();
        ed->show();
        // Waiting for activation makes the clicks and typed keys reach the card.
        QVERIFY(QTest::qWaitForWindowActive(ed));
        if (choose == QLatin1String("X")) {
            QTest::mouseClick(ed->cmdXState, Qt::LeftButton);
        } else {
            ed->cmbState->setFocus();
            // Selecting the line edit's text first makes the typed name replace the current state,
            // and Return commits it.
            ed->cmbState->lineEdit()->selectAll();
            typeText(ed->cmbState, choose);
            QTest::keyClick(ed->cmbState, Qt::Key_Return);
        }
        QTest::mouseClick(ed->cmdExit, Qt::LeftButton);
        QCOMPARE(e.c.ui.messages(), QStringList());
        QCOMPARE(e.c.rows(QStringLiteral("select StateID, DateReturn from Books where ID = %1").arg(book)), QStringList{stored});
        QCOMPARE(e.c.rows("select StateID, DTF, DTTPlan, DTTFact from History order by rowid"), history);
    }

    // A number box left with what is no number says why; the card's save then stops at the box
    // that holds it and names it, whatever else was typed, and nothing is stored.
    void numberBoxesAndTheSave_data()
    {
        // Object names of the line edits. Several can be joined with '+', and each then receives
        // the same text.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages"); // on leaving the box, then on Exit
        QTest::addColumn<QString>("stored");       // PublishYear|Price|Circulation|length(Title)
        // The starting values. 10 is the length of "Foundation".
        const QString before = "1951|12.5|5000|10";
        QTest::newRow("letters in the price")
            << "DBNumberEditEh1" << "abc12.5xyz"
            << QStringList{"Price: \"abc12.5xyz\" is not a number.", "Not saved. Price: \"abc12.5xyz\" is not a number."}
            << before;
        QTest::newRow("letters in the copies")
            << "DBNumberEditEh2" << "5k"
            << QStringList{"Copies printed: \"5k\" is not a number.", "Not saved. Copies printed: \"5k\" is not a number."}
            << before;
        QTest::newRow("letters in the year")
            << "bYear" << "19x5" << QStringList{"Year: \"19x5\" is not a number.", "Not saved. Year: \"19x5\" is not a number."}
            << before;
        QTest::newRow("a fraction in the year")
            << "bYear" << "19.5"
            << QStringList{"Year: \"19.5\" is not a whole number.", "Not saved. Year: \"19.5\" is not a whole number."} << before;
        // Five characters are typed into a field that holds four, so leaving the box gives the
        // length message.
        QTest::newRow("a year longer than its field")
            << "bYear" << "19735"
            << QStringList{"Year: The text is 5 characters long; this field holds at most 4. Shorten it.",
                           "Not saved. Year: The text is 5 characters long; this field holds at most 4. Shorten it."}
            << before;
        QTest::newRow("a title longer than its field")
            << "bName" << QString(256, QLatin1Char('T'))
            << QStringList{"Title: The text is 256 characters long; this field holds at most 200. Shorten it.",
                           "Not saved. Title: The text is 256 characters long; this field holds at most 200. Shorten it."}
            << before;
        // Both the year and the price receive 1953, so the stored row reads 1953|1953|5000|10.
        QTest::newRow("numbers are stored") << "bYear+DBNumberEditEh1" << "1953" << QStringList{} << "1953|1953|5000|10";
        // An emptied year is stored as NULL, printed as "-".
        QTest::newRow("an emptied year is stored") << "bYear" << "" << QStringList{} << "-|12.5|5000|10";
    }
    void numberBoxesAndTheSave()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, stored);
        Editing e(3, {"update Books set PublishYear = '1951', Price = 12.5, Circulation = 5000 where ID = 3"});
        TEdBookForm *ed = e.editor.get();
        ed->show();
        QVERIFY(QTest::qWaitForWindowActive(ed));
        // Each named box is found by object name, its page is brought forward so it can take
        // focus, and its text is cleared and replaced by typing.
        for (const QString &name : box.split(QLatin1Char('+'))) {
            auto *w = ed->findChild<QLineEdit *>(name);
            QVERIFY(w);
            // Boxes on TabSheet2 need that page shown; every other box is reached on TabSheet1.
            ed->PageControl1->setCurrentWidget(w->parentWidget() == ed->TabSheet2 ? ed->TabSheet2 : ed->TabSheet1);
            w->setFocus();
            w->selectAll();
            QTest::keyClick(w, Qt::Key_Delete);
            typeText(w, typed);
            QTest::keyClick(w, Qt::Key_Tab); // the box is left
            QCoreApplication::processEvents(); // what leaving it says comes once the focus has moved
        }
        QTest::mouseClick(ed->cmdExit, Qt::LeftButton);
        QCOMPARE(e.c.ui.messages(), messages);
        QCOMPARE(ed->isVisible(), !messages.isEmpty());
        if (!messages.isEmpty()) // the box that stopped the save has the focus, its text kept
            QCOMPARE(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text(), typed);
        // The stored row must be unchanged whenever a message stopped the save.
        QCOMPARE(e.c.rows("select PublishYear, Price, Circulation, length(Title) from Books where ID = 3"), QStringList{stored});
    }

    // Alt+0 to Alt+5 set the rating wherever the focus is on the card; the focused control
    // never gets the digit.
    void ratingKeysWhereverTheFocusIs_data()
    {
        // One row per control name, covering edits, a combo, a grid, the genre tree and a button.
        QTest::addColumn<QString>("control");
        for (const char *c : {"bYear", "bName", "eISBN", "DBNumberEditEh1", "cmbSeries", "DBGridEh1", "GenreTree", "cmdExit"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    // Focuses the control, then sends Alt+2, Alt+0 and Alt+5. Each must set the rating and leave
    // all text unchanged. Exit must then store rating 5 with the year as it was.
    void ratingKeysWhereverTheFocusIs()
    {
        QFETCH(QString, control);
        Editing e(3, {"update Books set PublishYear = '1982', Price = 12.5 where ID = 3"});
        TEdBookForm *ed = e.editor.get();
        ed->show();
        QVERIFY(QTest::qWaitForWindowActive(ed));
        auto *w = ed->findChild<QWidget *>(control);
        QVERIFY(w);
        w->setFocus();
        auto texts = [ed] {
            return QStringList{ed->bYear->text(), ed->bName->text(), ed->eISBN->text(), ed->DBNumberEditEh1->text(),
                               ed->cmbSeries->currentText()};
        };
        const QStringList before = texts();
        // Keys go to whatever widget really holds the focus. For some controls that may be a child
        // of the named widget.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, Qt::Key_2, Qt::AltModifier);
        QCOMPARE(ed->Rating(), 2);
        QTest::keyClick(focused, Qt::Key_0, Qt::AltModifier);
        QCOMPARE(ed->Rating(), 0);
        QTest::keyClick(focused, Qt::Key_5, Qt::AltModifier);
        QCOMPARE(ed->Rating(), 5);
        QCOMPARE(texts(), before);
        QTest::mouseClick(ed->cmdExit, Qt::LeftButton);
        QCOMPARE(e.c.ui.messages(), QStringList());
        QCOMPARE(e.c.rows("select PublishYear, Rating from Books where ID = 3"), QStringList{"1982|5"});
    }

    void lookupAddsTypedValue_data()
    {
        // ask selects the question. answer is the button queued for it. added says whether a Folio
        // publisher row must exist afterwards.
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("added");
        QTest::newRow("asked, yes") << true << int(platform::BtnYes) << "Folio" << true;
        QTest::newRow("asked, no") << true << int(platform::BtnNo) << "Folio" << false;
        QTest::newRow("not asked") << false << 0 << "Folio" << true;
        QTest::newRow("blanks") << false << 0 << "   " << false;
    }
    // Types a publisher into the card's combo and commits it. The question, or the blanks message,
    // must appear exactly once when expected. The book then saves with the new publisher id, or
    // with none.
    void lookupAddsTypedValue()
    {
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(QString, typed);
        QFETCH(bool, added);
        Editing e(4);
        TEdBookForm *ed = e.editor.get();
        G().Settings.AddSprQuery = ask;
        if (ask)
            e.c.ui.pushButton(unsigned(answer));
        e.c.ui.requests.clear();
        ed->cmbPublish->setEditText(typed);
        ed->cmbPublish->commitText();
        // Blanks only are refused with the reason, without the question.
        const bool blanks = typed.trimmed().isEmpty();
        // Exactly one request appears when the question is asked or when the text is blank;
        // otherwise there are none.
        QCOMPARE(e.c.ui.requests.size(), ask || blanks ? 1 : 0);
        if (ask)
            QCOMPARE(e.c.ui.requests.first().text, QStringLiteral("Add \"Folio\" to the list?"));
        if (blanks)
            QCOMPARE(e.c.ui.requests.first().text, QStringLiteral("A name cannot consist of blanks only."));
        QCOMPARE(e.c.value("select count(*) from Publisher where Name = 'Folio'").toInt(), added ? 1 : 0);
        ed->SaveBook();
        const QVariant pub = e.c.value("select PublisherID from Books where ID = 4");
        if (added)
            QCOMPARE(pub, e.c.value("select ID from Publisher where Name = 'Folio'"));
        else
            QVERIFY(pub.isNull());
    }

    void removingAWorkKeepsTheWork_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << int(platform::BtnOk);
        QTest::newRow("Cancel") << int(platform::BtnCancel);
    }
    // Book 6 has one work. Removing it asks a question naming the work in quotes. OK deletes only
    // the book's link to the work; Cancel deletes nothing. In both cases the work row itself (unit
    // 3) remains.
    void removingAWorkKeepsTheWork()
    {
        QFETCH(int, answer);
        Editing e(6);
        TEdBookForm *ed = e.editor.get();
        QCOMPARE(e.dm()->ContQuery->RecordCount(), 1);
        e.c.ui.pushButton(unsigned(answer));
        ed->cmdDeleteClick();
        QVERIFY2(e.c.ui.requests.last().text.contains(QStringLiteral("'Рассказ'")), qPrintable(e.c.ui.requests.last().text));
        const bool removed = answer == platform::BtnOk;
        QCOMPARE(e.c.value("select count(*) from Cr_Content where BookID = 6").toInt(), removed ? 0 : 1);
        QCOMPARE(e.c.value("select count(*) from Cont_Unit where ID = 3").toInt(), 1);
        QCOMPARE(e.dm()->ContQuery->RecordCount(), removed ? 0 : 1);
    }

    // With one author the author column is hidden. A second author shows it at ContentAuthorWidth,
    // here 177 px, within one character.
    void worksAuthorColumnFollowsTheAuthors()
    {
        Editing e(3);
        TEdBookForm *ed = e.editor.get();
        const int col = ed->DBContent->ColumnOf("ShortName");
        QVERIFY(col >= 0);
        QVERIFY(ed->DBContent->isColumnHidden(col)); // one author
        G().ContentAuthorWidth = 177;
        TTable *ba = e.dm()->tblBAName;
        ba->Append();
        ba->FieldByName("AuthorID")->AsInteger = 4;
        ba->Post();
        ed->ApplyWorksAuthorRule();
        QVERIFY(!ed->DBContent->isColumnHidden(col));
        QVERIFY(qAbs(ed->DBContent->columnWidth(col) - 177) <= ed->DBContent->charsToPixels(1));
        // The hint of the current work.
        const QString hint = ed->WorksHint();
        // Checks the hint's author label, the indented author name and the start of the title
        // line.
        QVERIFY2(hint.contains(QLatin1String("Author :")) && hint.contains(QLatin1String("    Asimov I."))
                     && hint.contains(QLatin1String("Title : Foundation (")),
                 qPrintable(hint));
    }

    void ebookPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("program");
        // A file under the book-files folder is stored relative to %BookFiles%. With no reader
        // set, the program passed to the launcher is empty.
        QTest::newRow("under the folder, desktop") << "/srv/книги" << "/srv/книги/a b.fb2" << "%BookFiles%/a b.fb2" << ""
                                                   << "";
        // A file outside the folder keeps its full path. The reader line has its quoted program
        // split off, and %1 is replaced by the file.
        QTest::newRow("elsewhere, reader") << "/srv/книги" << "/tmp/x.pdf" << "/tmp/x.pdf"
                                           << "\"/usr/bin/my reader\" %1 --page 1" << "/usr/bin/my reader";
    }
    // Queues the chosen file for the dialog, picks it, and checks the stored and shown path. It
    // then starts the file through a recording launcher and checks the program, the arguments and
    // the full file path handed over.
    void ebookPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        QFETCH(QString, reader);
        QFETCH(QString, program);
        Editing e(4);
        TEdBookForm *ed = e.editor.get();
        G().Settings.BookFiles = folder;
        G().Settings.BookReader = reader;
        e.c.ui.pushText(chosen);
        ed->cmdSelectClick();
        // The file dialog must open in the book-files folder.
        QCOMPARE(e.c.ui.requests.last().dir, folder);
        QCOMPARE(e.c.value("select Path from PATH_BK where BookID = 4").toString(), stored);
        QCOMPARE(ed->dbPath->text(), stored);
        QString gotProgram, gotFile;
        QStringList gotArgs;
        // The launcher records its arguments instead of starting anything. cleanup() empties it
        // again afterwards.
        leaf::SetLauncher([&](const QString &p, const QStringList &a, const QString &f) {
            gotProgram = p;
            gotArgs = a;
            gotFile = f;
        });
        ed->cmdStartClick();
        QCOMPARE(gotProgram, program);
        // Even when the path is stored relative to %BookFiles%, the launcher must get the full
        // path that was chosen.
        QCOMPARE(gotFile, chosen);
        if (!reader.isEmpty())
            QCOMPARE(gotArgs, (QStringList{chosen, "--page", "1"}));
    }

    // Prepares the card report of book 6 from the templates in the source tree and exports it to
    // PDF. The PDF is converted to text with pdftotext, and the labels and the book's values must
    // appear in it.
    void cardReportToPdf()
    {
        Editing e(6);
        TEdBookForm *ed = e.editor.get();
        G().BReportPath = QStringLiteral(CATALOG_SOURCE_DIR "/data/reports/books");
        platform::report::TReport report;
        QVERIFY(ed->PrepareCard(report));
        QVERIFY2(report.PrepareReport(), qPrintable(report.ErrorString()));
        const QString pdf = e.c.dir.filePath("card.pdf");
        QVERIFY(report.ExportPdf(pdf));
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        // waitForFinished(-1) waits without a time limit.
        QVERIFY(p.waitForFinished(-1));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const char *s : {"Book card", "Title", "Anthology", "Author", "Толстой Л.Н.", "Publisher", "Наука", "Genres", "History"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + "\n" + text));
        // Fiction has sub-genres, none of them linked: it is no genre of the book.
        QVERIFY(!text.contains(QLatin1String("Fiction")));
        // A missing template is not loaded and not reported.
        G().BReportPath = e.c.dir.filePath("nowhere");
        // With the template folder absent, PrepareCard returns false, and printing must show no
        // message either.
        platform::report::TReport none;
        e.c.ui.requests.clear();
        QVERIFY(!ed->PrepareCard(none));
        ed->cmdPrintClick();
        QVERIFY(e.c.ui.requests.isEmpty());
    }

    void rememberBook_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("remembered");
        // A ticked box stores 3, the id of the book on the card. A grey box stores 0. An unticked
        // box leaves the earlier 5 in place.
        QTest::newRow("ticked") << int(Qt::Checked) << 3;
        QTest::newRow("grey") << int(Qt::PartiallyChecked) << 0;
        QTest::newRow("not ticked") << int(Qt::Unchecked) << 5;
    }
    // The setting is seeded with 5, and the box is set to the row's state. Closing the card must
    // write the expected value.
    void rememberBook()
    {
        QFETCH(int, state);
        QFETCH(int, remembered);
        Editing e(3);
        platform::Settings().WriteInteger("RememberBook", 5);
        e.editor->chkRememberBook->setCheckState(Qt::CheckState(state));
        e.editor->show();
        e.editor->close();
        QCOMPARE(platform::Settings().ReadInteger("RememberBook", -1), remembered);
    }

    // Alt+5 changes the rating, and Next saves it and moves the list one row on, with the card
    // showing that book. Prev returns to Foundation with the saved rating 5.
    void browsingSavesAndMoves()
    {
        Editing e(3);
        TEdBookForm *ed = e.editor.get();
        TQuery *list = e.dm()->BookQuery;
        const int row = list->RecNo();
        QTest::keyClick(ed, Qt::Key_5, Qt::AltModifier);
        ed->cmdNextClick();
        QCOMPARE(e.c.value("select Rating from Books where ID = 3").toInt(), 5);
        QCOMPARE(list->RecNo(), row + 1);
        QCOMPARE(ed->bName->text(), list->FieldValue("Title").toString());
        ed->cmdPrevClick();
        QCOMPARE(ed->bName->text(), QStringLiteral("Foundation"));
        QCOMPARE(ed->Rating(), 5);
    }

    // Book 4 has no note yet. Opening the note creates an Info row and stores its id in the book.
    // The info table's master link must be the same before and after.
    void noteRowMadeOnFirstUse()
    {
        Editing e(4);
        TEdBookForm *ed = e.editor.get();
        TTable *info = e.dm()->tblInfo;
        TDataSource *master = info->MasterSource();
        const QString fields = info->MasterFields();
        const int notes = e.c.value("select count(*) from Info").toInt();
        bool bound = false;
        // The zero timer fires inside the note window's modal loop. It records whether the active
        // modal window is something other than the card, and closes it.
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            bound = w && w->objectName() != QLatin1String("EdBookForm");
            if (w)
                w->close();
        });
        ed->cmdNoteClick();
        QVERIFY(bound);
        QCOMPARE(e.c.value("select count(*) from Info").toInt(), notes + 1);
        const QVariant id = e.c.value("select InfoID from Books where ID = 4");
        QVERIFY(!id.isNull() && id.toInt() > 0);
        // The new InfoID must point to exactly one Info row.
        QCOMPARE(e.c.value("select count(*) from Info where ID = ?", {id}).toInt(), 1);
        // The info table is back on its master link.
        QCOMPARE(info->MasterSource(), master);
        QCOMPARE(info->MasterFields(), fields);
    }

    // Adds a second parameter type with two values, and gives book 3 a value for it. The parameter
    // ids and the value list of type 1 are loaded when the card opens.
    void parameterValuesOffered()
    {
        Editing e(3, {"insert into Parameters(ID, Name) values (2, 'Signed')",
                      "insert into ParamsValue(TypeID, ParamValue) values (2, 'yes'), (2, 'no')",
                      "insert into CrossParam(ParamValue, BookID, TypeID) values ('no', 3, 2)"});
        TEdBookForm *ed = e.editor.get();
        QCOMPARE(ed->ParamIDs, (QStringList{"1", "2"}));
        QCOMPARE(ed->ParamValueLists.value(0), (QStringList{"A5", "A4"}));
        TTable *cr = e.dm()->tblCrParams;
        QVERIFY(cr->Locate("TypeID", 2));
        // The pick list follows the parameter row under the cursor: type 2 offers yes and no, type
        // 1 offers A5 and A4.
        ed->grdMoreInfoPickList();
        QCOMPARE(ed->grdMoreInfo->Column("ParamValue").PickList, (QStringList{"yes", "no"}));
        QVERIFY(cr->Locate("TypeID", 1));
        ed->grdMoreInfoPickList();
        QCOMPARE(ed->grdMoreInfo->Column("ParamValue").PickList, (QStringList{"A5", "A4"}));
    }

    // A format named like the default is inserted as id 1. The zero timer acts inside the modal
    // new-book card: it records the new-book mode and the default format, types a title, and
    // closes the card, which saves it.
    void newBookFromTheMainWindow()
    {
        Catalogue c;
        c.seed();
        c.exec({"insert into Formats(ID, Name) values (1, '84x108/32')"});
        leaf::RunForm(1, nullptr, nullptr);
        G().Settings.DefaultBookState = 1;
        G().Settings.DefFormats = QStringLiteral("84x108/32");
        const int before = c.value("select count(*) from Books").toInt();
        bool wasNewMode = false;
        QString format;
        QTimer::singleShot(0, [&] {
            auto *ed = qobject_cast<TEdBookForm *>(QApplication::activeModalWidget());
            QVERIFY(ed);
            // Prev must be disabled while the card shows a new book.
            wasNewMode = G().NewBookMode && !ed->cmdPrev->isEnabled();
            format = ed->cnbFormats->currentText();
            ed->bName->setText(QStringLiteral("Новая книга"));
            // Emitted by hand because setText does not emit textEdited.
            emit ed->bName->textEdited(ed->bName->text());
            ed->close();
        });
        G().BooksForm->acNewExecute();
        QVERIFY(wasNewMode);
        QCOMPARE(format, QStringLiteral("84x108/32"));
        QVERIFY(!G().NewBookMode);
        QCOMPARE(c.value("select count(*) from Books").toInt(), before + 1);
        QCOMPARE(c.value("select StateID from Books where Title = 'Новая книга'").toInt(), 1);
        // The default format is stored by its id, 1, not by its name.
        QCOMPARE(c.value("select Format from Books where Title = 'Новая книга'").toInt(), 1);
        QCOMPARE(G().BDM->tblBooks->MasterSource(), G().BDM->dsQuery);
    }

    // --- the work editor -------------------------------------------------------------------

    void seriesVolumes_data()
    {
        // A null QVariant row stores NULL in Series.Volumes.
        QTest::addColumn<QVariant>("volumes");
        QTest::addColumn<int>("typed");
        QTest::addColumn<QString>("expected");
        // Rows: stored 8 with 12 typed becomes 12; stored 8 with 3 typed stays 8. A NULL with 3
        // typed becomes 5, the number of works in series 2: unit 2 and the four inserted below.
        QTest::newRow("typed above") << QVariant("8") << 12 << "12";
        QTest::newRow("former kept") << QVariant("8") << 3 << "8";
        QTest::newRow("works count") << QVariant() << 3 << "5";
    }
    void seriesVolumes()
    {
        QFETCH(QVariant, volumes);
        QFETCH(int, typed);
        QFETCH(QString, expected);
        Editing e(3, {"insert into Cont_Unit(ID, Name, LiterarySerie) values (11, 'F2', 2), (12, 'F3', 2), (13, 'F4', 2), (14, 'F5', 2)"});
        TSession s;
        s.OpenAlias(kAlias);
        // A bound parameter is used, so the null row writes a real NULL.
        s.ExecSQL("update Series set Volumes = ? where ID = 2", {volumes});
        s.Close();
        G().FromLists = false;
        // Opens work 2, which the check at the end shows to be in series 2.
        TEdPosForm pos(2, e.editor.get());
        QVERIFY(pos.ePart->isEnabled());
        pos.ePart->setValue(typed);
        pos.ePartExit();
        QCOMPARE(e.c.value("select Volumes from Series where ID = 2").toString(), expected);
        // Clearing the series disables the part box, its label and the X button itself.
        pos.cmdXSerieClick();
        QVERIFY(!pos.ePart->isEnabled() && !pos.cmdXSerie->isEnabled() && !pos.lblPart->isEnabled());
        // Exit discards the cleared series, so work 2 stays in series 2.
        pos.cmdExitClick();
        QVERIFY(e.c.value("select LiterarySerie from Cont_Unit where ID = 2").toInt() == 2); // exit cancels
    }

    void workPages_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("row");
        // With a link, the typed pages replace the stored start page 1.
        QTest::newRow("link updated") << true << "10" << "25" << "10|25";
        // With no link, a typed start page adds a row with no end page.
        QTest::newRow("missing link appended") << false << "10" << "" << "10|-";
        // With no link and nothing typed, no row is added.
        QTest::newRow("missing link, nothing typed") << false << "" << "" << "";
    }
    void workPages()
    {
        QFETCH(bool, linked);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, row);
        // Deleting book 3's work links tests the case where the work is opened without a link to
        // this book.
        Editing e(3, linked ? QStringList{} : QStringList{"delete from Cr_Content where BookID = 3"});
        G().FromLists = false;
        TEdPosForm pos(2, e.editor.get());
        QCOMPARE(pos.ePosStart->text(), linked ? QStringLiteral("1") : QString());
        pos.ePosStart->setText(from);
        pos.ePosEnd->setText(to);
        pos.cmdSaveClick();
        QCOMPARE(e.c.column("select Pos_Start, Pos_End from Cr_Content where BookID = 3 and UnitID = 2"),
                 row.isEmpty() ? QStringList{} : QStringList{row});
    }

    void workEditorFromListsAndClosing()
    {
        Editing e(3);
        TBDM *dm = e.dm();
        // The work editor is opened from the authors page, with author 4 current.
        dm->AuthorsPageActive = true;
        dm->tblAuthor->Locate("ID", 4);
        G().FromLists = true;
        {
            // While open, the editor turns the authors-page flag off and hides the page fields. It
            // remembers author 4, so it can return there on close.
            TEdPosForm pos(2, e.editor.get());
            QVERIFY(!dm->AuthorsPageActive);
            QVERIFY(pos.ePosStart->isHidden() && pos.lblPages->isHidden());
            QCOMPARE(pos.SavedAuthorID(), 4);
            // Moves the author table and leaves an unsaved edit of the work's name. Closing must
            // cancel the edit, bring the author table back to 4, and set the flag again.
            dm->tblAuthor->Locate("ID", 1);
            TTable *works = dm->tblContent;
            works->Edit();
            works->FieldByName("Name")->AsString = QStringLiteral("Changed");
            pos.show();
            pos.close(); // the close box is Exit
            QVERIFY(works->State() == dsBrowse);
            QCOMPARE(dm->tblAuthor->FieldValue("ID").toInt(), 4);
            QVERIFY(dm->AuthorsPageActive);
        }
        // The name typed into the cancelled edit never reaches the database.
        QCOMPARE(e.c.value("select Name from Cont_Unit where ID = 2").toString(), QStringLiteral("Foundation"));
        G().FromLists = false;
    }

    // Nothing changed: Save in the authors dialog and closing the card write nothing and read
    // nothing again (the list of books least of all).
    void unchangedCardReadsNothingAgain()
    {
        // Constructed before the catalogue opens, so it sees every statement on that connection.
        cataloguetest::StatementCount run; // watches the catalogue's connection from its opening
        Editing e(3);
        TBDM *dm = e.dm();
        dm->AuthorsOfBook = true;
        {
            TEdAuthorForm dlg(3, e.editor.get());
            // Counting starts here, so the dialog's own loading is not counted.
            run.clear();
            QTest::mouseClick(dlg.cmdSave, Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY2(run.runs.empty(), qPrintable(run.dump()));
        }
        e.editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.editor.get()));
        run.clear();
        e.editor->close();
        QVERIFY(e.editor->isHidden());
        // The book list's select is escaped so it is matched as literal text.
        QVERIFY2(run.count(QRegularExpression::escape(BookListStatement().Select())) == 0, qPrintable(run.dump()));
        // Any statement starting with insert, update or delete would count as a write.
        QVERIFY2(run.count(QStringLiteral("^\\s*(insert|update|delete)")) == 0, qPrintable(run.dump()));
    }

    // Save writes only the marks that changed, each as before.
    void authorsDialogWritesChangesOnly()
    {
        cataloguetest::StatementCount run;
        Editing e(3, {"insert into Authors(ID, ShortName) values (5, 'Смирнов А.'), (6, 'Иванов Б.')"});
        TBDM *dm = e.dm();
        dm->AuthorsOfBook = true;
        // Type '1' rows keyed by ID 3 are the links of book 3. Type '2' rows keyed by a unit id,
        // used further on, link a work.
        const QStringList before = e.c.column("select AuthorID from Cr_Authors where ID = 3 and Type = '1' order by AuthorID");
        TEdAuthorForm dlg(3, e.editor.get());
        for (int i = 0; i < dlg.AList->count(); ++i)
            if (dlg.AList->item(i)->data(Qt::UserRole).toInt() == 6)
                dlg.AList->item(i)->setCheckState(Qt::Checked);
        run.clear();
        QTest::mouseClick(dlg.cmdSave, Qt::LeftButton);
        // Exactly one existence check runs, for the single mark that changed. The authors that
        // kept their marks are not queried.
        QCOMPARE(run.count(QStringLiteral("count\\(\\*\\) From Cr_Authors Where ID = 3 And Type = '1' And AuthorID")), 1);
        QCOMPARE(e.c.column("select AuthorID from Cr_Authors where ID = 3 and Type = '1' order by AuthorID"),
                 QStringList(before) << QStringLiteral("6"));
    }

    // Two authors share one short name, and a work is linked to book 3 without any author. The
    // list item carries the author id in UserRole, which is how id 6 is picked out of the twins.
    void workAuthorsDialog()
    {
        // Two people of the same short name; a work without authors.
        Editing e(3, {"insert into Authors(ID, ShortName) values (5, 'Смирнов А.'), (6, 'Смирнов А.')",
                      "insert into Cont_Unit(ID, Name) values (20, 'Orphan')",
                      "insert into Cr_Content(BookID, UnitID) values (3, 20)"});
        TBDM *dm = e.dm();
        dm->AuthorsOfBook = false;
        G().FromLists = false;
        TEdAuthorForm dlg(20, e.editor.get());
        int twins = 0, checkedRow = -1;
        for (int i = 0; i < dlg.AList->count(); ++i)
            if (dlg.AList->item(i)->text() == QStringLiteral("Смирнов А.")) {
                ++twins;
                if (dlg.AList->item(i)->data(Qt::UserRole).toInt() == 6)
                    checkedRow = i;
            }
        QCOMPARE(twins, 2);
        dlg.AList->item(checkedRow)->setCheckState(Qt::Checked);
        dlg.cmdSaveClick();
        // The first author of a work is stored as main (1). Saving also adds that author to book
        // 3.
        QCOMPARE(e.c.column("select AuthorID, Main from Cr_Authors where ID = 20 and Type = '2'"), (QStringList{"6|1"}));
        QCOMPARE(e.c.value("select count(*) from Cr_Authors where ID = 3 and Type = '1' and AuthorID = 6").toInt(), 1);
        // The works list joins on the main author: the work shows now.
        QVERIFY(dm->ContQuery->Locate("UnitID", 20));
        QCOMPARE(dm->ContQuery->FieldValue("ShortName").toString(), QStringLiteral("Смирнов А."));
        // Unchecking leaves the book's authors alone.
        TEdAuthorForm again(20, e.editor.get());
        for (int i = 0; i < again.AList->count(); ++i)
            again.AList->item(i)->setCheckState(Qt::Unchecked);
        again.cmdSaveClick();
        QCOMPARE(e.c.value("select count(*) from Cr_Authors where ID = 20 and Type = '2'").toInt(), 0);
        QCOMPARE(e.c.value("select count(*) from Cr_Authors where ID = 3 and Type = '1' and AuthorID = 6").toInt(), 1);
    }

    // The card's "main by default" box decides for every new author link of the book: those
    // of the Authors dialog and those a work's new author brings along.
    void newBookAuthorsFollowTheMainBox_data()
    {
        QTest::addColumn<bool>("mainByDefault");
        QTest::newRow("main") << true;
        QTest::newRow("not main") << false;
    }
    // Clicking the box only when it differs sets the wanted state through its normal handler. Both
    // the book's Authors dialog and a work's Authors dialog must then give new book links that
    // Main value.
    void newBookAuthorsFollowTheMainBox()
    {
        QFETCH(bool, mainByDefault);
        Editing e(3, {"insert into Authors(ID, ShortName) values (5, 'Смирнов А.'), (6, 'Петров Б.')",
                      "insert into Cont_Unit(ID, Name) values (20, 'Orphan')",
                      "insert into Cr_Content(BookID, UnitID) values (3, 20)"});
        TBDM *dm = e.dm();
        if (e.editor->chkMainDefault->isChecked() != mainByDefault)
            e.editor->chkMainDefault->click();
        QCOMPARE(e.editor->chkMainDefault->isChecked(), mainByDefault);
        const QString main = mainByDefault ? QStringLiteral("1") : QStringLiteral("0");
        // Ticks the list item whose UserRole id equals the given author.
        auto check = [](TEdAuthorForm &dlg, qint64 id) {
            for (int i = 0; i < dlg.AList->count(); ++i)
                if (dlg.AList->item(i)->data(Qt::UserRole).toLongLong() == id)
                    dlg.AList->item(i)->setCheckState(Qt::Checked);
        };
        dm->AuthorsOfBook = true;
        G().FromLists = false;
        {
            TEdAuthorForm dlg(3, e.editor.get());
            check(dlg, 5);
            dlg.cmdSaveClick();
        }
        QCOMPARE(e.c.column("select Main from Cr_Authors where ID = 3 and Type = '1' and AuthorID = 5"), QStringList{main});
        dm->AuthorsOfBook = false;
        {
            TEdAuthorForm dlg(20, e.editor.get());
            check(dlg, 6);
            dlg.cmdSaveClick();
        }
        QCOMPARE(e.c.column("select Main from Cr_Authors where ID = 3 and Type = '1' and AuthorID = 6"), QStringList{main});
    }

    // With the question off, a blank type is refused with only the message. "  Poem " is trimmed
    // and added as Poem, and saving the work stores its type id.
    void workTypeOfBlanksRefused()
    {
        Editing e(3);
        G().FromLists = false;
        G().Settings.AddSprQuery = false;
        TEdPosForm pos(2, e.editor.get());
        const int types = e.c.value("select count(*) from Types").toInt();
        e.c.ui.requests.clear();
        pos.cmbType->setEditText(QStringLiteral("   "));
        pos.cmbType->commitText();
        QCOMPARE(e.c.value("select count(*) from Types").toInt(), types);
        QCOMPARE(e.c.ui.messages(), QStringList{"A name cannot consist of blanks only."});
        pos.cmbType->setEditText(QStringLiteral("  Poem "));
        pos.cmbType->commitText();
        QCOMPARE(e.c.value("select count(*) from Types where TypeName = 'Poem'").toInt(), 1);
        pos.cmdSaveClick();
        QCOMPARE(e.c.value("select TypeID from Cont_Unit where ID = 2"), e.c.value("select ID from Types where TypeName = 'Poem'"));
    }

    // --- adding works ----------------------------------------------------------------------

    void addRightAfterStartUp()
    {
        Editing e(3);
        TEdBookForm *ed = e.editor.get();
        ed->show();
        QString shownWork;
        // The steps in order: the adder shows Asimov I. current and the work is selected; the name
        // confirmation is accepted; the work editor's name is recorded and the work saved; the
        // adder, shown again, is closed with Exit.
        ModalScript user({
            on<TNewUnitForm>([](TNewUnitForm *add) {
                QCOMPARE(add->lstAuthors->currentItem()->text(), QStringLiteral("Asimov I."));
                QVERIFY(add->TMPQuery->Locate("Name", QStringLiteral("Рассказ")));
                add->cmdSelect->click();
            }),
            on<kit::TfrmAddName>([](kit::TfrmAddName *q) { q->cmdOk->click(); }),
            on<TEdPosForm>([&shownWork](TEdPosForm *w) {
                shownWork = w->eName->text();
                w->cmdSave->click();
            }),
            on<TNewUnitForm>([](TNewUnitForm *add) { add->cmdExit->click(); }),
        });
        e.c.ui.requests.clear();
        ed->cmdAdd->click();
        // No message box may appear during the whole sequence.
        QVERIFY2(e.c.ui.requests.isEmpty(), qPrintable(e.c.ui.requests.value(0).text));
        QCOMPARE(user.done(), 4);
        QCOMPARE(shownWork, QStringLiteral("Рассказ"));
        QCOMPARE(e.c.column("select UnitID from Cr_Content where BookID = 3 order by UnitID"), (QStringList{"2", "3"}));
        // The book's title shown on the card becomes the title and the new work joined with "/".
        QCOMPARE(ed->bName->text(), QStringLiteral("Foundation/Рассказ"));
        // The works text ends in 2, the count of works now linked.
        QVERIFY(ed->Panel2->text().endsWith(QLatin1String("2")));
    }

    // The translators of a work as the check list saves them: ticked ones added once, unticked
    // ones removed, all or nothing.
    void translatorMarks_data()
    {
        // ticked lists the translator ids marked among 1, 2 and 3. Work 2 starts linked to
        // translator 1 only.
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("swap") << QList<int>{2} << false << QStringList{"2"};
        QTest::newRow("keep and add") << QList<int>{1, 2, 3} << false << QStringList{"1", "2", "3"};
        QTest::newRow("none") << QList<int>{} << false << QStringList{};
        // Ticking only 3 would remove 1 and insert 3. The trigger aborts the insert, so the
        // removal of 1 is undone as well and only "1" remains.
        QTest::newRow("insert refused") << QList<int>{3} << true << QStringList{"1"};
    }
    void translatorMarks()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(bool, refuse);
        QFETCH(QStringList, after);
        Catalogue c;
        c.seed();
        // Translator 2's name holds a quote and a percent sign.
        c.exec({"insert into Trans(ID, Name) values (2, 'O''Hara 100%'), (3, 'Жуковский В.')"});
        if (refuse)
            c.exec({"create trigger no_trans before insert on Cr_Trans begin select raise(abort, 'refused'); end"});
        c.withSession([&](TSession &s) {
            QCOMPARE(leaf::LinkedTranslators(s, 2), (std::set<qint64>{1}));
            QList<TCheckMark> marks;
            for (qint64 id : {1, 2, 3})
                marks.append({id, ticked.contains(int(id))});
            if (refuse)
                QVERIFY_THROWS_EXCEPTION(EDatabaseError, leaf::SaveTranslatorMarks(s, 2, marks));
            else
                leaf::SaveTranslatorMarks(s, 2, marks);
        });
        QCOMPARE(c.column("select TransID from Cr_Trans where UnitID = 2 order by TransID"), after);
    }

    // The picker's "has this author such a work": the author's own works only (not the books
    // the author wrote, not another author's works), letter case aside.
    void authorHasWork_data()
    {
        QTest::addColumn<qint64>("author");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("has");
        // Cyrillic letter case is ignored as well.
        QTest::newRow("own work, other case") << qint64(1) << "ВОЙНА И МИР" << true;
        QTest::newRow("work of two authors") << qint64(3) << "рассказ" << true;
        QTest::newRow("another author's work") << qint64(2) << "Foundation" << false;
        QTest::newRow("a book, not a work, of the author") << qint64(3) << "Secret book" << false;
        QTest::newRow("quote in the name") << qint64(2) << "O'Brien's work" << true;
    }
    void authorHasWork()
    {
        QFETCH(qint64, author);
        QFETCH(QString, name);
        QFETCH(bool, has);
        Catalogue c;
        c.seed();
        // Unit 6, whose name holds apostrophes, becomes a work of author 2 (Type '2', main). Unit
        // 5 gets no author link.
        c.exec({"insert into Cont_Unit(ID, Name) values (5, 'Secret book'), (6, 'O''Brien''s work')",
                "insert into Cr_Authors(ID, AuthorID, Type, Main) values (6, 2, '2', 1)"});
        c.withSession([&](TSession &s) { QCOMPARE(leaf::AuthorHasWork(s, author, name), has); });
    }

    // A new work of an author takes the author's language when one is stored.
    void addedWorkTakesTheLanguage()
    {
        Catalogue c;
        c.seed();
        c.exec({"update Authors set LangID = 7 where ID = 4"});
        c.withSession([&](TSession &s) {
            // Author 4 has language 7 and author 3 has none. Each new work copies its name into
            // OriginName, and its Language is the author's, or NULL ("-") when there is none.
            const qint64 lem = leaf::AddAuthorWork(s, 4, QStringLiteral("Эдем"), leaf::AuthorLanguage(s, 4));
            const qint64 asimov = leaf::AddAuthorWork(s, 3, QStringLiteral("I, Robot"), leaf::AuthorLanguage(s, 3));
            QCOMPARE(c.rows(QStringLiteral("select ID, Name, OriginName, Language from Cont_Unit where ID in (%1, %2) order by ID")
                                .arg(lem)
                                .arg(asimov)),
                     (QStringList{QStringLiteral("%1|Эдем|Эдем|7").arg(lem), QStringLiteral("%1|I, Robot|I, Robot|-").arg(asimov)}));
        });
    }

    // The card of a stored book is titled with the book's title, which follows what is typed;
    // an empty title shows the card's own caption.
    void captionIsTheTitle()
    {
        // Deleting the title shows "Book card", and each typed key updates the caption.
        Editing e(3);
        e.editor->show();
        QCOMPARE(e.editor->windowTitle(), QStringLiteral("Foundation"));
        e.editor->bName->setFocus();
        e.editor->bName->selectAll();
        QTest::keyClick(e.editor->bName, Qt::Key_Delete);
        QCOMPARE(e.editor->windowTitle(), QStringLiteral("Book card"));
        QTest::keyClicks(e.editor->bName, "Second Foundation");
        QCOMPARE(e.editor->windowTitle(), QStringLiteral("Second Foundation"));
    }

    void addingWorks()
    {
        // The adder opened from the card: the book's author is current, and the author's works are
        // listed (two here).
        Editing e(3);
        TBDM *dm = e.dm();
        G().FromLists = false;
        TNewUnitForm add(e.editor.get());
        QVERIFY(add.cmdSelect->isEnabled());
        QCOMPARE(add.lstAuthors->currentItem()->text(), QStringLiteral("Asimov I.")); // the book's author
        QCOMPARE(add.TMPQuery->RecordCount(), 2);
        // A new author, trimmed; then a new work of that author.
        add.eName->setText(QStringLiteral("  Стругацкий А.  "));
        // Both add buttons become enabled once a name is typed.
        QVERIFY(add.cmdAddAuthor->isEnabled() && add.cmdAddTitle->isEnabled());
        add.cmdAddAuthorClick();
        QCOMPARE(e.c.value("select count(*) from Authors where ShortName = 'Стругацкий А.'").toInt(), 1);
        QCOMPARE(add.lstAuthors->currentItem()->text(), QStringLiteral("Стругацкий А."));
        QVERIFY(add.eName->text().isEmpty());
        add.eName->setText(QStringLiteral("Пикник на обочине"));
        add.cmdAddTitleClick();
        // The new work's original name is the same as its name.
        QCOMPARE(e.c.column("select Name, OriginName from Cont_Unit where Name = 'Пикник на обочине'"),
                 (QStringList{"Пикник на обочине|Пикник на обочине"}));
        // The new work is linked to the adder's current author as main.
        QCOMPARE(e.c.value("select Main from Cr_Authors where Type = '2' and AuthorID = ? and ID = "
                           "(select ID from Cont_Unit where Name = 'Пикник на обочине')",
                           {add.AuthorID()}).toInt(), 1);
        // The same name in another case adds nothing.
        add.eName->setText(QStringLiteral("ПИКНИК НА ОБОЧИНЕ"));
        add.cmdAddTitleClick();
        QCOMPARE(e.c.value("select count(*) from Cont_Unit where Name like 'Пикник%'").toInt(), 1);
        // A failure inside the work's statements leaves neither the work nor its link.
        e.c.exec({"create trigger no_links before insert on Cr_Authors begin select raise(abort, 'link refused'); end"});
        const int works = e.c.value("select count(*) from Cont_Unit").toInt();
        add.eName->setText(QStringLiteral("Трудно быть богом"));
        e.c.ui.requests.clear();
        // click() goes through the button's signal, the path a user takes. The trigger's text must
        // come back in one message.
        add.cmdAddTitle->click();
        QCOMPARE(e.c.ui.requests.size(), 1);
        QVERIFY(e.c.ui.requests.first().text.contains(QLatin1String("link refused")));
        // The work row inserted before the failing link is rolled back as well.
        QCOMPARE(e.c.value("select count(*) from Cont_Unit").toInt(), works);
        e.c.exec({"drop trigger no_links"});
        // Choosing links the work to the book; the works list stands on it.
        QVERIFY(add.TMPQuery->Locate("Name", QStringLiteral("Пикник на обочине")));
        add.cmdSelectClick();
        QCOMPARE(add.result(), int(QDialog::Accepted));
        QCOMPARE(dm->ContQuery->FieldValue("Name").toString(), QStringLiteral("Пикник на обочине"));
        QCOMPARE(e.c.value("select count(*) from Cr_Content where BookID = 3").toInt(), 2);
        // Choosing it again: the message, still OK, nothing added.
        add.setResult(0);
        e.c.ui.requests.clear();
        add.cmdSelectClick();
        QCOMPARE(e.c.ui.messages(), QStringList{"The book already contains this work."});
        QCOMPARE(add.result(), int(QDialog::Accepted));
        QCOMPARE(e.c.value("select count(*) from Cr_Content where BookID = 3").toInt(), 2);
    }

    void adderAuthorsAndFilter()
    {
        // Author 2 gets three works, abc, abd and Abe, to test the title filter's letter case.
        Editing e(1, {"insert into Cont_Unit(ID, Name, \"Year\") values (30, 'abc', '1990'), (31, 'abd', '1991'), (32, 'Abe', '1990')",
                      "insert into Cr_Authors(ID, AuthorID, Type, Main) values (30, 2, '2', 1), (31, 2, '2', 1), (32, 2, '2', 1)"});
        TNewUnitForm add(e.editor.get());
        // Label3 shows the typed filter in angle brackets and is empty when no filter is typed.
        QCOMPARE(add.Label3->text(), QString()); // no filter typed: no stray "<>"
        // An apostrophe in the name finds the author.
        add.eName->setText(QStringLiteral("O'Brien F."));
        // The author already exists, so adding selects that author and stores no second row.
        add.cmdAddAuthorClick();
        QCOMPARE(add.lstAuthors->currentItem()->text(), QStringLiteral("O'Brien F."));
        QCOMPARE(add.AuthorID(), 2);
        QCOMPARE(e.c.value("select count(*) from Authors where ShortName = 'O''Brien F.'").toInt(), 1);
        QCOMPARE(add.TMPQuery->RecordCount(), 3);
        // Typing "ab" in the title column: titles beginning with it, letter case counts.
        add.dbTitles->setFocus();
        add.dbTitles->setCurrentIndex(add.dbTitles->model()->index(0, 0));
        QTest::keyClicks(add.dbTitles, QStringLiteral("ab"));
        QCOMPARE(add.Label3->text(), QStringLiteral("<ab>"));
        // "ab" keeps abc and abd, but not Abe.
        QCOMPARE(add.TMPQuery->RecordCount(), 2);
        QTest::keyClick(add.dbTitles, Qt::Key_Backspace);
        QCOMPARE(add.Label3->text(), QStringLiteral("<a>"));
        // Delete clears the whole filter: all three works return, and the label empties.
        QTest::keyClick(add.dbTitles, Qt::Key_Delete);
        QCOMPARE(add.TMPQuery->RecordCount(), 3);
        QCOMPARE(add.Label3->text(), QString());
        // The book tab lists the book's authors only and cannot add authors.
        add.eName->setText(QStringLiteral("x"));
        // Book 1's tab lists its single author and disables adding authors.
        add.TabControl1Change(1);
        QCOMPARE(add.lstAuthors->count(), 1);
        QVERIFY(!add.cmdAddAuthor->isEnabled());
        // Incremental search in the list.
        add.TabControl1Change(0);
        add.lstAuthors->setFocus();
        for (QChar ch : QStringLiteral("ле")) {
            // Key code 0 with the letter as text, so only the text drives the search.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(add.lstAuthors, &key);
        }
        // After the typed letters the current author is Лем С., and the collected search text is
        // those letters.
        QCOMPARE(add.lstAuthors->currentItem()->text(), QStringLiteral("Лем С."));
        QCOMPARE(add.SearchText(), QStringLiteral("ле"));
        // Blanks only: a message, nothing added.
        add.eName->setText(QStringLiteral("   "));
        e.c.ui.requests.clear();
        add.cmdAddAuthorClick();
        QCOMPARE(e.c.ui.messages(), QStringList{"A name cannot consist of blanks only."});
    }

    // The author list's typed search starts again after any move through the list.
    void authorSearchClearedByMoves_data()
    {
        // Each row sends one moving or deleting key to the author list. Every one of them must
        // drop the collected search text.
        QTest::addColumn<int>("key");
        for (auto [name, key] : std::initializer_list<std::pair<const char *, Qt::Key>>{
                 {"Up", Qt::Key_Up}, {"Down", Qt::Key_Down}, {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right},
                 {"Page Up", Qt::Key_PageUp}, {"Page Down", Qt::Key_PageDown}, {"Home", Qt::Key_Home},
                 {"End", Qt::Key_End}, {"Delete", Qt::Key_Delete}})
            QTest::newRow(name) << int(key);
    }
    void authorSearchClearedByMoves()
    {
        QFETCH(int, key);
        Editing e(3);
        TNewUnitForm add(e.editor.get());
        add.show();
        QVERIFY(QTest::qWaitForWindowActive(&add));
        add.lstAuthors->setFocus();
        // Typed with typeText so the Cyrillic letters arrive as text.
        typeText(add.lstAuthors, QStringLiteral("ле"));
        QCOMPARE(add.SearchText(), QStringLiteral("ле"));
        QTest::keyClick(add.lstAuthors, Qt::Key(key));
        QCOMPARE(add.SearchText(), QString());
        // The next letter starts a new search.
        QTest::keyClicks(add.lstAuthors, QStringLiteral("a"));
        QCOMPARE(add.SearchText(), QStringLiteral("a"));
        QCOMPARE(add.lstAuthors->currentItem()->text(), QStringLiteral("Asimov I."));
    }

    void emptyRatingStarsAreNotWhite()
    {
        // Drawn on the selection colour, an unrated book shows outlines, not white stars.
        const QImage none = RatingPictures().value(0).toImage();
        // The pictures are 16-px cells; x = 8 + star * 16 is the centre of each cell, for example
        // 72 for the fifth star. At y 8, rating 0 must be transparent there and rating 5 fully
        // opaque.
        const QImage five = RatingPictures().value(5).toImage();
        for (int star = 0; star < 5; ++star) {
            QCOMPARE(qAlpha(none.pixel(8 + star * 16, 8)), 0);
            QCOMPARE(qAlpha(five.pixel(8 + star * 16, 8)), 255);
        }
    }

    void adderFromTheListsHasNoBookTab()
    {
        // The reference lists shown from the card are not the active window: their authors page
        // flag is off, yet there is no book to list authors of.
        Editing e(3);
        // The adder is opened from the lists with the authors-page flag off.
        e.dm()->AuthorsPageActive = false;
        G().FromLists = true;
        TNewUnitForm add(e.editor.get());
        add.show();
        // The book tab is disabled. Neither a click on it nor the change handler called directly
        // leaves page 0, and the list shows more than one author.
        QVERIFY(!add.TabControl1->isTabEnabled(1));
        QTest::mouseClick(add.TabControl1, Qt::LeftButton, {}, add.TabControl1->tabRect(1).center());
        add.TabControl1Change(1);
        QCOMPARE(add.TabControl1->currentIndex(), 0);
        QVERIFY(add.lstAuthors->count() > 1);
        // The adder and the card carry different help contexts, 2080 and 2070.
        QCOMPARE(platform::helpContextOf(&add), 2080);
        G().FromLists = false;
        // Opened from the card instead, the adder has the book tab enabled.
        TNewUnitForm fromBook(e.editor.get());
        QVERIFY(fromBook.TabControl1->isTabEnabled(1));
        QCOMPARE(platform::helpContextOf(e.editor.get()), 2070);
    }

    void adderFromTheAuthorsPage()
    {
        // From the authors page with author 4 current, Select is disabled and the book tab cannot
        // be chosen. Even when its handler is called directly, Select adds no work link.
        Editing e(3);
        TBDM *dm = e.dm();
        dm->AuthorsPageActive = true;
        dm->tblAuthor->Locate("ID", 4);
        G().FromLists = true;
        TNewUnitForm add(e.editor.get());
        QVERIFY(!add.cmdSelect->isEnabled());
        QCOMPARE(add.lstAuthors->currentItem()->text(), QStringLiteral("Лем С."));
        add.TabControl1Change(1);
        QCOMPARE(add.TabControl1->currentIndex(), 0);
        const int links = e.c.value("select count(*) from Cr_Content").toInt();
        add.cmdSelectClick();
        QCOMPARE(e.c.value("select count(*) from Cr_Content").toInt(), links);
        // The global flags are restored by hand, because cleanup() only destroys the main window
        // and the launcher.
        dm->AuthorsPageActive = false;
        G().FromLists = false;
    }
};

// Creates the application object and runs every private slot as a test. Since the Q_OBJECT class
// is declared in this file, its moc output is included below.
QTEST_MAIN(TestBookEditor)
#include "test_book_editor.moc"
