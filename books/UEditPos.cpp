/*
 * Edits one work row of the data module's works table through data-aware controls bound to dsCont.
 * Around it sit author, translator and award grids, a page range in the current book, and a
 * read-only query of the books holding the work. The module's AuthorsPageActive flag is held at
 * false while the editor is shown, and restore() puts the kept value back once per showing: from
 * leave() on save or exit, from the destructor, or when loading fails. LoadWork positions the
 * works table and reopens the books query; cmdSaveClick posts and writes the pages in one
 * transaction, while cmdExitClick cancels. eventFilter posts a pending row when focus leaves
 * certain controls.
 */
#include "books/UEditPos.h"

#include "books/BookEditLogic.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "books/UEditAuthors.h"
#include "books/UEditTrans.h"
#include "kit/controls/FormTexts.h"
#include "kit/editors/PostEdits.h"
#include "kit/editors/EditRules.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/Help.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace leaf {

using namespace platform::db;
using platform::widgets::TDBGrid;
using platform::widgets::TDBLookupComboBox;

namespace {

// True only for an open dataset with a pending edit or insert, so callers post or cancel just when
// there is something to post or cancel.
bool editing(TDataSet *ds) { return ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert); }

// Turns a page edit's text into an int, or an invalid QVariant when it is not a whole number: " 12
// " gives 12, while "" or "12a" gives an invalid value.
QVariant pageValue(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? QVariant(v) : QVariant();
}

} // namespace

// Handlers run from the buttons, from reject() and from the focus filter all pass through
// kit::Guarded with this form.
template <class F> void TEdPosForm::guarded(F &&f) { kit::Guarded(this, std::forward<F>(f)); }

TEdPosForm::TEdPosForm(int workId, QWidget *owner) : QDialog(owner), m_workId(workId)
{
    TBDM *dm = G().BDM;
    // The module's AuthorsPageActive value is kept and the flag switched off while the editor is
    // open; restore() writes the kept value back.
    m_keptAuthorsPage = dm->AuthorsPageActive;
    dm->AuthorsPageActive = false;
    build();
    kit::TranslateForm(this, Language);
    if (owner)
        setFont(owner->font());
    PageControl1->setCurrentIndex(0);
    platform::attachPlacement(this, QStringLiteral("TEdPosForm"));
    try {
        LoadWork();
    } catch (...) {
        // A constructor that throws never reaches the destructor, so restore() is called here to
        // put the flag back and close qBooks before rethrowing; a missing work (NoWork from
        // LoadWork) takes this path.
        restore();
        throw;
    }
}

// After leave() has run, restore() does nothing here, so the flag is written back only once.
TEdPosForm::~TEdPosForm() { restore(); }

