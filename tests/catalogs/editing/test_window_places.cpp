// Every window that remembers its place reopens where it was closed, with its frame on the
// screen: a place stored with the title bar above the screen (as windows used to store it)
// comes back on the screen, and opening and closing again moves the window no more.
#include "fixtures/BooksFixture.h"
#include "fixtures/CdFixture.h"
#include "fixtures/VideoFixture.h"

#include "books/UBooks.h"
#include "books/UEditBook.h"
#include "books/UEditPos.h"
#include "books/UFilter.h"
#include "cd/UCD.h"
#include "cd/UEdAlbumForm.h"
#include "cd/UFilter.h"
#include "cd/UNewUnit.h"
#include "platform/core/IniFile.h"
#include "platform/core/WindowPlacement.h"
#include "video/UFilter.h"
#include "video/UNewUnit.h"
#include "video/UVideo.h"

#include <QGuiApplication>
#include <QScreen>

#include <functional>
#include <memory>

namespace {

// Holds what one row needs: the seeded catalogue folder, which must stay alive while windows open
// on it; a factory that builds a fresh window of the kind for each round; and, for the work editor
// only, the book card that its windows take as parent, which must outlive them.
struct Case {
    std::shared_ptr<cataloguetest::CatalogueFolder> folder;
    std::function<std::unique_ptr<QWidget>()> make; // a new window of the kind
    std::unique_ptr<QWidget> owner;                  // a window it needs (the book card)
};

// Picks the catalogue from the row name's prefix ("books", "video", anything else is the audio
// catalogue), seeds it, opens its main window and sets the factory. When a needed row cannot be
// found, it records a QTest failure and returns the Case half filled, so the caller must check
// currentTestFailed before using it.
Case caseOf(const QString &window)
{
    Case c;
    if (window.startsWith("books")) {
        auto f = std::make_shared<bookstest::Catalogue>();
        c.folder = f;
        f->seed();
        leaf::RunForm(1, nullptr, nullptr);
        QWidget *main = leaf::G().BooksForm;
        if (window == "books filter") {
            c.make = [main] { return std::make_unique<leaf::TfrmFilterB>(main, leaf::G().BooksForm->Filter); };
        } else {
            // The work editor opens from a book card, so book 1 must be current first; switching
            // contents on and running the after-scroll step makes the book's content rows follow
            // it before the card is built.
            if (!(leaf::G().BDM->BookQuery->Locate(QStringLiteral("ID"), 1))) {
                QTest::qFail("no book", __FILE__, __LINE__);
                return c;
            }
            leaf::G().BDM->ContentsActive = true;
            leaf::G().BDM->tblBooksAfterScroll();
            c.owner = std::make_unique<leaf::TEdBookForm>(main);
            QWidget *card = c.owner.get();
            // The smallest Cont_Unit id is a work that exists in the seeded data, so the editor
            // always opens on a real row.
            const int workId = f->value("select min(ID) from Cont_Unit").toInt();
            leaf::G().FromLists = false;
            c.make = [card, workId] { return std::make_unique<leaf::TEdPosForm>(workId, card); };
        }
    } else if (window.startsWith("video")) {
        auto f = std::make_shared<videotest::Catalogue>();
        c.folder = f;
        f->seed();
        reel::RunForm(4, nullptr);
        QWidget *main = reel::G().VideoForm;
        if (window == "video filter")
            c.make = [main] { return std::make_unique<reel::TfrmFilterV>(main, reel::G().VideoForm->Filter); };
        else
            c.make = [main] { return std::make_unique<reel::TNewUnitForm>(main); };
    } else {
        auto f = std::make_shared<cdtest::Catalogue>();
        c.folder = f;
        f->seed();
        disc::RunForm(7, nullptr);
        QWidget *main = disc::G().CDForm;
        if (window == "cd filter") {
            c.make = [main] { return std::make_unique<disc::TfrmFilter>(main, disc::G().CDForm->Filter); };
        } else if (window == "cd picker") {
            // The band picker takes its band from this global, so it must be set before the
            // factory runs.
            disc::G().PickerBandID = 2;
            c.make = [main] { return std::make_unique<disc::TNewUnitForm>(main); };
        } else {
            // The album editor works on whatever band and album rows are current, so band 2 and
            // then album 2 are located first.
            if (!(disc::G().CDDM->tblBands->Locate(QStringLiteral("BandID"), 2))) {
                QTest::qFail("no band", __FILE__, __LINE__);
                return c;
            }
            if (!(disc::G().CDDM->tblAlbums->Locate(QStringLiteral("AlbumID"), 2))) {
                QTest::qFail("no album", __FILE__, __LINE__);
                return c;
            }
            c.make = [main] { return std::make_unique<disc::TEdAlbumForm>(main); };
        }
    }
    return c;
}

} // namespace

class TestWindowPlaces : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a window with the ini section that holds its place. The audio filter and the
    // books filter both use "BFilter".
    void reopensInPlace_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("section"); // where it keeps its place
        QTest::newRow("books filter") << "books filter" << "BFilter";
        QTest::newRow("work editor") << "books work editor" << "TEdPosForm";
        QTest::newRow("video filter") << "video filter" << "VFilter";
        QTest::newRow("film adder") << "video picker" << "VideoNewPos";
        QTest::newRow("audio filter") << "cd filter" << "BFilter";
        QTest::newRow("band picker") << "cd picker" << "CDNewPos";
        QTest::newRow("album editor") << "cd album editor" << "TEdAlbumForm";
    }

    void reopensInPlace()
    {
        QFETCH(QString, window);
        QFETCH(QString, section);
        Case c = caseOf(window);
        if (QTest::currentTestFailed())
            return;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        {
            // A place stored with the title bar off the screen.
            platform::IniFile ini(platform::placementFilePath());
            // Left is one pixel left of the usable area and Top is 20 above it, so the stored
            // frame starts off the screen with its title bar above it.
            ini.writeInteger(section, QStringLiteral("Left"), area.left() - 1);
            ini.writeInteger(section, QStringLiteral("Top"), area.top() - 20);
        }
        QPoint first;
        // Round 0 checks that the off-screen place is pulled back on; rounds 1 to 3 check that
        // each open and close leaves the window where it was.
        for (int round = 0; round < 4; ++round) {
            std::unique_ptr<QWidget> w = c.make();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            QCoreApplication::processEvents();
            // frameGeometry includes the title bar, so testing its top-left corner covers the
            // whole frame, not only the client area.
            const QRect frame = w->frameGeometry();
            QVERIFY2(area.contains(frame.topLeft()), qPrintable(QStringLiteral("round %1: %2,%3").arg(round).arg(frame.x()).arg(frame.y())));
            if (round == 0)
                first = frame.topLeft();
            QCOMPARE(frame.topLeft(), first);
            w->close();
            // The window is closed and destroyed before the ini is read, so what gets compared is
            // the place it wrote on closing. That place must equal the corrected first position,
            // or the next round would open somewhere else.
            w.reset();
            const platform::IniFile ini(platform::placementFilePath());
            QCOMPARE(QPoint(ini.readInteger(section, QStringLiteral("Left"), -1), ini.readInteger(section, QStringLiteral("Top"), -1)),
                     first);
        }
        // The book card is released here, after every round, because the windows made in the loop
        // used it as their parent.
        c.owner.reset();
    }
};

QTEST_MAIN(TestWindowPlaces)
#include "test_window_places.moc"
