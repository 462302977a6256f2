/*
 * Edits one film, the one whose ID G().EditFilmID holds, through the data module's tables: the
 * film row in tblFilms, the film's link row in tblCrFilms and its companies in tblCrCreator. The
 * constructor moves the tables to that film, registers a TEditedRecord that watches for deleted
 * rows, builds the widgets and loads genres, people and codecs. Save posts all three tables and
 * reopens the contents query. Any close runs finish once, which stores the genre marks, cancels
 * unsaved film and copy edits and posts or drops the companies row.
 */
#include "video/UFilms.h"

#include "kit/editors/EditRules.h"
#include "kit/controls/Language.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/catalogue/RowsGone.h"
#include "kit/controls/STreeView.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "video/AviInfo.h"
#include "video/DataModule.h"
#include "video/EditLogic.h"
#include "video/Guard.h"
#include "video/UChngPeoples.h"
#include "video/UMyVar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace reel {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

// True only for an open dataset in edit or insert state. Every Post and Cancel here is gated by
// it, so a browsing or closed table is left alone.
bool editing(TDataSet *ds) { return ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert); }

} // namespace

// Runs f through Guarded with this window as owner; each of the three button slots made in build
// goes through it.
template <class F> void TEdFilmForm::guarded(F &&f) { Guarded(this, std::forward<F>(f)); }

TEdFilmForm::TEdFilmForm(QWidget *owner) : QDialog(owner)
{
    TReelGlobals &g = G();
    TVDM *dm = g.VDM;
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("EditVideoPos"));
    Language->setSeparator(QStringLiteral(","));
    Language->setLanguageFile(LanguageFile());
    // The film's companies follow the film again (the reference lists may have moved them).
    dm->tblCrCreator->SetMasterSource(dm->dsFilms);
    dm->tblCrCreator->MasterFields = QStringLiteral("ID");
    // The film table is moved only when it is open and is either empty or on another film's ID; a
    // closed table is left as it is.
    if (dm->tblFilms->Active() && (dm->tblFilms->IsEmpty() || dm->tblFilms->FieldValue(QStringLiteral("ID")).toLongLong() != g.EditFilmID))
        dm->tblFilms->Locate(QStringLiteral("ID"), g.EditFilmID);
    // The film may have gone with its company, deleted in the reference lists: nothing is
    // written for it then, neither on another film that the table stayed on.
    const qint64 film = g.EditFilmID;
    // cmdSaveClick and finish ask CheckGone on this record before writing. It is given
    // dm->RowsDeleted, the Films table keyed by ID, and the three datasets this window edits.
    m_record = new kit::TEditedRecord(this, &dm->RowsDeleted,
                                      {dm->Sess_video, QStringLiteral("Films"), QStringLiteral("ID"),
                                       [film]() -> QVariant { return film; },
                                       {dm->tblFilms, dm->tblCrFilms, dm->tblCrCreator}, Msg(QStringLiteral("RowGone"))});
    // Each of the three edited tables is passed to GuardWrites. The film and link tables name the
    // column that ties their rows to the film, ID and FilmID; the companies table names none.
    m_record->GuardWrites(*dm->tblFilms, QStringLiteral("ID"));
    m_record->GuardWrites(*dm->tblCrFilms, QStringLiteral("FilmID"));
    m_record->GuardWrites(*dm->tblCrCreator);
    build();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // On a failed load the wait cursor is restored before the error is rethrown, so the cursor is
    // not left on.
    try {
        TSession &s = *dm->Sess_video;
        QStringList names;
        // Each genre row gives the ID in column 0, the name in 1 and a mark count in 2. GenreIDs
        // and the list's items are filled in the same order, so index i of one matches index i of
        // the other, which StoreGenres relies on; a count of 1 checks the item, 0 leaves it clear.
        const auto genres = FilmGenreMarks(s, g.EditFilmID);
        for (const QVariantList &r : genres) {
            GenreIDs << r.value(0).toLongLong();
            names << r.value(1).toString();
        }
        lstGenre->SetItems(names);
        for (int i = 0; i < genres.size(); ++i)
            lstGenre->SetChecked(i, genres[i].value(2).toInt() > 0);
        // In FilmOnlyMode the label position and the General and Digital tabs are hidden and the
        // Note tab, index 2, is shown; applyTypeFlags, called last, can still change these when it
        // finds type flags.
        if (g.FilmOnlyMode) {
            eLabPos->setVisible(false);
            lblLabPos->setVisible(false);
            PageControl1->setTabVisible(0, false);
            PageControl1->setTabVisible(1, false);
            PageControl1->setCurrentIndex(2);
        } else {
            PageControl1->setCurrentIndex(0);
        }
        LoadPeopleTree();
        dbcbCodec->SetItems(KnownCodecs(s));
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    Language->Translate();
    // New item texts must not replace the values shown.
    for (platform::widgets::TDBComboBox *c : {cmbTrans, cmbSystem, cmbSound, cmbSpeed, dbcbCodec})
        c->refresh();
    setFont(UserFont(font()));
    // Type flags are applied last, so their visibility and enabling win over the FilmOnlyMode
    // settings above.
    applyTypeFlags();
}

