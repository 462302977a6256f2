// The disc window over 100,000 discs (with bands, songs and three tracks each): its first click,
// its re-opening and a sort by name beside their floors; the list opened in the default order and
// filtered by band beside the same SQL run by the sqlite3 shell.
#include "bench/BenchCatalogue.h"
#include "bench/CatalogueFill.h"
#include "bench/ShellCompare.h"
#include "bench/WindowOpen.h"
#include "catalogs/Catalogues.h"
#include "cd/CdLogic.h"
#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "kit/listwindow/ListWindow.h"
#include "platform/core/Paths.h"
#include "platform/db/Db.h"

#include <QApplication>

using namespace platform::db;
using namespace disc;

namespace {

using bench::fill::kDiscs;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--first") == 0)
        return bench::firstClickProcess(argc, argv);
    bench::BenchCatalogue cat;
    if (!cat.open(QLatin1String(kCdAlias), QStringLiteral("cddb.ini"), bench::fill::audio,
                  argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString())) // keep a copy for looking into it
        return 1;

    // The first click, a re-opening and a sort by name as the user waits for them, beside their floors.
    const bench::WindowBench window{"audio", catalogs::kAudioCd, catalogs::mainWindowMode(catalogs::kAudioCd),
                                    QStringLiteral("DBGrid1"), cat.file, double(kDiscs),
                                    [] { disc::RunForm(catalogs::mainWindowMode(catalogs::kAudioCd), nullptr); },
                                    [] { disc::DestroyForm(); }};
    if (!bench::reportWindow(window, QStringLiteral("Name"), "name"))
        return 1;

    disc::RunForm(8, nullptr); // the data module only
    TCDDM *dm = G().CDDM;
    if (!dm || !dm->Opened())
        return 1;
    TQuery *q = dm->MainQuery;
    const QString all = QStringLiteral("(all)");
    TCdFltRec rec;
    ResetCdFilter(rec, all);
    // As the main window reopens its list (the disc table follows it).
    bench::ListBench list{cat.program, cat.file, q, CdListStatement(), dm->dsCD, QStringLiteral("DiscID")};

    const TSqlPart none = BuildCdWhere(rec, all);
    const QString defaultOrder = CdListStatement().FirstOrder();
    const int rows = list.measure("audio_list_open", none, defaultOrder);

    kit::TGridFldRec byNameRec;
    byNameRec.FieldTitle = QStringLiteral("Name=x");
    byNameRec.SortRank = 1;
    const QString byName = kit::OrderByFromRanks({byNameRec}, CdOrderFields(kit::DataFieldNames(*q)));

    rec.Band.CondText = QStringLiteral("Группа Б");
    const TSqlPart byBand = BuildCdWhere(rec, all);
    const int filteredRows = list.measure("audio_list_filter_band", byBand, byName);
    std::printf("rows: %d listed, %d by band\n", rows, filteredRows);
    disc::DestroyForm();
    return 0;
}
