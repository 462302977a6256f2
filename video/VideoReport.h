#pragma once
// The list report of the cassettes: the template "pln_film.fr3" of the report folder over the
// list in its current filter and order, with each cassette's films and their genres.
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace platform::report {
class TReport;
class TRowSource;
}

namespace reel {

// The report form chosen: 0 with covers, 1 without; -1 when the choice was cancelled.
int ChooseReportForm(QWidget *parent, const std::function<QString(const QString &)> &msg);
// Loads the template and registers the list, its contents and the variables; the rows given
// back must live while the report runs. Null (with report.ErrorString()) when the template
// cannot be read.
std::unique_ptr<platform::report::TRowSource> PrepareVideoReport(platform::report::TReport &report, int form,
                                                                 const std::function<QVariant(const QString &)> &variables);
// The form choice, then the preview.
void ShowVideoReport(QWidget *parent, const std::function<QVariant(const QString &)> &variables);

} // namespace reel
