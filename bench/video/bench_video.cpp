// The cassette list over 100,000 cassettes (with films and genres): opened in the default
// order, re-sorted by name and filtered by genre, each beside the same SQL run by the sqlite3
// shell.
#include "bench/BenchCatalogue.h"
#include "bench/ShellCompare.h"
#include "bench/WindowOpen.h"
#include "catalogs/Catalogues.h"
#include "kit/ListWindow.h"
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

constexpr int kCassettes = 100000;
constexpr int kFilms = 150000;

void fill(const QString &alias)
{
    TSession s;
    s.OpenAlias(alias);
    TTransaction t(s);
    auto seq = [](int n) { return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(n); };
    s.ExecSQL(QStringLiteral("insert into States(ID, State, LineColor) values (1, 'Дома', 16777215), (2, 'Иванов', 65280), "
                             "(3, 'Петров', null)"));
    s.ExecSQL(QStringLiteral("insert into CTypes(ID, \"Type\", ShowLabel, ShowSpeed) values (1, 'VHS', 1, 1), (2, 'DVD', 0, 0)"));
    s.ExecSQL(seq(400) + QStringLiteral("insert into Company(ID, \"Type\", Name) select i, case when i % 2 = 0 then 'p' else "
                                        "'c' end, 'Студия ' || i from n"));
    s.ExecSQL(seq(200) + QStringLiteral("insert into Series(ID, SerieName) select i, 'Серия ' || i from n"));
    s.ExecSQL(seq(40) + QStringLiteral("insert into Genres(ID, Genre) select i, 'Жанр ' || char(1040 + i % 32) || i from n"));
    s.ExecSQL(seq(kFilms) + QStringLiteral("insert into Films(ID, Name, \"Year\") select i, 'Фильм ' || char(1040 + i % 32) "
                                           "|| ((i * 7919) % %1), 1950 + i % 70 from n").arg(kFilms));
    s.ExecSQL(QStringLiteral("insert into Cr_Genre(ID, GenreID) select ID, 1 + ID % 40 from Films"));
    s.ExecSQL(seq(kCassettes) + QStringLiteral(
        "insert into Cassette(ID, InfoID, Number, Name, TypeID, PublishID, SerieID, StateID, DateReturn) "
        "select i, 0, substr('          ' || i, -10), char(1040 + i % 32) || 'Кассета ' || ((i * 104729) % %1), 1 + i % 2, "
        "2 * (1 + i % 200), case when i % 3 = 0 then 1 + i % 200 end, "
        "case when i % 50 = 0 then 2 when i % 7 = 0 then 3 else 1 end, "
        "case when i % 50 = 0 then date('2026-01-01', '+' || (i % 300) || ' days') end from n").arg(kCassettes));
    s.ExecSQL(QStringLiteral("insert into Cr_Films(ID, FilmID, \"System\", Sound, Speed, Trans) select ID, ID, 'PAL', "
                             "'STEREO', 'SP', 'дубляж' from Cassette"));
    s.ExecSQL(QStringLiteral("insert into Cr_Films(ID, FilmID, \"System\") select ID, %1 + ID / 2, 'SECAM' from Cassette "
                             "where ID % 2 = 0").arg(kCassettes));
    t.Commit();
    s.Close();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BenchCatalogue cat;
    if (!cat.open(QLatin1String(kVideoAlias), QStringLiteral("videodb.ini"), fill,
                  argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString())) // keep a copy for looking into it
        return 1;

    // The whole opening as the user waits for it: the data module and the window with its list
    // until painted, beside the list statement it ran, stepped in this process.
    bench::reportWindowOpen("video_window_open",
                            bench::timeWindowOpen([] { reel::RunForm(catalogs::mainWindowMode(catalogs::kVideo), nullptr); }, [] { reel::DestroyForm(); }, VideoQueryLines()[0]),
                            cat.file, kCassettes);

    reel::RunForm(0, nullptr); // the data module only
    TVDM *dm = G().VDM;
    if (!dm || !dm->Opened())
        return 1;
    TQuery *q = dm->VideoQuery;
    const QStringList lines = VideoQueryLines();
    const QString all = QStringLiteral("(all)");
    TVideoFltRec rec;
    ResetVideoFilter(rec, all, false);
    // As the main window reopens its list (the cassette table follows it).
    bench::ListBench list{cat.program, cat.file, q, lines, kWhereLine, kOrderLine,
                          [dm](const std::function<void()> &change) { dm->ReopenVideoQuery(change); }};

    const TSqlPart none = BuildVideoWhere(rec, all);
    const QString defaultOrder = lines[kOrderLine];
    const int rows = list.measure("video_list_open", none, defaultOrder);

    const QString byName = kit::OrderByFromRanks({[] {
                                                     kit::TGridFldRec r;
                                                     r.FieldTitle = QStringLiteral("Name=x");
                                                     r.SortRank = 1;
                                                     return r;
                                                 }()},
                                                 VideoOrderFields(kit::DataFieldNames(*q)));
    list.measure("video_list_sort_name", none, byName);

    rec.Genre.CondText = QStringLiteral("Жанр Б");
    const TSqlPart byGenre = BuildVideoWhere(rec, all);
    const int filteredRows = list.measure("video_list_filter_genre", byGenre, byName);
    std::printf("rows: %d listed, %d by genre\n", rows, filteredRows);
    reel::DestroyForm();
    return 0;
}