void TEdPosForm::build()
{
    TBDM *dm = G().BDM;
    setObjectName(QStringLiteral("EdPosForm"));
    setWindowTitle(QStringLiteral("Произведение"));
    setMinimumSize(510, 390);
    platform::setHelpContext(this, 2085);
    // Language and FormCaption1 come from the texts attached under "BookPos"; they serve the
    // messages and the caption later on.
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("BookPos"), LanguageFile(), QString(), true});
    Language = texts.Language;
    FormCaption1 = texts.Caption;
    // named returns the pointer with its own type, so each builder can name a widget and keep
    // using it typed.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto label = [&](const char *name, const QString &text, QWidget *p) { return named(new QLabel(text, p), name); };
    auto button = [&](const char *name, const QString &text, QWidget *p, std::function<void()> f) {
        auto *b = named(new QPushButton(text, p), name);
        // Not auto-default, so a focused button does not take the Enter key as a click; its
        // handler runs under guarded.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(f); });
        return b;
    };
    auto edit = [&](const char *name, const QString &field, QWidget *p) {
        auto *e = named(new platform::widgets::TDBEdit(p), name);
        e->SetDataSource(dm->dsCont);
        e->SetDataField(field);
        return e;
    };
    // A lookup stores the list's ID in a field of the current work and shows listField; the
    // add-to-list prompt gets a function reading AddSprQuery rather than its value, so it sees the
    // setting current at that moment.
    auto lookup = [&](const char *name, const QString &field, TDataSource *list, const QString &listField, QWidget *p) {
        auto *c = named(new TDBLookupComboBox(p), name);
        c->SetListSource(list);
        c->SetListFields(QStringLiteral("ID"), listField);
        c->SetDataSource(dm->dsCont);
        c->SetDataField(field);
        c->OnNotInList = kit::AddToListBox([] { return G().Settings.AddSprQuery; }, Language);
        return c;
    };
    // Grids select a single row and mark no sort order in their titles; readOnly is passed true
    // only for the books grid.
    auto grid = [&](const char *name, TDataSource *ds, QWidget *p, bool readOnly) {
        auto *g = named(new TDBGrid(p), name);
        g->SetDataSource(ds);
        g->SetReadOnly(readOnly);
        g->MultiSelect = false;
        g->TitleSortMarking = false;
        return g;
    };

    auto *root = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // Tabs sit below the pages: main data, then awards and note, then the books holding the work.
    PageControl1->setTabPosition(QTabWidget::South);
    TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
    TabSheet2 = named(new QWidget(PageControl1), "TabSheet2");
    TabSheet3 = named(new QWidget(PageControl1), "TabSheet3");
    PageControl1->addTab(TabSheet1, QStringLiteral("Основное"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Дополнительно"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Содержится в книгах"));
    root->addWidget(PageControl1, 1);

    {
        // Page one is a six-column grid with labels in column 0 and controls spanning columns 1 to
        // 5. The series row splits them into the box (1–2), the clear button (3), the part spin
        // box (4) and its label (5). r moves on after each row's last widget.
        auto *g = new QGridLayout(TabSheet1);
        int r = 0;
        eName = edit("eName", QStringLiteral("Name"), TabSheet1);
        g->addWidget(label("lblName", QStringLiteral("Название"), TabSheet1), r, 0);
        g->addWidget(eName, r++, 1, 1, 5);
        eOrigin = edit("eOrigin", QStringLiteral("OriginName"), TabSheet1);
        g->addWidget(label("lblOrigin", QStringLiteral("Оригинал"), TabSheet1), r, 0);
        g->addWidget(eOrigin, r++, 1, 1, 5);
        cmbLSeries = lookup("cmbLSeries", QStringLiteral("LiterarySerie"), dm->dsLSeries, QStringLiteral("SeriesName"), TabSheet1);
        cmdXSerie = button("cmdXSerie", QStringLiteral("X"), TabSheet1, [this] { cmdXSerieClick(); });
        cmdXSerie->setFixedWidth(28);
        ePart = named(new platform::widgets::TDBSpinEdit(TabSheet1), "ePart");
        ePart->SetDataSource(dm->dsCont);
        ePart->SetDataField(QStringLiteral("SeriePos"));
        // Part numbers run from 0 to 999.
        ePart->setRange(0, 999);
        lblPart = label("lblPart", QStringLiteral("часть"), TabSheet1);
        g->addWidget(label("lblSeries", QStringLiteral("Цикл"), TabSheet1), r, 0);
        g->addWidget(cmbLSeries, r, 1, 1, 2);
        g->addWidget(cmdXSerie, r, 3);
        g->addWidget(ePart, r, 4);
        g->addWidget(lblPart, r++, 5);
        cmbType = lookup("cmbType", QStringLiteral("TypeID"), dm->dsTypes, QStringLiteral("TypeName"), TabSheet1);
        eYear = edit("eYear", QStringLiteral("Year"), TabSheet1);
        g->addWidget(label("lblType", QStringLiteral("Вид"), TabSheet1), r, 0);
        g->addWidget(cmbType, r, 1, 1, 2);
        g->addWidget(label("lblYear", QStringLiteral("Год"), TabSheet1), r, 3);
        g->addWidget(eYear, r++, 4, 1, 2);
        cmbLanguage = lookup("cmbLanguage", QStringLiteral("Language"), dm->dsLanguages, QStringLiteral("Name"), TabSheet1);
        g->addWidget(label("lblLanguage", QStringLiteral("Язык оригинала"), TabSheet1), r, 0);
        g->addWidget(cmbLanguage, r++, 1, 1, 2);
        grdAuthors = grid("grdAuthors", dm->dsCAName, TabSheet1, false);
        // For an author name not in the list, the add-to-list handler gets a callback that cancels
        // the grid's pending edit or insert.
        grdAuthors->Column(QStringLiteral("AuthorName")).OnNotInList = kit::AddToListColumn(
            [] { return G().Settings.AddSprQuery; }, Language, [](TDBGrid &gr) {
                if (editing(gr.DataSet()))
                    gr.DataSet()->Cancel();
            });
        // The link's keys mean nothing to the user; the translator's name is the column.
        for (const char *key : {"UnitID", "TransID"})
            if (TField *f = dm->tblCrTrans->FindField(QLatin1String(key)))
                f->Visible = false;
        grdTrans = grid("grdTrans", dm->dsCrTrans, TabSheet1, false);
        cmdAuthors = button("cmdAuthors", QStringLiteral("Авторы..."), TabSheet1, [this] { cmdAuthorsClick(); });
        cmdTrans = button("cmdTrans", QStringLiteral("Переводчики..."), TabSheet1, [this] { cmdTransClick(); });
        auto *lists = new QGridLayout();
        lists->addWidget(grdAuthors, 0, 0);
        lists->addWidget(grdTrans, 0, 1);
        lists->addWidget(cmdAuthors, 1, 0, Qt::AlignLeft);
        lists->addWidget(cmdTrans, 1, 1, Qt::AlignLeft);
        // The author and translator grids share one row of the page grid, the only row that
        // stretches; r - 1 is that row because r has already moved past it.
        g->addLayout(lists, r++, 0, 1, 6);
        g->setRowStretch(r - 1, 1);
        lblPages = label("lblPages", QStringLiteral("Страницы: с"), TabSheet1);
        ePosStart = named(new QLineEdit(TabSheet1), "ePosStart");
        lblTo = label("lblTo", QStringLiteral("по"), TabSheet1);
        ePosEnd = named(new QLineEdit(TabSheet1), "ePosEnd");
        for (QLineEdit *e : {ePosStart, ePosEnd})
            e->setMaximumWidth(80);
        auto *pages = new QHBoxLayout();
        pages->addWidget(lblPages);
        pages->addWidget(ePosStart);
        pages->addWidget(lblTo);
        pages->addWidget(ePosEnd);
        pages->addStretch();
        g->addLayout(pages, r++, 0, 1, 6);
        // Columns 1 and 2, where the boxes sit, take the extra width.
        g->setColumnStretch(1, 1);
        g->setColumnStretch(2, 1);
    }
    {
        auto *v = new QVBoxLayout(TabSheet2);
        grdAwards = grid("grdAwards", dm->dsCrContest, TabSheet2, false);
        grdAwards->SetAutoFitColWidths(true); // the nomination in view beside the contest
        auto cancelAward = [](TDBGrid &gr) {
            if (editing(gr.DataSet()))
                gr.DataSet()->Cancel();
        };
        // Contest and nomination names typed into the awards grid go through the same add-to-list
        // prompt, and the callback cancels the award row's pending edit or insert.
        for (const char *f : {"ContestName", "NominationName"})
            grdAwards->Column(QLatin1String(f)).OnNotInList =
                kit::AddToListColumn([] { return G().Settings.AddSprQuery; }, Language, cancelAward);
        v->addWidget(grdAwards, 1);
        v->addWidget(label("lblNote", QStringLiteral("Примечание"), TabSheet2));
        mNote = named(new platform::widgets::TDBMemo(TabSheet2), "mNote");
        mNote->SetDataSource(dm->dsCont);
        mNote->SetDataField(QStringLiteral("Note"));
        v->addWidget(mNote, 1);
    }
    {
        auto *v = new QVBoxLayout(TabSheet3);
        // qBooks runs on the catalogue session with the SQL from WorkBooksLines(); LoadWork sets
        // its ID parameter and reopens it.
        qBooks = new TQuery(dm->Sess_book, this);
        qBooks->setObjectName(QStringLiteral("qBooks"));
        qBooks->SQL.Assign(WorkBooksLines());
        // Fields are declared before the query is opened, so their order, visibility and display
        // widths are set here: author, title and both page numbers shown, BookID and UnitID
        // hidden.
        auto field = [&](const char *n, TFieldType t, int size, bool visible, int width) {
            TField *f = qBooks->AddField(QLatin1String(n), t, size);
            f->setObjectName(QStringLiteral("qBooks") + QLatin1String(n));
            f->Visible = visible;
            if (width)
                f->DisplayWidth = width;
        };
        field("MainAuthor", ftString, 50, true, 20);
        field("Title", ftString, 200, true, 26);
        field("Pos_Start", ftSmallint, 0, true, 10);
        field("Pos_End", ftSmallint, 0, true, 10);
        field("BookID", ftInteger, 0, false, 0);
        field("UnitID", ftInteger, 0, false, 0);
        dsBooks = new TDataSource(this);
        dsBooks->setObjectName(QStringLiteral("dsBooks"));
        dsBooks->SetDataSet(qBooks);
        grdBooks = grid("grdBooks", dsBooks, TabSheet3, true);
        v->addWidget(grdBooks);
    }
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    cmdSave = button("cmdSave", QStringLiteral("Сохранить"), this, [this] { cmdSaveClick(); });
    cmdExit = button("cmdExit", QStringLiteral("Выход"), this, [this] { cmdExitClick(); });
    for (QPushButton *b : {cmdSave, cmdExit}) {
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    // Choosing a series enables the part controls and moves focus to the part number; leaving the
    // box re-checks the controls as well.
    cmbLSeries->OnChange = [this](TDBLookupComboBox &) {
        UpdateSeriesControls();
        ePart->setFocus();
    };
    cmbLSeries->OnExit = [this](TDBLookupComboBox &) { UpdateSeriesControls(); };
    // These three controls send focus loss to eventFilter, and the authors grid also sends its
    // resizes.
    ePart->installEventFilter(this);
    grdAuthors->installEventFilter(this);
    grdTrans->installEventFilter(this);
}

