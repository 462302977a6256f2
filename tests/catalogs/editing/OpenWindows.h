/*
 * Opens one window of one of four catalogues over a freshly seeded test catalogue, then drives it
 * with keys. open runs make to seed the fixture and the caller's moreRows hook, runs the
 * catalogue's form, and for editors moves the dataset to record 1 before building the editor into
 * Opened. showPageOf, typeText and key act on the focused widget, so a test opens the window,
 * brings the grid's page forward and focuses it before sending keys.
 */
#pragma once
// One window of a catalogue opened over a small made-up catalogue, and the keys a collector
// presses in it; shared by the editing tests of the four catalogues.
#include "tests/books/catalogue/BooksFixture.h"
#include "tests/cd/catalogue/CdFixture.h"
#include "tests/disks/catalogue/DiskFixture.h"
#include "tests/video/catalogue/VideoFixture.h"

#include "books/UBooks.h"
#include "books/UEditBook.h"
#include "books/UEditPos.h"
#include "books/USpr.h"
#include "cd/UEditCD.h"
#include "cd/UEditPos.h"
#include "cd/USpr.h"
#include "disks/UEditDisk.h"
#include "disks/USpr.h"
#include "video/UEditCasset.h"
#include "video/UFilms.h"
#include "video/USpr.h"
#include "video/UMyVar.h"
#include "video/UVideo.h"
#include "catalogs/Catalogues.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace editingtest {

using namespace platform::db;


// A catalogue with one window open on it. The window goes first, then the plug-in.
struct Opened {
    // Made from shared_ptr<C>, this shared_ptr<void> still deletes the fixture as a C.
    std::shared_ptr<void> catalogue;
    cataloguetest::CatalogueFolder *folder = nullptr;
    std::unique_ptr<QWidget> owned; // windows the test makes itself
    QWidget *window = nullptr;
    std::function<void(cataloguetest::CatalogueFolder &)> moreRows; // after the fixture's own rows
    // owned is reset in the body, before any member goes, so a window the test made is destroyed
    // before catalogue releases the fixture under it.
    ~Opened() { owned.reset(); }
};

// C must derive from CatalogueFolder. The fixture is stored in o, seeded, and only then given the
// caller's extra rows, so moreRows sees the seeded tables.
template <class C>
C *make(Opened &o)
{
    auto c = std::make_shared<C>();
    o.catalogue = c;
    o.folder = c.get();
    c->seed();
    if (o.moreRows)
        o.moreRows(*c);
    return c.get();
}

