/*
 * Runs the dialog that puts a film on the current cassette. The left list holds film companies,
 * and the titles grid shows the chosen company's films through TMPQuery. The name box adds either
 * a company or a film of the chosen company. Choosing a company reopens the films with the
 * company's name as the query parameter, so each add and select path ends by reopening or locating
 * in that query. FilmOnlyMode is read once, in the constructor, and turns Select off so that the
 * dialog only creates records.
 */
#include "video/UNewUnit.h"

#include "kit/editors/EditRules.h"
#include "kit/controls/Language.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"
#include "video/DataModule.h"
#include "video/UMyVar.h"
#include "video/VideoLogic.h"

#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>

namespace reel {

using namespace platform::db;

namespace {

kit::TPickerLayout pickerLayout()
{
    kit::TPickerLayout l;
    l.Section = QStringLiteral("VideoNewPos");
    l.Caption = QStringLiteral("Новый фильм");
    l.ListLabelName = QStringLiteral("lblCompanies");
    l.ListLabel = QStringLiteral("Кинокомпании");
    l.TitlesLabelName = QStringLiteral("lblFilms");
    l.TitlesLabel = QStringLiteral("Фильмы");
    l.FilterLabelName = QStringLiteral("lblFilter");
    l.FilterLabel = QStringLiteral("Фильтр");
    return l;
}

} // namespace

// The films query text and its columns are set before FillList so that the first lstAuthorsClick
// below can already open the titles. The ID column has no caption and zero width; reopenFilms
// locates by it and Select reads it.
TNewUnitForm::TNewUnitForm(QWidget *owner) : kit::TPickerForm(G().VDM->Sess_video, pickerLayout(), owner)
{
    TVDM *dm = G().VDM;
    TMPQuery->SQL.Add(PickerNoFilmsSql());
    AddTitleField(QStringLiteral("Name"), ftString, 80, true, 30, QStringLiteral("Название"));
    AddTitleField(QStringLiteral("OriginalName"), ftString, 80, true, 22, QStringLiteral("Название (оригинал)"));
    AddTitleField(QStringLiteral("Year"), ftInteger, 0, true, 6, QStringLiteral("Год"));
    AddTitleField(QStringLiteral("ID"), ftInteger, 0, false, 0, QString());
    if (G().FilmOnlyMode)
        cmdSelect->setEnabled(false);
    FillList(PickerCompaniesSql());
    // Preselects the company that the data module's company table is on, matched by exact name.
    // With no match, or with a closed or empty table, the list keeps its own current item.
    if (dm->tblComCreator->Active() && !dm->tblComCreator->IsEmpty()) {
        const auto found = lstAuthors->findItems(dm->tblComCreator->FieldValue(QStringLiteral("Name")).toString(), Qt::MatchExactly);
        if (!found.isEmpty())
            lstAuthors->setCurrentItem(found.first());
    }
    // Loads the films of the current company; with no companies the titles stay unopened.
    if (lstAuthors->count() > 0)
        lstAuthorsClick();
    Translate(LanguageFile(), UserFont(font()));
}

TNewUnitForm::~TNewUnitForm() = default;

// Looks the company up by name in the video session, so the names in the list must tell companies
// apart.
qint64 TNewUnitForm::companyId(const QString &name) const
{
    return CompanyId(*G().VDM->Sess_video, name);
}

void TNewUnitForm::reopenFilms(const QVariant &locateId)
{
    // The query gets the company's name, not its id, as its "company" parameter. A null locateId
    // does not locate any row.
    ReopenTitles(PickerFilmsSql(), {{QStringLiteral("company"), CurrentName()}}, QStringLiteral("ID"), locateId);
}

void TNewUnitForm::lstAuthorsClick() { reopenFilms(); }

void TNewUnitForm::cmdAddAuthorClick()
{
    const QString name =
        kit::NameToAdd(this, Language, eName->text(), G().VDM->tblComCreator->FindField(QStringLiteral("Name")));
    // An empty result from NameToAdd means nothing is to be added, and the typed text is kept.
    if (name.isEmpty())
        return;
    const auto found = lstAuthors->findItems(name, Qt::MatchExactly);
    // An exact-name match selects the existing company instead of inserting a second one with the
    // same name.
    if (found.isEmpty()) {
        TTable *t = G().VDM->tblComCreator;
        t->Append();
        t->FieldByName(QStringLiteral("Name"))->SetValue(name);
        t->Post();
        // The id is looked up by name after Post so that the new list item carries the stored
        // row's id.
        AddListItem(name, companyId(name));
    } else {
        lstAuthors->setCurrentItem(found.first());
        lstAuthorsClick();
    }
    eName->clear();
}

void TNewUnitForm::cmdAddTitleClick()
{
    if (!lstAuthors->currentItem())
        return;
    const QString name = kit::NameToAdd(this, Language, eName->text(), TMPQuery->FindField(QStringLiteral("Name")));
    if (name.isEmpty())
        return;
    // A film that this company already lists under the same name is not added again; the name box
    // is still cleared.
    if (!TitleListed(QStringLiteral("Name"), name)) {
        TVDM *dm = G().VDM;
        const qint64 film = AddCompanyFilm(*dm->Sess_video, companyId(CurrentName()), name);
        // The cassette contents query is refreshed only if it is open, so that it sees the new
        // film. The titles then reopen on the new film.
        if (dm->ContQuery->Active()) {
            dm->ContQuery->Close();
            dm->ContQuery->Open();
        }
        reopenFilms(film);
    }
    eName->clear();
}

void TNewUnitForm::cmdSelectClick()
{
    // Does nothing without a chosen company, an open non-empty films query, and an enabled Select,
    // which film-only mode turns off.
    if (!lstAuthors->currentItem() || !TMPQuery->Active() || TMPQuery->IsEmpty() || !cmdSelect->isEnabled())
        return;
    TVDM *dm = G().VDM;
    const QVariant cassette = dm->tblCassette->FieldValue(QStringLiteral("ID"));
    const QVariant film = TMPQuery->FieldValue(QStringLiteral("ID"));
    // m_added reaches the caller through Added(); false means the film was already on the
    // cassette.
    m_added = AddFilmToCassette(*dm->Sess_video, cassette, film);
    if (!m_added) {
        platform::ui().message(this, Language->GetMessageText(QStringLiteral("VMAdd")), platform::MsgIcon::Information,
                               platform::BtnOk, Language->GetMessageText(QStringLiteral("VFAdd")));
        // The caller goes on with the film chosen, which is already there.
        dm->ContQuery->Locate(QStringLiteral("ID;FilmID"), QVariantList{cassette, film});
    } else {
        // The contents are reopened before locating so that the newly inserted cassette-film row
        // can be found. Locate matches both the cassette ID and the film ID.
        dm->ContQuery->Close();
        dm->ContQuery->Open();
        dm->ContQuery->Locate(QStringLiteral("ID;FilmID"), QVariantList{cassette, film});
    }
    ClearTypedFilter();
    accept();
}

} // namespace reel
