/*
 * Builds the catalogue's printed reports on the report engine. Each Prepare function first loads a
 * template through LoadBookReport, which points the engine's texts at the data module's messages
 * and reports a missing file to the parent. It then hands the template's named data sets their
 * rows and sets OnGetValue, so that caption variables are answered from the language file through
 * BookReportCaption. The author and series reports read their rows into memory through rowsOf and
 * return them as shared pointers that the caller must keep. The list report walks the live
 * BookQuery instead, and PrintBookList holds that query still while the report is prepared and
 * shown.
 */
#include "books/BookReports.h"

#include "books/DataModule.h"
#include "books/Globals.h"
#include "kit/controls/Language.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/report/DataSetRowSource.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QImage>
#include <QStringList>

namespace leaf {

using namespace platform::db;
using platform::report::TReport;

namespace {

// Gives the caption names each report kind may answer. The lists are built once. Author is also
// the result for any kind value not named in the switch, because the switch breaks to the final
// return.
const QStringList &captionNames(TBookReportKind kind)
{
    static const QStringList list = {QStringLiteral("repoTitle"), QStringLiteral("bookTitle"),
                                     QStringLiteral("bookAuthor"), QStringLiteral("bookVol"),
                                     QStringLiteral("bookState"), QStringLiteral("repoPages")};
    static const QStringList card = {QStringLiteral("bookTitle"), QStringLiteral("bookAuthor"),
                                     QStringLiteral("bookVol"), QStringLiteral("bookState"),
                                     QStringLiteral("bookSerie"), QStringLiteral("bookPubCom"),
                                     QStringLiteral("bookNote"), QStringLiteral("Label")};
    static const QStringList author = {QStringLiteral("bookSerie"), QStringLiteral("bookTitle"),
                                       QStringLiteral("bookType"), QStringLiteral("bookYear"),
                                       QStringLiteral("bookCount"), QStringLiteral("bookAuthor"),
                                       QStringLiteral("autName"), QStringLiteral("autBibl"),
                                       QStringLiteral("autBD"), QStringLiteral("autDD"),
                                       QStringLiteral("repoPages"), QStringLiteral("workCount")};
    switch (kind) {
    case TBookReportKind::List:
        return list;
    case TBookReportKind::Card:
        return card;
    case TBookReportKind::Author:
        break;
    }
    return author;
}

// A query's rows held in memory for a report band.
std::shared_ptr<platform::report::TListRowSource> rowsOf(const QString &sql, const QVariantList &params)
{
    QStringList fields;
    // SelectRows fills fields with the column names, and the row source keeps them beside the rows
    // so the report band can find each column.
    const QList<QVariantList> rows = G().BDM->Sess_book->SelectRows(sql, params, &fields);
    return std::make_shared<platform::report::TListRowSource>(fields, rows);
}

void answerAuthorCaptions(TReport &report, const kit::TLanguage &language)
{
    // The lambda keeps only a pointer, so the caller's language object must stay alive as long as
    // the report may ask for values.
    const kit::TLanguage *lang = &language;
    report.OnGetValue = [lang](const QString &name) { return BookReportCaption(TBookReportKind::Author, name, *lang); };
}

} // namespace

QString LiterarySerieWorksSql()
{
    // Below starts from the bound series id and adds every series whose parent is already in
    // Below. Union drops rows already present, so a loop in ParentID ends the recursion instead of
    // repeating. Min(ShortName) picks one author of each work through its work links (Type '2'),
    // so a work with several authors still gives one row.
    return QStringLiteral(
        "With Recursive Below(ID) As (Select ? Union Select Series.ID From Series Join Below On Series.ParentID = Below.ID) "
        "Select Cont_Unit.ID, Cont_Unit.Name, Cont_Unit.\"Year\", Cont_Unit.SeriePos, Cont_Unit.LiterarySerie, "
        "Series.SeriesName As SerieName, Types.TypeName, "
        "(Select Min(Authors.ShortName) From Cr_Authors Join Authors On Authors.ID = Cr_Authors.AuthorID "
        " Where Cr_Authors.Type = '2' And Cr_Authors.ID = Cont_Unit.ID) As ShortName "
        "From Cont_Unit Join Below On Cont_Unit.LiterarySerie = Below.ID "
        "Left Join Series On Series.ID = Cont_Unit.LiterarySerie Left Join Types On Types.ID = Cont_Unit.TypeID "
        "Order By SerieName, Cont_Unit.SeriePos, Cont_Unit.\"Year\", Cont_Unit.Name");
}

TReportRows PrepareAuthorReport(TReport &report, qint64 authorId, const QImage &photo, const kit::TLanguage &language,
                                QWidget *parent)
{
    if (!LoadBookReport(report, QStringLiteral("author.frf"), parent))
        return {};
    // An author made from a name box or by a converter has only a short name.
    auto info = rowsOf(QStringLiteral("Select ID, Coalesce(NullIf(Trim(FullName), ''), ShortName) As FullName, ShortName, "
                                      "BirthDay, DeadDay From Authors Where ID = ?"),
                       {authorId});
    // BookCount is the number of Cr_Content rows that put the work into a book. The left joins
    // keep works that have no type or no literary series.
    auto works = rowsOf(
        QStringLiteral("Select Cont_Unit.ID, Cont_Unit.Name, Cont_Unit.\"Year\", Cont_Unit.SeriePos, Types.TypeName, "
                       "Series.SeriesName As FSerie, "
                       "(Select Count(*) From Cr_Content Where Cr_Content.UnitID = Cont_Unit.ID) As BookCount "
                       "From Cont_Unit Join Cr_Authors On Cr_Authors.ID = Cont_Unit.ID And Cr_Authors.Type = '2' "
                       "Left Join Types On Types.ID = Cont_Unit.TypeID "
                       "Left Join Series On Series.ID = Cont_Unit.LiterarySerie "
                       "Where Cr_Authors.AuthorID = ? "
                       "Order By FSerie, Cont_Unit.SeriePos, Cont_Unit.\"Year\", Cont_Unit.Name"),
        {authorId});
    report.SetDataSet(QStringLiteral("frAuthorInfo"), info.get());
    report.SetDataSet(QStringLiteral("frAuthor"), works.get());
    // Without a photo, or when the template has no Picture1, the template keeps its own picture.
    if (!photo.isNull() && report.HasObject(QStringLiteral("Picture1")))
        report.SetPicture(QStringLiteral("Picture1"), photo);
    answerAuthorCaptions(report, language);
    // The report holds only raw pointers to info and works. These shared pointers are what keeps
    // the rows alive, so the caller must hold the returned vector until the report is done.
    return {info, works};
}

TReportRows PrepareSerieReport(TReport &report, qint64 serieId, const kit::TLanguage &language, QWidget *parent)
{
    if (!LoadBookReport(report, QStringLiteral("litserie.frf"), parent))
        return {};
    auto info = rowsOf(QStringLiteral("Select ID, SeriesName, Volumes From Series Where ID = ?"), {serieId});
    // The same id starts the recursion, so the series' own works come first in Below together with
    // those of every series under it.
    auto works = rowsOf(LiterarySerieWorksSql(), {serieId});
    report.SetDataSet(QStringLiteral("frSerieInfo"), info.get());
    report.SetDataSet(QStringLiteral("frSerie"), works.get());
    answerAuthorCaptions(report, language);
    return {info, works};
}

QVariant BookReportCaption(TBookReportKind kind, const QString &name, const kit::TLanguage &language)
{
    // Only listed names are answered. For example, "bookSerie" is answered for Card and Author but
    // gives an invalid value for List.
    if (!captionNames(kind).contains(name, Qt::CaseSensitive))
        return QVariant();
    return language.GetSectionText(QStringLiteral("BookReport"), name);
}

bool LoadBookReport(TReport &report, const QString &fileName, QWidget *parent)
{
    TBDM *dm = G().BDM;
    // The texts lambda captures the data module pointer, so it is set only when the module exists,
    // and the module must outlive the report.
    if (dm)
        report.SetTexts([dm](const QString &id) { return dm->Msg(id); });
    const QString path = platform::joinPath(G().BReportPath, fileName);
    if (report.LoadFromFile(path))
        return true;
    // A load failure is shown only when there is a parent window. Either way the caller gets
    // false.
    if (parent)
        platform::ui().error(parent, report.ErrorString());
    return false;
}

void SetExlibPicture(TReport &report, QWidget *parent)
{
    const QString ext = G().Settings.ExlibImageType;
    if (ext.isEmpty() || !report.HasObject(QStringLiteral("Picture1")))
        return;
    // The picture's kind follows from its contents here; the extension only names the file.
    const QString file = platform::joinPath(platform::programDir(), QStringLiteral("exlib") + ext);
    // A failed picture load only warns, and only with a parent; the report still goes on.
    if (!report.SetPictureFile(QStringLiteral("Picture1"), file) && parent)
        platform::ui().warning(parent, report.ErrorString());
}

std::unique_ptr<platform::report::TRowSource> PrepareListReport(TReport &report, const kit::TLanguage &language,
                                                                QWidget *parent)
{
    if (!LoadBookReport(report, QStringLiteral("pln_leaf.frf"), parent))
        return nullptr;
    SetExlibPicture(report, parent);
    // The row source reads BookQuery itself, in the list's current filter and order. The report
    // keeps a raw pointer to it, so the returned unique_ptr must outlive the printing.
    auto rows = std::make_unique<platform::report::TDataSetRowSource>(G().BDM->BookQuery);
    report.SetDataSet(QStringLiteral("frDBDataSet1"), rows.get());
    const kit::TLanguage *lang = &language;
    report.OnGetValue = [lang](const QString &name) { return BookReportCaption(TBookReportKind::List, name, *lang); };
    return rows;
}

void PrintBookList(QWidget *parent, const kit::TLanguage &language,
                   const std::function<void(TReport &)> &show)
{
    TBDM *dm = G().BDM;
    TQuery *list = dm->BookQuery;
    if (!list->Active())
        return;
    // Prefers the book table's current row when that table is open and not empty, and otherwise
    // uses the list's current row. That id is where the list returns after printing.
    const QVariant bookId = dm->tblBooks->Active() && !dm->tblBooks->IsEmpty()
                                ? dm->tblBooks->FieldValue(QStringLiteral("ID"))
                                : list->FieldValue(QStringLiteral("ID"));
    // The report reads the list by position; the controls and the book table stay still meanwhile.
    struct Hold {
        TBDM *dm;
        QVariant id;
        Hold(TBDM *d, const QVariant &i) : dm(d), id(i)
        {
            dm->BookQuery->DisableControls();
            dm->tblBooks->SetMasterSource(nullptr);
        }
        ~Hold()
        {
            try {
                // A null id, when no row was current, skips the locate.
                if (!id.isNull())
                    dm->BookQuery->Locate(QStringLiteral("ID"), id);
                dm->tblBooks->SetMasterSource(dm->dsQuery);
            } catch (...) {
            }
            dm->BookQuery->EnableControls();
        }
    } hold(dm, bookId);

    TReport report;
    const std::unique_ptr<platform::report::TRowSource> rows = PrepareListReport(report, language, parent);
    // On a failed load the function returns here, and Hold's destructor still restores the list.
    if (!rows)
        return;
    // A caller-supplied show receives the prepared report. Otherwise the preview opens with the
    // "repoTitle" caption as its title.
    if (show)
        show(report);
    else
        report.ShowPreview(parent, language.GetSectionText(QStringLiteral("BookReport"), QStringLiteral("repoTitle")));
}

} // namespace leaf