// Any catalogue other than books, video or cd opens disks; spr returns early with the reference
// lists. A failing QVERIFY returns from open only, leaving o.window null or on an earlier window,
// so callers must check it.
inline void open(Opened &o, const QString &catalogue, const QString &window)
{
    if (catalogue == "books") {
        auto *c = make<bookstest::Catalogue>(o);
        // These rows go in before any form runs.
        c->exec({"insert into Types(ID, TypeName) values (1, 'Novel')",
                 "insert into Contests(ContestID, ContestName) values (1, 'Hugo'), (2, 'Nebula')",
                 "insert into Nomination(NominationID, Name) values (1, 'Novel')",
                 "insert into Parameters(ID, Name) values (2, 'Бумага'), (3, 'Size_%')",
                 "insert into PlaceValue(Type, Value) values ('1', 'Шкаф'), ('2', 'Полка 1')"});
        if (window == "spr") {
            leaf::RunForm(3, nullptr, nullptr);
            o.window = leaf::G().SprForm;
            return;
        }
        leaf::RunForm(1, nullptr, nullptr);
        leaf::TBDM *dm = leaf::G().BDM;
        QVERIFY(dm->BookQuery->Locate(QStringLiteral("ID"), 1));
        // The flag is set before the after-scroll handler is called by hand, so the handler runs
        // with it on for record 1.
        dm->ContentsActive = true;
        dm->tblBooksAfterScroll();
        auto *book = new leaf::TEdBookForm(leaf::G().BooksForm);
        o.owned.reset(book);
        o.window = book;
        if (window == "work") {
            // The work editor opens on the smallest Cont_Unit ID, with FromLists cleared before it
            // is built.
            const int workId = c->value("select min(ID) from Cont_Unit").toInt();
            leaf::G().FromLists = false;
            auto *work = new leaf::TEdPosForm(workId, book);
            o.window = work;
        }
    } else if (catalogue == "video") {
        make<videotest::Catalogue>(o);
        reel::RunForm(4, nullptr);
        reel::TVDM *dm = reel::G().VDM;
        if (window == "spr") {
            // The last TSprFormV among the top-level widgets is taken; none leaves o.window null.
            reel::RunForm(catalogs::referenceListMode(catalogs::kVideo), nullptr);
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *lists = qobject_cast<reel::TSprFormV *>(w))
                    o.window = lists;
            return;
        }
        QVERIFY(dm->VideoQuery->Locate(QStringLiteral("ID"), 1));
        dm->ContentsActive = true;
        dm->tblCassetteAfterScroll();
        auto *cassette = new reel::TEdCassetForm(reel::G().VideoForm);
        o.owned.reset(cassette);
        o.window = cassette;
        if (window == "film") {
            QVERIFY(dm->ContQuery->Locate(QStringLiteral("FilmID"), 1));
            reel::G().EditFilmID = 1;
            // Film 1 is located and set in EditFilmID before the film editor is built; it is not
            // held in owned.
            o.window = new reel::TEdFilmForm(cassette);
        }
    } else if (catalogue == "cd") {
        make<cdtest::Catalogue>(o);
        if (window == "spr") {
            disc::RunForm(9, nullptr);
            o.window = disc::SprForm();
            return;
        }
        disc::RunForm(7, nullptr);
        disc::TCDDM *dm = disc::G().CDDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), 1));
        dm->ContentsActive = true;
        dm->tblDiscAfterScroll();
        // Any window other than disc opens the song editor on the song current in qContents after
        // the scroll.
        if (window == "disc") {
            o.owned = std::make_unique<disc::TEdCDForm>(disc::G().CDForm);
        } else {
            disc::G().EditSongID = dm->qContents->FieldValue(QStringLiteral("SongID")).toLongLong();
            disc::G().FromLists = false;
            o.owned = std::make_unique<disc::TEdPosForm>(disc::G().CDForm);
        }
        o.window = o.owned.get();
    } else {
        make<disktest::Catalogue>(o);
        if (window == "spr") {
            drive::RunForm(12, nullptr);
            o.window = drive::G().SprForm;
            return;
        }
        drive::RunForm(10, nullptr);
        QVERIFY(drive::G().DDM->MainQuery->Locate(QStringLiteral("F_DISKID"), 1));
        o.owned = std::make_unique<drive::TfrmEditDisk>();
        o.window = o.owned.get();
    }
}

// Brings the page that holds a widget to the front, as a click on its tab does.
inline void showPageOf(QWidget *w)
{
    // child is always the ancestor just below p, the page p holds. Every stacked ancestor is
    // switched, so nested pages all come forward; a stack inside a QTabWidget goes through the tab
    // widget so its tab bar follows.
    for (QWidget *child = w, *p = w->parentWidget(); p; child = p, p = p->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(p);
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
}

// Typed characters as the keyboard sends them (QTest only types ASCII).
inline void typeText(const QString &text)
{
    for (QChar c : text) {
        // Focus is read again for each character, since a keystroke may move it.
        QWidget *w = QApplication::focusWidget();
        QVERIFY(w);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// k is an int so keys kept in int test data can be passed. Events are processed after the click so
// what it queued has run before the test checks.
inline void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, Qt::Key(k), mods);
    QCoreApplication::processEvents();
}

} // namespace editingtest
