// The cassette window over 100,000 cassettes (with films and genres): its first click, its
// re-opening and a sort by name beside their floors; the list opened in the default order and
// filtered by genre beside the same SQL run by the sqlite3 shell.
#include "bench/BenchCatalogue.h"
#include "bench/CatalogueFill.h"
#include "bench/ShellCompare.h"
#include "bench/WindowOpen.h"
#include "catalogs/Catalogues.h"
#include "kit/listwindow/ListWindow.h"
#include "platform/core/Paths.h"
#include "platform/db/Db.h"
#include "video/DataModule.h"
#include "video/UMyVar.h"
#include "video/VideoLogic.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace platform::db;
using namespace reel;

namespace {

using bench::fill::kCassettes;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--first") == 0)
        return bench::firstClickProcess(argc, argv);
    bench::BenchCatalogue cat;
    if (!cat.open(QLatin1String(kVideoAlias), QStringLiteral("videodb.ini"), bench::fill::video,
                  argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString())) // keep a copy for looking into it
        return 1;

    // The first click, a re-opening and a sort by name as the user waits for them, beside their floors.
    const bench::WindowBench window{"video", catalogs::kVideo, catalogs::mainWindowMode(catalogs::kVideo),
                                    QStringLiteral("DBGrid1"), cat.file, double(kCassettes),
                                    [] { reel::RunForm(catalogs::mainWindowMode(catalogs::kVideo), nullptr); },
                                    [] { reel::DestroyForm(); }};
    if (!bench::reportWindow(window, QStringLiteral("Name"), "name"))
        return 1;

    reel::RunForm(0, nullptr); // the data module only
    TVDM *dm = G().VDM;
    if (!dm || !dm->Opened())
        return 1;
    TQuery *q = dm->VideoQuery;
    const QString all = QStringLiteral("(all)");
    TVideoFltRec rec;
    ResetVideoFilter(rec, all, false);
    // As the main window reopens its list (the cassette table follows it).
    bench::ListBench list{cat.program, cat.file, q, VideoListStatement(), dm->dsQuery, QStringLiteral("ID")};

    const TSqlPart none = BuildVideoWhere(rec, all);
    const QString defaultOrder = VideoListStatement().FirstOrder();
    const int rows = list.measure("video_list_open", none, defaultOrder);

    const QString byName = kit::OrderByFromRanks({[] {
                                                     kit::TGridFldRec r;
                                                     r.FieldTitle = QStringLiteral("Name=x");
                                                     r.SortRank = 1;
                                                     return r;
                                                 }()},
                                                 VideoOrderFields(kit::DataFieldNames(*q)));

    rec.Genre.CondText = QStringLiteral("Жанр Б");
    const TSqlPart byGenre = BuildVideoWhere(rec, all);
    const int filteredRows = list.measure("video_list_filter_genre", byGenre, byName);
    std::printf("rows: %d listed, %d by genre\n", rows, filteredRows);
    reel::DestroyForm();
    return 0;
}
