#pragma once
// The books catalogue's reports: template loading from the report folder, the caption variables
// answered from the language file's "BookReport" section, the ex-libris picture and the list print.
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QImage;

class QWidget;

namespace kit {
class TLanguage;
}

namespace platform::report {
class TReport;
class TRowSource;
} // namespace platform::report

namespace leaf {

enum class TBookReportKind { List, Card, Author }; // the literary-series report answers as Author

// The caption a report's variable shows, or an invalid value for a name that report does not
// answer (names match exactly, letter case included). A key missing from the language file
// shows its own name.
QVariant BookReportCaption(TBookReportKind kind, const QString &name, const kit::TLanguage &language);

// Loads the template of that file name from the report folder, with the engine's texts from the
// language file. With a parent a missing or broken template is reported there; without one the
// failure is silent.
bool LoadBookReport(platform::report::TReport &report, const QString &fileName, QWidget *parent);

// Puts the ex-libris picture (program folder, "exlib" + the configured extension) into the
// template's "Picture1". Nothing is read when no extension is set or the template has no such
// object; an unreadable picture is reported and the template's own picture stays.
void SetExlibPicture(platform::report::TReport &report, QWidget *parent);

// The list report over the list's rows in their current filter and order: template, data,
// variables and ex-libris. Returns the row source the report walks (kept alive by the caller),
// or nothing when the template could not be loaded (already reported).
std::unique_ptr<platform::report::TRowSource> PrepareListReport(platform::report::TReport &report,
                                                                const kit::TLanguage &language, QWidget *parent);

// Prints the list: prepares the report and hands it to show (the preview by default), with the
// list's controls held and the book table detached meanwhile; afterwards the list stands on the
// book it stood on before.
void PrintBookList(QWidget *parent, const kit::TLanguage &language,
                   const std::function<void(platform::report::TReport &)> &show = {});

// The rows a report walks, kept alive by the caller while the report is shown.
using TReportRows = std::vector<std::shared_ptr<platform::report::TRowSource>>;

// The works of a literary series and of every series below it at any depth (one recursive
// query, so levels a tree view has not loaded are not missed), ordered by series, position,
// year and name; one bound parameter, the series' id.
QString LiterarySerieWorksSql();

// The author report: the author (frAuthorInfo) and the author's works (frAuthor) grouped by
// series; the photo, when not null, goes into "Picture1". Empty when the template could not be
// loaded (reported to parent).
TReportRows PrepareAuthorReport(platform::report::TReport &report, qint64 authorId, const QImage &photo,
                                const kit::TLanguage &language, QWidget *parent);
// The literary-series report: the series (frSerieInfo) and its works at every level (frSerie).
TReportRows PrepareSerieReport(platform::report::TReport &report, qint64 serieId, const kit::TLanguage &language,
                               QWidget *parent);

} // namespace leaf