// Only swaps the work id, then reloads as on first showing.
void TEdPosForm::LoadWork(int workId)
{
    m_workId = workId;
    LoadWork();
}

void TEdPosForm::LoadWork()
{
    TBDM *dm = G().BDM;
    if (m_restored) {
        // Shown again (the adder's loop): the reference lists' page is held off once more.
        m_keptAuthorsPage = dm->AuthorsPageActive;
        dm->AuthorsPageActive = false;
        // Clearing m_restored lets the next leave() write the flag back again.
        m_restored = false;
    }
    const int work = m_workId;
    // A work id missing from the works table raises the NoWork message; when this happens inside
    // the constructor, the flag is restored too.
    if (!dm->Works()->Locate(QStringLiteral("ID"), work))
        throw EDatabaseError(Language->GetMessageText(QStringLiteral("NoWork")));
    // The tblCAName cursor goes back to its first row for the work now shown.
    if (dm->tblCAName->Active())
        dm->tblCAName->First();
    // With FromLists the page-range row is hidden and left empty, and cmdSaveClick writes no
    // pages.
    const bool fromLists = G().FromLists;
    for (QWidget *w : std::initializer_list<QWidget *>{lblPages, ePosStart, lblTo, ePosEnd})
        w->setVisible(!fromLists);
    ePosStart->clear();
    ePosEnd->clear();
    if (fromLists) {
        // The current author row is remembered so leave() can move tblAuthor back to it; 0 for a
        // closed or empty table means there is nothing to return to.
        m_savedAuthorID = dm->tblAuthor->Active() && !dm->tblAuthor->IsEmpty()
                              ? dm->tblAuthor->FieldValue(QStringLiteral("ID")).toLongLong()
                              : 0;
    } else {
        m_savedAuthorID = 0;
        // Pages of this work in the current book: the first value is the start and the second the
        // end. A null or missing value leaves its edit blank, e.g. {12} shows 12 with an empty
        // end.
        const QVariantList pages = WorkPages(*dm->Sess_book, dm->tblBooks->FieldValue(QStringLiteral("ID")).toLongLong(), work);
        if (!pages.isEmpty()) {
            ePosStart->setText(pages.value(0).isNull() ? QString() : pages.value(0).toString());
            ePosEnd->setText(pages.value(1).isNull() ? QString() : pages.value(1).toString());
        }
    }
    UpdateSeriesControls();
    // The query is closed first so the new ID parameter takes effect when it reopens.
    qBooks->Close();
    qBooks->ParamByName(QStringLiteral("ID")).SetValue(work);
    qBooks->Open();
}

