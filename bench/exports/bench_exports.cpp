// A list of 100,000 books exported from its data grid to a file in each format, beside the
// sqlite3 shell writing the same columns with ".mode csv" to a file (its start-up taken off), and
// the peak memory the export adds. Arguments name the formats to run (csv htm rtf txt xls).
#include "bench/ProcStatus.h"
#include "bench/BenchCatalogue.h"
#include "bench/CatalogueFill.h"
#include "bench/ShellCompare.h"
#include "books/DataModule.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace platform::db;
using namespace platform::widgets;

namespace {

const QString kColumns = QStringLiteral("Title, MainAuthor, PublishYear, Volume, DateReturn");

// The peak resident size starts again from the present one.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BenchCatalogue cat;
    if (!cat.open(QLatin1String(leaf::kBooksAlias), QStringLiteral("bookdb.ini"), bench::fill::books, QString()))
        return 1;

    TSession session;
    session.OpenAlias(QLatin1String(leaf::kBooksAlias));
    TQuery query(&session);
    query.SQL.SetText(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM Books ORDER BY ID"));
    query.Open();
    TDataSource source;
    source.SetDataSet(&query);
    TDBGrid grid;
    grid.SetDataSource(&source);
    grid.resize(800, 600);
    const int rows = query.RecordCount();

    const QString csvOut = cat.dir.filePath(QStringLiteral("shell.csv"));
    const double shell = bench::shell(cat.program, cat.file,
                                      QStringLiteral(".output %1\n.mode csv\n.headers on\nSELECT %2 FROM Books ORDER BY ID;")
                                          .arg(csvOut, kColumns));

    const struct {
        const char *name;
        ExportFormat format;
    } formats[] = {{"export_csv", ExportFormat::Csv}, {"export_html", ExportFormat::Html},
                   {"export_rtf", ExportFormat::Rtf}, {"export_text", ExportFormat::Text},
                   {"export_xls", ExportFormat::Xls}};
    for (const auto &f : formats) {
        // Arguments name the formats to run ("csv xls"); none: all.
        if (argc > 1 && !app.arguments().mid(1).contains(exportExtension(f.format)))
            continue;
        const QString file = cat.dir.filePath(QStringLiteral("list.") + exportExtension(f.format));
        qint64 growth = 0;
        const double ours = bench::bestOf3([&] {
            QFile::remove(file);
            resetPeak();
            const qint64 before = bench::statusValue("VmRSS:");
            grid.ExportToFile(f.format, file);
            growth = std::max(growth, bench::statusValue("VmHWM:") - before);
        });
        bench::line(f.name, ours, shell);
        std::printf("memory %s: %lld bytes of peak growth per export of %d rows (file %lld bytes, shell's csv %lld)\n",
                    f.name, growth, rows, qint64(QFileInfo(file).size()), qint64(QFileInfo(csvOut).size()));
        std::fflush(stdout);
    }
    return 0;
}
