#pragma once
// The list report of the discs: the template "pln_disc.frf" of the report folder over the list
// in its current filter and order.
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace platform::report {
class TReport;
class TRowSource;
} // namespace platform::report

namespace disc {

// Loads the template and registers the list and the variables; the rows given back must live
// while the report runs. Null (with report.ErrorString()) when the template cannot be read.
std::unique_ptr<platform::report::TRowSource> PrepareCdReport(platform::report::TReport &report,
                                                              const std::function<QVariant(const QString &)> &variables);
// The preview; the list stays on the disc it stood on.
void ShowCdReport(QWidget *parent, const std::function<QVariant(const QString &)> &variables);

} // namespace disc