void TEdPosForm::UpdateSeriesControls()
{
    // The part edit, the X button and the label are enabled only while the series key is non-null.
    const bool on = !cmbLSeries->KeyValue().isNull();
    ePart->setEnabled(on);
    cmdXSerie->setEnabled(on);
    lblPart->setEnabled(on);
}

void TEdPosForm::cmdXSerieClick()
{
    // Puts the works table into edit if needed and clears only LiterarySerie; SeriePos keeps its
    // value, but its edit becomes disabled.
    TTable *t = G().BDM->Works();
    if (!editing(t))
        t->Edit();
    t->FieldByName(QStringLiteral("LiterarySerie"))->Clear();
    UpdateSeriesControls();
}

void TEdPosForm::ePartExit()
{
    TBDM *dm = G().BDM;
    // Runs when focus leaves the part edit; nothing is stored unless a part is typed and a series
    // is chosen, e.g. "7" with a series passes 7 to StoreSeriesVolumes.
    const QString text = ePart->cleanText().trimmed();
    const QVariant serie = cmbLSeries->KeyValue();
    if (text.isEmpty() || serie.isNull())
        return;
    try {
        StoreSeriesVolumes(*dm->Sess_book, serie, text.toInt());
        // Both series tables are refreshed to show the new count, but never one with a row being
        // edited.
        for (TTable *t : {dm->tblLSeries, dm->tblSeries})
            if (t->Active() && !editing(t))
                t->Refresh();
    } catch (...) {
        // The count is a convenience; a failure leaves the series as it was.
    }
}

