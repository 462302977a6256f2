// The disc list over 100,000 discs (with bands, songs and three tracks each): opened in the
// default order, re-sorted by name and filtered by band, each beside the same SQL run by the
// sqlite3 shell.
#include "bench/BenchCatalogue.h"
#include "bench/ShellCompare.h"
#include "bench/WindowOpen.h"
#include "catalogs/Catalogues.h"
#include "cd/CdLogic.h"
#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "kit/ListWindow.h"
#include "platform/core/Paths.h"
#include "platform/db/Db.h"

#include <QApplication>

using namespace platform::db;
using namespace disc;

namespace {

constexpr int kDiscs = 100000;
constexpr int kSongs = 200000;
constexpr int kBands = 2000;

void fill(const QString &alias)
{
    TSession s;
    s.OpenAlias(alias);
    TTransaction t(s);
    auto seq = [](int n) { return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(n); };
    s.ExecSQL(QStringLiteral("insert into States(ID, Name, LineColor) values (1, 'Дома', 16777215), (2, 'Иванов', 65280), "
                             "(3, 'Петров', null)"));
    s.ExecSQL(QStringLiteral("insert into STypes(TypeID, Name, Sides) values (1, 'CD', '1'), (2, 'LP', '2')"));
    s.ExecSQL(seq(300) + QStringLiteral("insert into Publisher(ID, Name) select i, 'Лейбл ' || i from n"));
    s.ExecSQL(seq(40) + QStringLiteral("insert into Genres(GenreID, Name) select i, 'Стиль ' || char(1040 + i % 32) || i from n"));
    s.ExecSQL(seq(kBands) + QStringLiteral("insert into Bands(BandID, Band) select i, 'Группа ' || char(1040 + i % 32) "
                                           "|| ((i * 7919) % %1) from n").arg(kBands));
    s.ExecSQL(seq(kSongs) + QStringLiteral("insert into Songs(SongID, Song, \"Time\") select i, 'Песня ' || "
                                           "char(1040 + i % 32) || ((i * 104729) % %1), '3:30' from n").arg(kSongs));
    s.ExecSQL(QStringLiteral("insert into Cr_Bands(SongID, BandID) select SongID, 1 + SongID % %1 from Songs").arg(kBands));
    s.ExecSQL(QStringLiteral("insert into Cr_Bands(SongID, BandID) select SongID, 1 + (SongID * 7) % %1 from Songs "
                             "where SongID % 10 = 0").arg(kBands));
    s.ExecSQL(seq(kDiscs) + QStringLiteral(
        "insert into CD(DiscID, InfoID, DiscNum, Name, TypeID, PublisherID, GenreID, StateID, DateReturn, \"Year\") "
        "select i, 0, i, char(1040 + i % 32) || 'Альбом ' || ((i * 15485863) % %1), 1 + i % 2, 1 + i % 300, "
        "1 + i % 40, case when i % 50 = 0 then 2 when i % 7 = 0 then 3 else 1 end, "
        "case when i % 50 = 0 then date('2026-01-01', '+' || (i % 300) || ' days') end, 1960 + i % 60 from n").arg(kDiscs));
    for (int track = 0; track < 3; ++track)
        s.ExecSQL(QStringLiteral("insert into Cr_CD(SongID, DiscID, Number, Side) select 1 + (DiscID * 2 + %1) % %2, "
                                 "DiscID, %3, case when TypeID = 2 then '%4' end from CD")
                      .arg(track)
                      .arg(kSongs)
                      .arg(track + 1)
                      .arg(track < 2 ? 1 : 2));
    t.Commit();
    s.Close();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BenchCatalogue cat;
    if (!cat.open(QLatin1String(kCdAlias), QStringLiteral("cddb.ini"), fill,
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
