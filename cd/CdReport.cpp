/*
 * Runs the disc list report over the data module's MainQuery. PrepareCdReport loads the template,
 * feeds it the module's message texts and the caller's variables, and hands back the row source
 * the report reads from. ShowCdReport detaches the disc table from the list while the preview
 * runs, then puts the list back on the disc it stood on.
 */
#include "cd/CdReport.h"

#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"
#include "platform/report/DataSetRowSource.h"
#include "platform/report/Report.h"

namespace disc {

using namespace platform::report;

std::unique_ptr<TRowSource> PrepareCdReport(TReport &report, const std::function<QVariant(const QString &)> &variables)
{
    TCDDM *dm = G().CDDM;
    report.SetTexts([dm](const QString &id) { return dm->Msg(id); });
    // On failure no row source is made; the caller reads the reason from report.ErrorString().
    if (!report.LoadFromFile(platform::joinPath(G().CReportPath, QStringLiteral("pln_disc.frf"))))
        return nullptr;
    // The report keeps only the raw pointer, so the returned unique_ptr must outlive the report's
    // run.
    auto rows = std::make_unique<TDataSetRowSource>(dm->MainQuery);
    report.SetDataSet(QStringLiteral("frDBDataSet1"), rows.get());
    report.OnGetValue = variables;
    return rows;
}

void ShowCdReport(QWidget *parent, const std::function<QVariant(const QString &)> &variables)
{
    TCDDM *dm = G().CDDM;
    platform::db::TQuery *list = dm->MainQuery;
    if (!list->Active())
        return;
    // The disc to return to afterwards; null when the list has no rows.
    const QVariant id = list->IsEmpty() ? QVariant() : list->FieldValue(QStringLiteral("DiscID"));
    // The report reads the list by position; the disc table does not follow it meanwhile.
    list->DisableControls();
    dm->tblDisc->SetMasterSource(nullptr);
    // Undoes the detach in reverse order and relocates the remembered disc.
    auto restore = [&] {
        if (!id.isNull())
            list->Locate(QStringLiteral("DiscID"), id);
        dm->tblDisc->SetMasterSource(dm->dsCD);
        list->EnableControls();
    };
    try {
        TReport report;
        const std::unique_ptr<TRowSource> rows = PrepareCdReport(report, variables);
        if (!rows)
            platform::ui().error(parent, report.ErrorString());
        else
            report.ShowPreview(parent, dm->Msg(QStringLiteral("CRepTitle")));
    } catch (...) {
        // Restores on any exception before rethrowing, so the list is never left with controls
        // disabled.
        restore();
        throw;
    }
    restore();
}

} // namespace disc
