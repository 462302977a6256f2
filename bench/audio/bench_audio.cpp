// The disc list over 100,000 discs (with bands, songs and three tracks each): opened in the
// default order, re-sorted by name and filtered by band, each beside the same SQL run by the
// sqlite3 shell.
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
    bench::BenchCatalogue cat;
    if (!cat.open(QLatin1String(kCdAlias), QStringLiteral("cddb.ini"), bench::fill::audio,
                  argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString())) // keep a copy for looking into it
        return 1;

    // The whole opening as the user waits for it: the data module and the window with its list
    // until painted, beside the list statement it ran, stepped in this process.
    bench::reportWindowOpen("audio_window_open",
                            bench::timeWindowOpen([] { disc::RunForm(catalogs::mainWindowMode(catalogs::kAudioCd), nullptr); }, [] { disc::DestroyForm(); }, MainQueryLines()[0]),
                            cat.file, kDiscs);

    disc::RunForm(8, nullptr); // the data module only
    TCDDM *dm = G().CDDM;
    if (!dm || !dm->Opened())
        return 1;
    TQuery *q = dm->MainQuery;
    const QStringList lines = MainQueryLines();
    const QString all = QStringLiteral("(all)");
    TCdFltRec rec;
    ResetCdFilter(rec, all);
    // As the main window reopens its list (the disc table follows it).
    bench::ListBench list{cat.program, cat.file, q, lines, kWhereLine, kOrderLine,
                          [dm](const std::function<void()> &change) { dm->ReopenMainQuery(change); }};

    const TSqlPart none = BuildCdWhere(rec, all);
    const QString defaultOrder = lines[kOrderLine];
    const int rows = list.measure("audio_list_open", none, defaultOrder);

    kit::TGridFldRec byNameRec;
    byNameRec.FieldTitle = QStringLiteral("Name=x");
    byNameRec.SortRank = 1;
    const QString byName = kit::OrderByFromRanks({byNameRec}, CdOrderFields(kit::DataFieldNames(*q)));
    list.measure("audio_list_sort_name", none, byName);

    rec.Band.CondText = QStringLiteral("Группа Б");
    const TSqlPart byBand = BuildCdWhere(rec, all);
    const int filteredRows = list.measure("audio_list_filter_band", byBand, byName);
    std::printf("rows: %d listed, %d by band\n", rows, filteredRows);
    disc::DestroyForm();
    return 0;
}