TEdFilmForm::~TEdFilmForm() = default;

QString TEdFilmForm::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TEdFilmForm::build()
{
    TVDM *dm = G().VDM;
    setObjectName(QStringLiteral("EdFilmForm"));
    setWindowTitle(QStringLiteral("Фильм"));
    resize(720, 560);
    setMinimumSize(600, 460);

    // named sets the object name and returns the same pointer with its own type, so each helper
    // below can wrap a new widget in it.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto label = [&](const char *name, const QString &text, QWidget *parent) { return named(new QLabel(text, parent), name); };
    auto edit = [&](const char *name, TDataSource *src, const QString &field, QWidget *parent) {
        auto *e = named(new platform::widgets::TDBEdit(parent), name);
        e->SetDataSource(src);
        e->SetDataField(field);
        return e;
    };
    // Every combo is bound to dsCrFilms, so each of them, the codec one included, writes to the
    // film's link row; all of them sit on the two tabs that applyTypeFlags disables when that row
    // is not this film's copy.
    auto combo = [&](const char *name, const QString &field, const QStringList &items, QWidget *parent) {
        auto *c = named(new platform::widgets::TDBComboBox(parent), name);
        c->SetItems(items);
        c->SetDataSource(dm->dsCrFilms);
        c->SetDataField(field);
        return c;
    };

    auto *root = new QVBoxLayout(this);
    auto *g = new QGridLayout();
    DBEdit1 = edit("DBEdit1", dm->dsFilms, QStringLiteral("Name"), this);
    DBEdit2 = edit("DBEdit2", dm->dsFilms, QStringLiteral("Year"), this);
    DBEdit3 = edit("DBEdit3", dm->dsFilms, QStringLiteral("OriginalName"), this);
    eFilmLength = edit("eFilmLength", dm->dsFilms, QStringLiteral("FilmLength"), this);
    eLabPos = edit("eLabPos", dm->dsCrFilms, QStringLiteral("LabelPos"), this);
    // The mask takes hh:mm:ss with the first digit optional and a space as the blank, e.g. "
    // 1:23:45"; the length of 8 matches the mask's eight positions.
    eLabPos->setInputMask(QStringLiteral("09:99:99; "));
    eLabPos->setMaxLength(8);
    lblLabPos = label("lblLabPos", QStringLiteral("Метка"), this);
    g->addWidget(label("lblName", QStringLiteral("Название"), this), 0, 0);
    g->addWidget(DBEdit1, 0, 1);
    g->addWidget(label("lblYear", QStringLiteral("Год"), this), 0, 2);
    g->addWidget(DBEdit2, 0, 3);
    g->addWidget(label("lblOriginal", QStringLiteral("Название (оригинал)"), this), 1, 0);
    g->addWidget(DBEdit3, 1, 1);
    g->addWidget(label("lblLength", QStringLiteral("Длит-ть"), this), 1, 2);
    g->addWidget(eFilmLength, 1, 3);
    g->addWidget(lblLabPos, 2, 2);
    g->addWidget(eLabPos, 2, 3);
    g->setColumnStretch(1, 1);
    // The year, length and label position boxes are capped at 110 pixels, so column 1, which has
    // the stretch, takes the extra width.
    for (QWidget *w : {static_cast<QWidget *>(DBEdit2), static_cast<QWidget *>(eFilmLength), static_cast<QWidget *>(eLabPos)})
        w->setMaximumWidth(110);
    root->addLayout(g);

    auto *mid = new QHBoxLayout();
    auto *people = new QVBoxLayout();
    people->addWidget(label("lblPeople", QStringLiteral("Люди"), this));
    TreeView1 = named(new kit::TSTreeView(this), "TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    people->addWidget(TreeView1, 1);
    cmdChange = named(new QPushButton(QStringLiteral("Изменить"), this), "cmdChange");
    connect(cmdChange, &QPushButton::clicked, this, [this] { guarded([&] { cmdChangeClick(); }); });
    people->addWidget(cmdChange, 0, Qt::AlignLeft);
    // People, companies and genres share the middle row in the ratio 3:3:2.
    mid->addLayout(people, 3);
    auto *companies = new QVBoxLayout();
    companies->addWidget(label("lblCompany", QStringLiteral("Кинокомпании"), this));
    DBGridEh1 = named(new TDBGrid(this), "DBGridEh1");
    DBGridEh1->SetDataSource(dm->dsCrCreator);
    DBGridEh1->SetReadOnly(false);
    DBGridEh1->MultiSelect = false;
    DBGridEh1->TitleSortMarking = false;
    DBGridEh1->SetAutoFitColWidths(true); // company and country both in view
    // When a company typed in the grid is not in the list, the kit's handler is used. The
    // AddSprQuery setting is read through a lambda, so its current value counts, not the one at
    // build time. The callback cancels the grid's dataset only if there is one and it is in edit
    // or insert.
    DBGridEh1->Column(QStringLiteral("Company")).OnNotInList =
        kit::AddToListColumn([] { return G().Settings.AddSprQuery; }, Language, [](TDBGrid &grid) {
            if (grid.DataSet() && editing(grid.DataSet()))
                grid.DataSet()->Cancel();
        });
    companies->addWidget(DBGridEh1, 1);
    mid->addLayout(companies, 3);
    auto *genres = new QVBoxLayout();
    genres->addWidget(label("lblGenre", QStringLiteral("Жанры"), this));
    lstGenre = named(new platform::widgets::TCheckList(this), "lstGenre");
    genres->addWidget(lstGenre, 1);
    mid->addLayout(genres, 2);
    root->addLayout(mid, 1);

    // The tab order General, Digital, Note gives the indices 0, 1 and 2 that the constructor and
    // applyTypeFlags use.
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
    TabSheet2 = named(new QWidget(PageControl1), "TabSheet2");
    TabSheet3 = named(new QWidget(PageControl1), "TabSheet3");
    PageControl1->addTab(TabSheet1, QStringLiteral("Общие"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Digital"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Примечание"));
    {
        auto *pg = new QGridLayout(TabSheet1);
        cmbTrans = combo("cmbTrans", QStringLiteral("Trans"),
                         {QStringLiteral("синхронный перевод"), QStringLiteral("закадровый дубляж"), QStringLiteral("дубляж"),
                          QStringLiteral("язык оригинала"), QStringLiteral("субтитры")},
                         TabSheet1);
        cmbSystem = combo("cmbSystem", QStringLiteral("System"),
                          {QStringLiteral("PAL"), QStringLiteral("SECAM"), QStringLiteral("NTSC")}, TabSheet1);
        cmbSound = combo("cmbSound", QStringLiteral("Sound"),
                         {QStringLiteral("MONO"), QStringLiteral("STEREO"), QStringLiteral("DOLBY"), QString()}, TabSheet1);
        cmbSpeed = combo("cmbSpeed", QStringLiteral("Speed"), {QStringLiteral("SP"), QStringLiteral("LP"), QStringLiteral("EP")},
                         TabSheet1);
        lblSpeed = label("lblSpeed", QStringLiteral("Скорость"), TabSheet1);
        pg->addWidget(label("lblTrans", QStringLiteral("Перевод"), TabSheet1), 0, 0);
        pg->addWidget(cmbTrans, 0, 1);
        pg->addWidget(label("lblSystem", QStringLiteral("Система"), TabSheet1), 1, 0);
        pg->addWidget(cmbSystem, 1, 1);
        pg->addWidget(label("lblSound", QStringLiteral("Звук"), TabSheet1), 2, 0);
        pg->addWidget(cmbSound, 2, 1);
        pg->addWidget(lblSpeed, 3, 0);
        pg->addWidget(cmbSpeed, 3, 1);
        pg->setColumnStretch(2, 1);
        pg->setRowStretch(4, 1);
    }
    {
        auto *pg = new QGridLayout(TabSheet2);
        DBEditEh1 = edit("DBEditEh1", dm->dsCrFilms, QStringLiteral("FileSize"), TabSheet2);
        DBEditEh1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBEditEh1->setMaximumWidth(120);
        // The codec combo starts with no items; the constructor fills it from KnownCodecs.
        dbcbCodec = combo("dbcbCodec", QStringLiteral("Codec"), {}, TabSheet2);
        DBEditEh2 = edit("DBEditEh2", dm->dsCrFilms, QStringLiteral("ScrSize"), TabSheet2);
        DBEditEh2->setMaximumWidth(120);
        DBCheckBoxEh1 = named(new platform::widgets::TDBCheckBox(TabSheet2), "DBCheckBoxEh1");
        DBCheckBoxEh1->setText(QStringLiteral("Наличие отключаемого перевода"));
        DBCheckBoxEh1->SetDataSource(dm->dsCrFilms);
        DBCheckBoxEh1->SetDataField(QStringLiteral("TransOff"));
        DBCheckBoxEh2 = named(new platform::widgets::TDBCheckBox(TabSheet2), "DBCheckBoxEh2");
        DBCheckBoxEh2->setText(QStringLiteral("Наличие отключаемых субтитров"));
        DBCheckBoxEh2->SetDataSource(dm->dsCrFilms);
        DBCheckBoxEh2->SetDataField(QStringLiteral("SubTitle"));
        DBEditEh3 = edit("DBEditEh3", dm->dsCrFilms, QStringLiteral("FileName"), TabSheet2);
        btnFileName = named(new QToolButton(TabSheet2), "btnFileName");
        btnFileName->setText(QStringLiteral("..."));
        connect(btnFileName, &QToolButton::clicked, this, [this] { guarded([&] { DBEditEh3EditButtons0Click(); }); });
        auto *size = new QHBoxLayout();
        size->addWidget(DBEditEh1);
        size->addWidget(label("lblMb", QStringLiteral("Мб"), TabSheet2));
        size->addStretch();
        pg->addWidget(label("lblFileSize", QStringLiteral("Размер"), TabSheet2), 0, 0);
        pg->addLayout(size, 0, 1);
        pg->addWidget(label("lblCodec", QStringLiteral("Кодек"), TabSheet2), 1, 0);
        pg->addWidget(dbcbCodec, 1, 1);
        pg->addWidget(label("lblScrSize", QStringLiteral("Размер кадра"), TabSheet2), 2, 0);
        pg->addWidget(DBEditEh2, 2, 1, Qt::AlignLeft);
        pg->addWidget(DBCheckBoxEh1, 3, 1);
        pg->addWidget(DBCheckBoxEh2, 4, 1);
        auto *file = new QHBoxLayout();
        file->addWidget(DBEditEh3, 1);
        file->addWidget(btnFileName);
        pg->addWidget(label("lblFileName", QStringLiteral("Файл"), TabSheet2), 5, 0);
        pg->addLayout(file, 5, 1);
        pg->setColumnStretch(1, 1);
        pg->setRowStretch(6, 1);
    }
    {
        auto *pl = new QVBoxLayout(TabSheet3);
        DBMemo1 = named(new platform::widgets::TDBMemo(TabSheet3), "DBMemo1");
        DBMemo1->SetDataSource(dm->dsFilms);
        DBMemo1->SetDataField(QStringLiteral("Note"));
        DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        pl->addWidget(DBMemo1);
    }
    root->addWidget(PageControl1, 1);
    auto *bottom = new QHBoxLayout();
    bottom->addStretch();
    cmdSave = named(new QPushButton(QStringLiteral("Сохранить"), this), "cmdSave");
    connect(cmdSave, &QPushButton::clicked, this, [this] { guarded([&] { cmdSaveClick(); }); });
    bottom->addWidget(cmdSave);
    root->addLayout(bottom);
    // No button is auto-default, so Enter in a field does not press Save or Change.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
}

// True only when the link table is open, has a row, and that row's FilmID is the edited film. The
// copy's pages and the file writes are gated on it.
bool TEdFilmForm::copyIsThisFilm() const
{
    TTable *cr = G().VDM->tblCrFilms;
    return cr->Active() && !cr->IsEmpty() && cr->FieldValue(QStringLiteral("FilmID")).toLongLong() == G().EditFilmID;
}

// Flags are read by position: 0 shows the label position, 1 the speed, and 2 to 4 the three tabs,
// so a non-empty list must hold at least five values. Outside FilmOnlyMode with a cassette row, a
// null TypeID leaves the list empty and nothing is shown or hidden. In FilmOnlyMode or with no
// cassette row, the types table's current row is read instead.
void TEdFilmForm::applyTypeFlags()
{
    TVDM *dm = G().VDM;
    // The type of the cassette being edited; from the reference lists, the type list's current row.
    QVariantList flags;
    if (!G().FilmOnlyMode && dm->tblCassette->Active() && !dm->tblCassette->IsEmpty()) {
        const QVariant type = dm->tblCassette->FieldValue(QStringLiteral("TypeID"));
        if (!type.isNull())
            flags = CassetteTypeFlags(*dm->Sess_video, type);
    } else if (dm->tblTypes->Active() && !dm->tblTypes->IsEmpty()) {
        for (const QString &c : TypeFlagColumns())
            flags << dm->tblTypes->FieldValue(c);
    }
    if (!flags.isEmpty()) {
        eLabPos->setVisible(flags[0].toBool());
        lblLabPos->setVisible(flags[0].toBool());
        cmbSpeed->setVisible(flags[1].toBool());
        lblSpeed->setVisible(flags[1].toBool());
        for (int i = 0; i < 3; ++i)
            PageControl1->setTabVisible(i, flags[2 + i].toBool());
    }
    // The copy's pages edit the link row of this film only; without one (a film with no copy on
    // the current cassette) they stay read-only.
    const bool copy = copyIsThisFilm();
    TabSheet1->setEnabled(copy);
    TabSheet2->setEnabled(copy);
    eLabPos->setEnabled(copy);
    // If the shown tab is now hidden, the first visible one is chosen: with tab 0 hidden and 1 and
    // 2 shown, index 0 becomes 1. With none visible the index stays.
    if (!PageControl1->isTabVisible(PageControl1->currentIndex()))
        for (int i = 0; i < PageControl1->count(); ++i)
            if (PageControl1->isTabVisible(i)) {
                PageControl1->setCurrentIndex(i);
                break;
            }
}

// Rebuilds the tree from scratch: an All root with ID 0, one node per specialty keyed by its ID,
// then each of the film's people (specialty ID, person ID, name) under their specialty's node. A
// person whose specialty ID is not among the specialties is skipped. Items are sorted by name and
// the root is expanded.
void TEdFilmForm::LoadPeopleTree()
{
    TVDM *dm = G().VDM;
    TreeView1->clear();
    auto *rootItem = new QTreeWidgetItem(TreeView1, {dm->Msg(QStringLiteral("FltrAll"))});
    rootItem->setData(0, Qt::UserRole, 0);
    SetPeopleNodeKind(rootItem, TPeoplesForm::kRoot);
    TSession &s = *dm->Sess_video;
    QHash<qint64, QTreeWidgetItem *> specialties;
    for (const QVariantList &r : Specialties(s)) {
        auto *n = new kit::TDictionaryTreeItem(rootItem, {r.value(1).toString()});
        n->setData(0, Qt::UserRole, r.value(0));
        SetPeopleNodeKind(n, TPeoplesForm::kSpecialty);
        specialties.insert(r.value(0).toLongLong(), n);
    }
    for (const QVariantList &r : FilmPeople(s, G().EditFilmID)) {
        QTreeWidgetItem *specialty = specialties.value(r.value(0).toLongLong());
        if (!specialty)
            continue;
        auto *n = new kit::TDictionaryTreeItem(specialty, {r.value(2).toString()});
        n->setData(0, Qt::UserRole, r.value(1));
        SetPeopleNodeKind(n, TPeoplesForm::kPerson);
    }
    TreeView1->sortItems(0, Qt::AscendingOrder);
    rootItem->setExpanded(true);
}

// A gone record stops the save before anything is posted. The tables are posted in the order film,
// link row, companies; if a Post throws, the rest is skipped and the window stays open. The
// contents query, when open, is reopened and put back on this film so its list shows the saved
// values.
void TEdFilmForm::cmdSaveClick()
{
    TVDM *dm = G().VDM;
    if (m_record->CheckGone())
        return;
    if (editing(dm->tblFilms))
        dm->tblFilms->Post();
    if (editing(dm->tblCrFilms))
        dm->tblCrFilms->Post();
    if (editing(dm->tblCrCreator))
        dm->tblCrCreator->Post();
    m_saved = true;
    TQuery *q = dm->ContQuery;
    if (q->Active()) {
        q->Close();
        q->Open();
        q->Locate(QStringLiteral("FilmID"), G().EditFilmID);
    }
    // close runs finish, which stores the genres; the posted tables are no longer editing, so its
    // Cancels do nothing.
    close();
}

void TEdFilmForm::cmdChangeClick()
{
    // The tree is reloaded after the people dialog, however the dialog was closed.
    TPeoplesForm dlg(this);
    dlg.exec();
    LoadPeopleTree();
}

void TEdFilmForm::DBEditEh3EditButtons0Click()
{
    const QString path = platform::ui().openFile(this, QString(), QString(), Msg(QStringLiteral("VAviFilter")));
    // An empty path ends here with nothing written.
    if (path.isEmpty())
        return;
    TTable *cr = G().VDM->tblCrFilms;
    // The copy check comes after the file dialog returns. The row is put in edit only if it is not
    // editing already.
    if (!copyIsThisFilm())
        return;
    if (!editing(cr))
        cr->Edit();
    cr->FieldByName(QStringLiteral("FileName"))->SetValue(path);
    // The suffix compare ignores case, so both movie.avi and MOVIE.AVI have their header read;
    // other files only set the name.
    if (QFileInfo(path).suffix().compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0)
        ReadAviInfo(path);
}

// A header that does not read as Ok is reported and nothing is written. Otherwise the copy is
// checked, the link row is put in edit if needed, and size, frame size and codec are set from the
// header.
void TEdFilmForm::ReadAviInfo(const QString &path)
{
    TAviInfo info;
    if (ReadAviHeader(path, info) != TAviRead::Ok) {
        platform::ui().message(this, AviNotVideoText(path, Msg(QStringLiteral("VAviBad"))), platform::MsgIcon::Error,
                               platform::BtnOk);
        return;
    }
    TTable *cr = G().VDM->tblCrFilms;
    if (!copyIsThisFilm())
        return;
    if (!editing(cr))
        cr->Edit();
    cr->FieldByName(QStringLiteral("FileSize"))->SetValue(info.FileSize);
    cr->FieldByName(QStringLiteral("ScrSize"))->SetValue(info.ScrSize);
    cr->FieldByName(QStringLiteral("Codec"))->SetValue(info.Codec);
}

void TEdFilmForm::StoreGenres()
{
    TVDM *dm = G().VDM;
    QList<QPair<qint64, bool>> marks;
    // Marks pair by index and stop at the shorter of GenreIDs and the list: 12 IDs and 10 items
    // store 10 marks.
    for (int i = 0; i < GenreIDs.size() && i < lstGenre->count(); ++i)
        marks.append({GenreIDs[i], lstGenre->Checked(i)});
    StoreFilmGenres(*dm->Sess_video, G().EditFilmID, marks);
    // The genre link table is refreshed only when open, so its views show the new marks.
    if (dm->tblCrGenre->Active())
        dm->tblCrGenre->Refresh();
}

void TEdFilmForm::finish()
{
    // QDialog's closeEvent calls reject while the dialog is visible, so a close reaches finish
    // twice. m_closed makes the second call return at once.
    if (m_closed)
        return;
    m_closed = true;
    TVDM *dm = G().VDM;
    // Genres are stored unless the record is gone, so a deleted film gets no marks written.
    guarded([&] {
        if (!m_record->CheckGone())
            StoreGenres();
    });
    // Without Save the film and its copy keep what they had; the companies grid's row is
    // written as its own grid does, or given up.
    for (TDataSet *ds : {static_cast<TDataSet *>(dm->tblFilms), static_cast<TDataSet *>(dm->tblCrFilms)})
        if (editing(ds))
            ds->Cancel();
    // An EAbort from the companies Post cancels the row silently. An EDatabaseError is shown and
    // the row is then cancelled. Any other exception propagates with the row still editing.
    if (editing(dm->tblCrCreator)) {
        try {
            dm->tblCrCreator->Post();
        } catch (const EAbort &) {
            dm->tblCrCreator->Cancel();
        } catch (const EDatabaseError &e) {
            platform::ui().error(this, e.message());
            dm->tblCrCreator->Cancel();
        }
    }
}

void TEdFilmForm::closeEvent(QCloseEvent *e)
{
    finish();
    QDialog::closeEvent(e);
}

void TEdFilmForm::reject()
{
    finish();
    QDialog::reject();
}

void TEdFilmForm::keyPressEvent(QKeyEvent *e)
{
    // Ctrl+Q closes through close, so it runs finish like any other close. Other keys go to
    // QDialog, where Escape calls reject.
    if ((e->modifiers() & Qt::ControlModifier) && e->key() == Qt::Key_Q) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace reel