void TEdPosForm::cmdAuthorsClick()
{
    TBDM *dm = G().BDM;
    // AuthorsOfBook is set false before the authors dialog opens modally on this work's id.
    dm->AuthorsOfBook = false;
    TEdAuthorForm dlg(m_workId, this);
    dlg.setFont(font());
    dlg.exec();
}

void TEdPosForm::cmdTransClick()
{
    TEdTransForm dlg(m_workId, this);
    dlg.setFont(font());
    dlg.exec();
}

void TEdPosForm::cmdSaveClick()
{
    TBDM *dm = G().BDM;
    TTable *works = dm->Works();
    // A non-empty text from StoppingBox is thrown as EDatabaseError, ending the save before
    // anything is written.
    if (const QString stop = kit::StoppingBox(this, Language); !stop.isEmpty())
        throw EDatabaseError(stop);
    // UpdateRecord moves whatever the focused control still holds into the record before the name
    // checks read the fields.
    works->UpdateRecord();
    if (editing(works)) {
        // Names are stored without surrounding blanks; a name of blanks only is refused.
        for (const char *n : {"Name", "OriginName"}) {
            TField *f = works->FieldByName(QLatin1String(n));
            // For example "   " stops the save with BlankName and keeps the editor open, while "
            // Dune " is stored as "Dune"; an empty text passes this check.
            if (!f->IsNull() && f->AsString().trimmed().isEmpty() && f->AsString() != QString()) {
                platform::ui().info(this, Language->GetMessageText(QStringLiteral("BlankName")));
                return;
            }
            if (!f->IsNull() && f->AsString() != f->AsString().trimmed())
                f->AsString = f->AsString().trimmed();
        }
    }
    const int work = m_workId;
    // The work's post and its page range are committed together in one transaction on the
    // catalogue session.
    TTransaction t(*dm->Sess_book);
    if (editing(works))
        works->Post();
    if (!G().FromLists) {
        const QVariant book = dm->tblBooks->FieldValue(QStringLiteral("ID"));
        const QVariant from = pageValue(ePosStart->text()), to = pageValue(ePosEnd->text());
        // The last argument is true when either edit holds non-blank text; blank or non-numeric
        // text reaches WriteWorkPages as an invalid value from pageValue.
        WriteWorkPages(*dm->Sess_book, book, work, from, to,
                       !ePosStart->text().trimmed().isEmpty() || !ePosEnd->text().trimmed().isEmpty());
    }
    t.Commit();
    // After the commit, the contents table is refreshed and the contents query is reopened and
    // positioned on the saved work by UnitID.
    if (!G().FromLists) {
        if (dm->tblCrCont->Active())
            dm->tblCrCont->Refresh();
        TQuery *q = dm->ContQuery;
        q->Close();
        q->Open();
        q->Locate(QStringLiteral("UnitID"), work);
    }
    // leave() moves back to the remembered author and restores the flag before the dialog closes.
    leave();
    accept();
}

