/*
 * Builds and shows the cassette list report. ChooseReportForm asks which form to print, and
 * PrepareVideoReport loads the template and registers the list query as the master rows, a films
 * query per cassette as the detail, and the caller's variable lookup. ShowVideoReport runs both
 * and opens the preview. The list query carries no covers; TCassetteRows fetches a cover by ID
 * only when the report asks for the Image field.
 */
#include "video/VideoReport.h"

#include "platform/core/Paths.h"
#include "platform/core/UiService.h"
#include "platform/report/DataSetRowSource.h"
#include "platform/report/Report.h"
#include "video/DataModule.h"
#include "video/UMyVar.h"

#include <QImage>

namespace reel {

using namespace platform::report;

namespace {

// The list rows, with each cassette's cover read when a picture asks for it.
class TCassetteRows : public TDataSetRowSource {
public:
    // The session is held as a raw pointer, so it must outlive the row source.
    TCassetteRows(platform::db::TDataSet *list, platform::db::TSession *session)
        : TDataSetRowSource(list), m_session(session)
    {
    }
    QVariant Value(const QString &field) const override
    {
        // Any spelling of "Image", such as "image", is answered by a query; every other field
        // comes from the list's current row.
        if (field.compare(QLatin1String("Image"), Qt::CaseInsensitive) != 0)
            return TDataSetRowSource::Value(field);
        // One query per request, keyed by the current row's ID, so a form that never prints covers
        // reads none.
        return m_session->SelectValue(QStringLiteral("select Image from Cassette where ID = ?"),
                                      {TDataSetRowSource::Value(QStringLiteral("ID"))});
    }
    bool HasField(const QString &field) const override
    {
        // Image is reported present although the list query lacks that column, so the template can
        // bind it.
        return field.compare(QLatin1String("Image"), Qt::CaseInsensitive) == 0 || TDataSetRowSource::HasField(field);
    }

private:
    platform::db::TSession *m_session;
};

} // namespace

int ChooseReportForm(QWidget *parent, const std::function<QString(const QString &)> &msg)
{
    const QStringList forms{msg(QStringLiteral("VRepForm1")), msg(QStringLiteral("VRepForm2"))};
    QString choice = forms.first();
    if (!platform::ui().item(parent, msg(QStringLiteral("VRepChoose")), msg(QStringLiteral("VRepChoose")), forms, choice))
        return -1;
    // indexOf gives -1 when the returned text matches neither form, and that falls back to 0, the
    // first form.
    return std::max<int>(int(forms.indexOf(choice)), 0);
}

std::unique_ptr<TRowSource> PrepareVideoReport(TReport &report, int form,
                                               const std::function<QVariant(const QString &)> &variables)
{
    TVDM *dm = G().VDM;
    report.SetTexts([dm](const QString &id) { return dm->Msg(id); });
    if (!report.LoadFromFile(platform::joinPath(G().VReportPath, QStringLiteral("pln_film.fr3"))))
        return nullptr;
    auto rows = std::make_unique<TCassetteRows>(dm->VideoQuery, dm->Sess_video);
    // The report gets only this raw pointer, which is why the owning pointer is handed back to the
    // caller.
    report.SetDataSet(QStringLiteral("frxDBDataset1"), rows.get());
    // The films of the cassette whose ID fills :ID, ordered by label position and then name; each
    // film's genres are joined with ", ", or a single blank when it has none.
    report.SetDetailSource(
        QStringLiteral("qCont"),
        SelectDetail(dm->Sess_video,
                     QStringLiteral(
                         "SELECT Films.Name, Films.FilmLength, Films.\"Year\", Cr_films.*, "
                         "Coalesce((Select group_concat(g.Genre, ', ') From Cr_genre cr Left Join Genres g On g.ID = "
                         "cr.GenreID Where cr.ID = Cr_films.FilmID), ' ') AS FilmGenres "
                         "FROM Cr_films LEFT JOIN Films ON Films.ID = Cr_films.FilmID WHERE Cr_films.ID = :ID "
                         "ORDER BY Cr_films.LabelPos, Films.Name")));
    report.OnGetValue = variables;
    const QStringList pages = report.PageNames();
    // Only the page at the chosen index stays visible: with form 1, page 0 is hidden, page 1 is
    // shown, and any further page is hidden.
    for (int i = 0; i < pages.size(); ++i)
        report.SetPageVisible(pages[i], i == form);
    return rows;
}

void ShowVideoReport(QWidget *parent, const std::function<QVariant(const QString &)> &variables)
{
    TVDM *dm = G().VDM;
    const int form = ChooseReportForm(parent, [dm](const QString &id) { return dm->Msg(id); });
    if (form < 0)
        return;
    TReport report;
    // rows stays in scope through the preview because the report reads the list through its raw
    // pointer.
    const std::unique_ptr<TRowSource> rows = PrepareVideoReport(report, form, variables);
    // Null rows mean the template could not be loaded, so its error text is shown instead of the
    // preview.
    if (!rows) {
        platform::ui().error(parent, report.ErrorString());
        return;
    }
    report.ShowPreview(parent, dm->Msg(QStringLiteral("VRepTitle")));
}

} // namespace reel
