// Windows that keep their place, each opened and closed three times over the made-up catalogues
// of the tests, with the frame and client positions printed after every opening and a picture of
// the screen saved after the last one. Under an X server with a window manager the frame must
// stand still (it used to climb a title bar each time). Not a test.
// Run:  places_showcase <picture folder>
#include "fixtures/BooksFixture.h"
#include "fixtures/CdFixture.h"
#include "fixtures/VideoFixture.h"

#include "books/UBooks.h"
#include "books/UEditBook.h"
#include "books/UEditPos.h"
#include "books/UFilter.h"
#include "cd/UCD.h"
#include "cd/UEdAlbumForm.h"
#include "cd/UNewUnit.h"
#include "video/UFilter.h"
#include "video/UNewUnit.h"
#include "video/UVideo.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

QString g_folder;

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Opens a new window of the kind three times; prints its frame and client area each time.
// drop: what closing the window ends with (deleting it, unless the plug-in owns it).
void cycle(const char *name, const std::function<QWidget *()> &make,
           const std::function<void(QWidget *)> &drop = [](QWidget *w) { delete w; })
{
    for (int round = 1; round <= 3; ++round) {
        QWidget *w = make();
        w->show();
        wait(800);
        const QRect f = w->frameGeometry(), c = w->geometry();
        std::printf("%-18s opening %d: frame %4d,%4d  client %4d,%4d  %dx%d\n", name, round, f.x(), f.y(), c.x(), c.y(),
                    c.width(), c.height());
        std::fflush(stdout);
        if (round == 3)
            w->screen()->grabWindow(0).save(g_folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        w->close();
        drop(w);
        wait(300);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    {
        bookstest::Catalogue c;
        c.seed();
        cycle(
            "book list",
            [] {
                leaf::RunForm(1, nullptr, nullptr);
                return static_cast<QWidget *>(leaf::G().BooksForm);
            },
            [](QWidget *) { leaf::DestroyForm(); });
        leaf::RunForm(1, nullptr, nullptr);
        QWidget *main = leaf::G().BooksForm;
        cycle("books filter", [main] { return new leaf::TfrmFilterB(main, leaf::G().BooksForm->Filter); });
        leaf::G().BDM->BookQuery->Locate(QStringLiteral("ID"), 1);
        leaf::G().BDM->ContentsActive = true;
        leaf::G().BDM->tblBooksAfterScroll();
        auto card = std::make_unique<leaf::TEdBookForm>(main);
        const int workId = c.value("select min(ID) from Cont_Unit").toInt();
        leaf::G().FromLists = false;
        QWidget *cardWindow = card.get();
        card->show(); // the work editor opens over the book card
        wait(500);
        cycle("work editor", [cardWindow, workId] { return new leaf::TEdPosForm(workId, cardWindow); });
        card.reset();
    }
    {
        videotest::Catalogue c;
        c.seed();
        cycle(
            "video list",
            [] {
                reel::RunForm(4, nullptr);
                return static_cast<QWidget *>(reel::G().VideoForm);
            },
            [](QWidget *) { reel::DestroyForm(); });
        reel::RunForm(4, nullptr);
        QWidget *main = reel::G().VideoForm;
        cycle("video filter", [main] { return new reel::TfrmFilterV(main, reel::G().VideoForm->Filter); });
        cycle("film adder", [main] { return new reel::TNewUnitForm(main); });
    }
    {
        cdtest::Catalogue c;
        c.seed();
        cycle(
            "audio list",
            [] {
                disc::RunForm(7, nullptr);
                return static_cast<QWidget *>(disc::G().CDForm);
            },
            [](QWidget *) { disc::DestroyForm(); });
        disc::RunForm(7, nullptr);
        QWidget *main = disc::G().CDForm;
        disc::G().PickerBandID = 2;
        cycle("band picker", [main] { return new disc::TNewUnitForm(main); });
        disc::G().CDDM->tblBands->Locate(QStringLiteral("BandID"), 2);
        disc::G().CDDM->tblAlbums->Locate(QStringLiteral("AlbumID"), 2);
        cycle("album editor", [main] { return new disc::TEdAlbumForm(main); });
    }
    return 0;
}