void TEdPosForm::cmdExitClick()
{
    // Exit keeps nothing that was typed into the work.
    TTable *works = G().BDM->Works();
    if (editing(works))
        works->Cancel();
    leave();
    // QDialog::reject is called directly because this class's reject() leads back into
    // cmdExitClick.
    QDialog::reject();
}

void TEdPosForm::leave()
{
    TBDM *dm = G().BDM;
    // tblAuthor is moved back only with FromLists and a remembered author id, so the lists return
    // to the author they showed when the editor opened.
    if (G().FromLists && m_savedAuthorID != 0 && dm->tblAuthor->Active())
        dm->tblAuthor->Locate(QStringLiteral("ID"), m_savedAuthorID);
    restore();
}

void TEdPosForm::restore()
{
    // m_restored makes this run once until LoadWork clears the flag, whether it is reached from
    // leave(), the destructor or a failed constructor.
    if (m_restored)
        return;
    m_restored = true;
    // BDM is checked for null, so the kept value is written only while the module exists.
    if (TBDM *dm = G().BDM)
        dm->AuthorsPageActive = m_keptAuthorsPage;
    if (qBooks)
        qBooks->Close();
}

// Escape and any other reject take the exit path, which cancels edits and restores state, under
// guarded.
void TEdPosForm::reject() { guarded([&] { cmdExitClick(); }); }

void TEdPosForm::closeEvent(QCloseEvent *e)
{
    // The close box is the exit button.
    e->accept();
    reject();
}

void TEdPosForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The caption shows the name as loaded, and the cursor starts in the original-title edit.
    FormCaption1->SetCaption(eName->text());
    eOrigin->setFocus();
}

bool TEdPosForm::eventFilter(QObject *watched, QEvent *event)
{
    // On each resize the author column is fitted to the grid's new width.
    if (event->type() == QEvent::Resize && watched == grdAuthors)
        FitAuthorColumn(grdAuthors, static_cast<QResizeEvent *>(event)->size().width());
    // Leaving a box or grid for another control of the editor; its own cell editor, a pop-up or
    // a window over the editor (the question whether to add a typed name) is no leaving.
    if (event->type() == QEvent::FocusOut && watched->isWidgetType()) {
        if (kit::LeftForItsWindow(static_cast<QWidget *>(watched), event)) {
            // On a real leaving, the part edit updates the series count and the grids post a row
            // still being typed; the posts run under guarded, so a failing post is not thrown out
            // of the filter.
            if (watched == ePart)
                ePartExit();
            else if (watched == grdAuthors)
                guarded([&] {
                    if (editing(G().BDM->tblCAName))
                        G().BDM->tblCAName->Post();
                });
            else if (watched == grdTrans)
                guarded([&] {
                    if (editing(G().BDM->tblCrTrans))
                        G().BDM->tblCrTrans->Post();
                });
        }
    }
    // Every event goes on to the base filter; none is swallowed here.
    return QDialog::eventFilter(watched, event);
}

} // namespace leaf
