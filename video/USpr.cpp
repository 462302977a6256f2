#include "video/USpr.h"

#include "kit/editors/EditRules.h"
#include "kit/controls/Language.h"
#include "kit/reflists/RefListParts.h"
#include "kit/notes/UPreview.h"
#include "kit/controls/colorbtn.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"
#include "platform/widgets/DBImageFile.h"
#include "platform/widgets/WidgetTexts.h"
#include "video/DataModule.h"
#include "video/Guard.h"
#include "video/UFilms.h"
#include "video/UMyVar.h"
#include "video/UNewUnit.h"
#include "video/UVideo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reel {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

QPointer<TSprFormV> g_spr;

using kit::IsEditing;

} // namespace

template <class F> void TSprFormV::guarded(F &&f) { Guarded(this, std::forward<F>(f)); }

void ShowReferenceLists()
{
    kit::ShowListsWindow(g_spr, [] {
        auto *made = new TSprFormV(G().VideoForm ? G().VideoForm->parentWidget() : nullptr);
        G().SprFormCreated = true;
        return made;
    });
}

void ShowReferenceListsModal(QWidget *owner)
{
    kit::ShowListsWindowModal(g_spr, [owner] {
        auto *made = new TSprFormV(owner);
        G().SprFormCreated = true;
        return made;
    });
}

void DestroyReferenceLists()
{
    kit::CloseAndDelete(g_spr.data());
    G().SprFormCreated = false;
}

TSprFormV::TSprFormV(QWidget *owner) : QDialog(owner)
{
    build();
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));
    TMPQuery->Open();
    qPeopleFilm->Open();
    PageControl1->setCurrentIndex(0);
    platform::attachPlacement(this, QStringLiteral("VSpr"));
    // A person's notes or picture and a company's data typed into their boxes are kept on close.
    kit::PostEditsOnClose(this, [] {
        TVDM *dm = G().VDM;
        return dm ? QList<TDataSet *>{dm->tblPeople, dm->tblComCreator} : QList<TDataSet *>();
    });
}

TSprFormV::~TSprFormV()
{
    if (TVDM *dm = G().VDM) {
        if (dm->CompanyFilms == TMPQuery) {
            dm->CompanyFilms = nullptr;
            dm->OnCompanyFilmsCount = nullptr;
        }
        dm->CompaniesPageActive = false;
    }
    if (Preview)
        delete Preview.data();
}

TDBGrid *TSprFormV::PageList(int index) const
{
    const TDBGrid *lists[] = {DBGrid1, DBGrid2, DBGrid3, nullptr, DBGrid6, DBGrid4, DBGrid5, DBGrid7, nullptr};
    return index >= 0 && index < 9 ? const_cast<TDBGrid *>(lists[index]) : nullptr;
}

void TSprFormV::build()
{
    TVDM *dm = G().VDM;
    setObjectName(QStringLiteral("SprFormV"));
    setWindowTitle(QStringLiteral("Справочники каталога видеокассет"));
    setMinimumSize(640, 430);
    resize(1000, 600);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("VideoSpr"));
    Language->setSeparator(QStringLiteral(","));
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto grid = [&](const char *name, TDataSource *src, QWidget *parent, bool keys = true) {
        auto *g = kit::NewListGrid(parent, name, src);
        if (keys)
            g->OnKeyDown = [this](TDBGrid &gr, QKeyEvent *e) {
                bool used = false;
                guarded([&] { used = DBGridKeyDown(&gr, e); });
                return used;
            };
        else // no keys of its own, but its rows are deleted as everywhere: asked first
            g->OnKeyDown = [this](TDBGrid &gr, QKeyEvent *e) {
                if (!isDeleteKey(e) || gr.ReadOnly())
                    return false;
                guarded([&] { deleteRow(&gr); });
                return true;
            };
        return g;
    };
    auto check = [&](const char *name, const QString &text, const QString &field, QWidget *parent) {
        auto *c = named(new platform::widgets::TDBCheckBox(parent), name);
        c->setText(text);
        c->SetDataSource(dm->dsTypes);
        c->SetDataField(field);
        return c;
    };

    // The company's films: a row for each of its films (a company without films has none).
    TMPQuery = new TQuery(dm->Sess_video, this);
    TMPQuery->setObjectName(QStringLiteral("TMPQuery"));
    TMPQuery->SQL.Assign({QStringLiteral("SELECT Films.Name, Films.FilmLength, Films.\"Year\", Films.OriginalName, Films.ID, "
                                         "Cr_creator.FilmID, Cr_creator.CompanyID, Company.Name"),
                          QStringLiteral("FROM \"Films.db\" Films"),
                          QStringLiteral("   RIGHT OUTER JOIN \"Cr_Creator.DB\" Cr_creator"),
                          QStringLiteral("   ON  (Films.ID = Cr_creator.FilmID)  "),
                          QStringLiteral("   RIGHT OUTER JOIN \"Company.DB\" Company"),
                          QStringLiteral("   ON  (Cr_creator.CompanyID = Company.ID)  "),
                          QStringLiteral("WHERE  Company.Type = 'c' AND Films.ID IS NOT NULL"),
                          QStringLiteral("ORDER BY ") + dictionaryOrder(QStringLiteral("Films.Name"))});
    auto field = [&](TQuery *q, const char *n, TFieldType t, int size, bool visible, int width, const QString &label) {
        kit::AddQueryField(*q, n, t, size, visible, width, label);
    };
    field(TMPQuery, "Name", ftString, 80, true, 28, QStringLiteral("Название"));
    field(TMPQuery, "OriginalName", ftString, 80, true, 20, QStringLiteral("Название (оригинал)"));
    field(TMPQuery, "Year", ftInteger, 0, true, 0, QStringLiteral("Год"));
    field(TMPQuery, "FilmLength", ftString, 10, true, 0, QString());
    field(TMPQuery, "ID", ftInteger, 0, false, 0, QString());
    field(TMPQuery, "FilmID", ftInteger, 0, false, 0, QString());
    field(TMPQuery, "CompanyID", ftInteger, 0, false, 0, QString());
    field(TMPQuery, "Name_1", ftString, 50, false, 0, QString());
    TMPQuery->Filter = QStringLiteral("companyID = -1");
    TMPQuery->Filtered = true;
    TMPQuery->AfterScroll = [this](TDataSet &) { TMPQueryAfterScroll(); };
    TMPQuery->AfterOpen = [this](TDataSet &) { TMPQueryAfterScroll(); };
    dsTMP = new TDataSource(this);
    dsTMP->setObjectName(QStringLiteral("dsTMP"));
    dsTMP->SetDataSet(TMPQuery);

    qPeopleFilm = new TQuery(dm->Sess_video, this);
    qPeopleFilm->setObjectName(QStringLiteral("qPeopleFilm"));
    qPeopleFilm->SQL.Assign({QStringLiteral("SELECT distinct Films.Name, Films.FilmLength, Films.\"Year\", Films.OriginalName, Films.ID"),
                             QStringLiteral("FROM \"Films.db\" Films"),
                             QStringLiteral("   RIGHT OUTER JOIN \"Cr_people.DB\" Cr_people"),
                             QStringLiteral("   ON  (Films.ID = Cr_people.ID)  "),
                             QStringLiteral("WHERE  Cr_people.PeopleID = :ID AND Films.ID IS NOT NULL"),
                             QStringLiteral("ORDER BY ") + dictionaryOrder(QStringLiteral("Films.Name"))});
    field(qPeopleFilm, "Name", ftString, 80, true, 28, QStringLiteral("Название"));
    field(qPeopleFilm, "OriginalName", ftString, 80, true, 20, QStringLiteral("Название (оригинал)"));
    field(qPeopleFilm, "Year", ftInteger, 0, true, 0, QStringLiteral("Год"));
    field(qPeopleFilm, "FilmLength", ftString, 10, true, 0, QString());
    field(qPeopleFilm, "ID", ftInteger, 0, false, 0, QString());
    qPeopleFilm->SetDataSource(dm->dsPeople);
    dsPeopleFilm = new TDataSource(this);
    dsPeopleFilm->setObjectName(QStringLiteral("dsPeopleFilm"));
    dsPeopleFilm->SetDataSet(qPeopleFilm);
    dm->CompanyFilms = TMPQuery;
    dm->OnCompanyFilmsCount = [this](int n) {
        if (lblCnt)
            lblCnt->setText(QString::number(n));
        TMPQueryAfterScroll();
    };

    auto *root = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->setTabPosition(QTabWidget::South);
    const char *pageNames[] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5",
                               "TabSheet6", "TabSheet7", "TabSheet8", "TabSheet9"};
    const QStringList captions{QStringLiteral("1. Люди"), QStringLiteral("2. Кинокомпании"), QStringLiteral("3. Жанры"),
                               QStringLiteral("4. Серии"), QStringLiteral("5. Адресаты/Состояния"), QStringLiteral("6. Издатели"),
                               QStringLiteral("7. Специальности"), QStringLiteral("8. Типы кассет"), QStringLiteral("9. Прочее")};
    for (int i = 0; i < 9; ++i) {
        QWidget *p = named(new QWidget(PageControl1), pageNames[i]);
        Pages << p;
        PageControl1->addTab(p, captions[i]);
    }
    root->addWidget(PageControl1, 1);

    {   // People.
        auto *h = new QHBoxLayout(Pages[0]);
        DBGrid1 = grid("DBGrid1", dm->dsPeople, Pages[0]);
        h->addWidget(DBGrid1, 2);
        auto *v = new QVBoxLayout();
        auto *top = new QHBoxLayout();
        DBJPEGImage1 = named(new platform::widgets::TDBJPEGImage(Pages[0]), "DBJPEGImage1");
        DBJPEGImage1->SetDataSource(dm->dsPeople);
        DBJPEGImage1->SetDataField(QStringLiteral("Image"));
        DBJPEGImage1->Stretch = true;
        DBJPEGImage1->setFixedSize(120, 150);
        DBJPEGImage1->setFrameShape(QFrame::StyledPanel);
        top->addWidget(DBJPEGImage1);
        auto *pb = new QVBoxLayout();
        BitBtn1 = kit::NewListButton(Pages[0], "BitBtn1", QStringLiteral("Загрузить"), [this] { BitBtn1Click(); });
        BitBtn2 = kit::NewListButton(Pages[0], "BitBtn2", QStringLiteral("Очистить"), [this] { BitBtn2Click(); });
        BitBtn3 = kit::NewListButton(Pages[0], "BitBtn3", QStringLiteral("Посмотреть"), [this] { BitBtn3Click(); });
        for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3})
            pb->addWidget(b);
        pb->addStretch();
        top->addLayout(pb);
        DBMemo1 = named(new platform::widgets::TDBMemo(Pages[0]), "DBMemo1");
        DBMemo1->SetDataSource(dm->dsPeople);
        DBMemo1->SetDataField(QStringLiteral("Note"));
        top->addWidget(DBMemo1, 1);
        v->addLayout(top);
        DBGridEh1 = grid("DBGridEh1", dsPeopleFilm, Pages[0], false);
        DBGridEh1->SetReadOnly(true);
        v->addWidget(DBGridEh1, 1);
        h->addLayout(v, 3);
    }
    {   // Film companies.
        auto *h = new QHBoxLayout(Pages[1]);
        auto *left = new QVBoxLayout();
        DBGrid2 = grid("DBGrid2", dm->dsCreator, Pages[1]);
        left->addWidget(DBGrid2, 1);
        auto *c = new QHBoxLayout();
        c->addWidget(named(new QLabel(QStringLiteral("Страна"), Pages[1]), "lblCountry"));
        DBLookupComboboxEh1 = named(new platform::widgets::TDBLookupComboBox(Pages[1]), "DBLookupComboboxEh1");
        DBLookupComboboxEh1->SetListSource(dm->dsCountry);
        DBLookupComboboxEh1->SetListFields(QStringLiteral("ID"), QStringLiteral("Name"));
        DBLookupComboboxEh1->SetDataSource(dm->dsCreator);
        DBLookupComboboxEh1->SetDataField(QStringLiteral("CountryID"));
        DBLookupComboboxEh1->OnNotInList = kit::AddToListBox([] { return G().Settings.AddSprQuery; }, Language);
        c->addWidget(DBLookupComboboxEh1, 1);
        left->addLayout(c);
        h->addLayout(left, 2);
        auto *right = new QVBoxLayout();
        DBGrid8 = grid("DBGrid8", dsTMP, Pages[1], false);
        DBGrid8->SetReadOnly(true);
        DBGrid8->OnDblClick = [this](TDBGrid &) { guarded([&] { cmdEditClick(); }); };
        right->addWidget(DBGrid8, 1);
        auto *b = new QHBoxLayout();
        b->addWidget(named(new QLabel(QStringLiteral("Фильмов"), Pages[1]), "lblFilms"));
        lblCnt = named(new QLabel(QStringLiteral("0"), Pages[1]), "lblCnt");
        b->addWidget(lblCnt);
        b->addStretch();
        cmdNew = kit::NewListButton(Pages[1], "cmdNew", QStringLiteral("Добавить"), [this] { cmdNewClick(); });
        cmdEdit = kit::NewListButton(Pages[1], "cmdEdit", QStringLiteral("Редактировать"), [this] { cmdEditClick(); });
        cmdDel = kit::NewListButton(Pages[1], "cmdDel", QStringLiteral("Удалить"), [this] { cmdDelClick(); });
        cmdNew->setToolTip(QStringLiteral("Ctrl+N"));
        cmdEdit->setToolTip(QStringLiteral("Ctrl+E"));
        cmdDel->setToolTip(QStringLiteral("Ctrl+D"));
        for (QPushButton *x : {cmdNew, cmdEdit, cmdDel})
            b->addWidget(x);
        right->addLayout(b);
        h->addLayout(right, 3);
    }
    auto single = [&](int page, TDBGrid *g) {
        auto *h = new QHBoxLayout(Pages[page]);
        h->addWidget(g, 1);
        return h;
    };
    DBGrid3 = grid("DBGrid3", dm->dsGenres, Pages[2]);
    single(2, DBGrid3);
    DBGridEh2 = grid("DBGridEh2", dm->dsSeries, Pages[3], false);
    single(3, DBGridEh2);
    DBGrid6 = grid("DBGrid6", dm->dsStates, Pages[4]);
    kit::PaintColorColumn(*DBGrid6);
    DBGrid6->OnCellClick = [this](TDBGrid &, const QModelIndex &) { guarded([&] { DBGrid6CellClick(); }); };
    single(4, DBGrid6);
    DBGrid4 = grid("DBGrid4", dm->dsPublisher, Pages[5]);
    single(5, DBGrid4);
    DBGrid5 = grid("DBGrid5", dm->dsSpec, Pages[6]);
    single(6, DBGrid5);
    {   // Cassette types.
        DBGrid7 = grid("DBGrid7", dm->dsTypes, Pages[7]);
        auto *h = single(7, DBGrid7);
        auto *g = named(new QGroupBox(QStringLiteral("Отображать поля1"), Pages[7]), "grpFields");
        auto *v = new QVBoxLayout(g);
        chkLabel = check("chkLabel", QStringLiteral("Метка1"), QStringLiteral("ShowLabel"), g);
        chkSpeed = check("chkSpeed", QStringLiteral("Скорость1"), QStringLiteral("ShowSpeed"), g);
        v->addWidget(chkLabel);
        v->addWidget(chkSpeed);
        auto *tabs = named(new QGroupBox(QStringLiteral(" Закладки 1"), g), "grpTabs");
        auto *tv = new QVBoxLayout(tabs);
        chkMainTab = check("chkMainTab", QStringLiteral("Общие1"), QStringLiteral("ShowMainT"), tabs);
        chkDigitalTab = check("chkDigitalTab", QStringLiteral("Digital1"), QStringLiteral("ShowDigiT"), tabs);
        chkNoteTab = check("chkNoteTab", QStringLiteral("Примечания1"), QStringLiteral("ShowNoteT"), tabs);
        for (auto *c : {chkMainTab, chkDigitalTab, chkNoteTab})
            tv->addWidget(c);
        v->addWidget(tabs);
        v->addStretch();
        h->addWidget(g);
    }
    {   // Other: places, positions, parameters and their values.
        auto *g = new QGridLayout(Pages[8]);
        g->addWidget(named(new QLabel(QStringLiteral("Местоположения"), Pages[8]), "lblPlaces"), 0, 0, 1, 2);
        g->addWidget(named(new QLabel(QStringLiteral("Дополнительные параметры"), Pages[8]), "lblParams"), 0, 2, 1, 2);
        DBGrid9 = grid("DBGrid9", dm->dsVPlace, Pages[8]);
        DBGrid10 = grid("DBGrid10", dm->dsVPos, Pages[8]);
        DBGrid11 = grid("DBGrid11", dm->dsParams, Pages[8]);
        DBGrid12 = grid("DBGrid12", dm->dsParamValue, Pages[8]);
        g->addWidget(DBGrid9, 1, 0);
        g->addWidget(DBGrid10, 1, 1);
        g->addWidget(DBGrid11, 1, 2);
        g->addWidget(DBGrid12, 1, 3);
    }

    auto *bottom = new QHBoxLayout();
    cmdExit = kit::NewListButton(this, "cmdExit", QStringLiteral("Выход"), [this] { cmdExitClick(); });
    cmdExit->setToolTip(QStringLiteral("Ctrl+Q"));
    cmdAdd = kit::NewListButton(this, "cmdAdd", QStringLiteral("Добавить"), [this] { cmdAddClick(); });
    cmdAdd->setToolTip(QStringLiteral("Ctrl+Enter"));
    cmdAdd->setEnabled(false);
    eName = named(new QLineEdit(this), "eName");
    connect(eName, &QLineEdit::textChanged, this, [this] { guarded([&] { eNameChange(); }); });
    kit::AddOnEnter(eName, [this] {
        if (cmdAdd->isEnabled())
            guarded([&] { cmdAddClick(); });
    });
    bottom->addWidget(named(new QLabel(QStringLiteral("Записей"), this), "lblRecords"));
    dbStat = named(new QLabel(QStringLiteral("0"), this), "dbStat");
    dbStat->setMinimumWidth(50);
    bottom->addWidget(dbStat);
    bottom->addWidget(eName, 1);
    bottom->addWidget(cmdAdd);
    bottom->addWidget(cmdExit);
    root->addLayout(bottom);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { guarded([&] { PageControl1Change(); }); });
    installEventFilter(this);
}

void TSprFormV::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    guarded([&] { PageControl1Change(); });
}

void TSprFormV::refreshStat()
{
    if (TDBGrid *g = PageList(PageControl1->currentIndex()); g && g->DataSet() && g->DataSet()->Active())
        dbStat->setText(QString::number(g->DataSet()->RecordCount()));
}

void TSprFormV::PageControl1Change()
{
    TVDM *dm = G().VDM;
    if (PageControl1->currentIndex() == 1) {
        dm->CompaniesPageActive = true;
        dm->tblComCreatorAfterScroll();
    } else {
        dm->CompaniesPageActive = false;
    }
    refreshStat();
}

void TSprFormV::eNameChange()
{
    const QString t = eName->text();
    cmdAdd->setEnabled(!t.isEmpty());
    TDBGrid *g = PageList(PageControl1->currentIndex());
    if (t.isEmpty() || !g || !g->DataSet() || !g->DataSet()->Active() || g->ColumnCount() == 0)
        return;
    kit::LocatePrefix(g->DataSet(), g->ColumnField(0), t);
}

void TSprFormV::cmdAddClick()
{
    TVDM *dm = G().VDM;
    const int page = PageControl1->currentIndex();
    const std::pair<TDataSet *, const char *> targets[] = {
        {dm->tblPeople, "Name"},   {dm->tblComCreator, "Name"}, {dm->tblGenres, "Genre"}, {dm->tblSeries, "SerieName"},
        {dm->tblStates, "State"},  {dm->tblComPublish, "Name"}, {dm->tblSpec, "Specialty"}, {dm->tblTypes, "Type"}};
    if (page < 0 || page >= 8)
        return; // nothing to add on the "other" page
    const QString name = kit::NameToAdd(this, Language, eName->text());
    if (name.isEmpty())
        return;
    kit::AppendText(*targets[page].first, QLatin1String(targets[page].second), name);
    eName->clear();
    refreshStat();
}

void TSprFormV::cmdExitClick() { close(); }

bool TSprFormV::DBGridKeyDown(TDBGrid *grid, QKeyEvent *e)
{
    TDataSet *ds = grid->DataSet();
    if (!ds)
        return false;
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        if (IsEditing(ds))
            ds->Post();
        refreshStat();
        return false; // the grid moves on as usual
    }
    if (isDeleteKey(e)) {
        deleteRow(grid);
        return true;
    }
    return false;
}

bool TSprFormV::isDeleteKey(const QKeyEvent *e)
{
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    return e->key() == Qt::Key_Delete && mods == Qt::ControlModifier;
}

void TSprFormV::deleteRow(TDBGrid *grid)
{
    TDataSet *ds = grid->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    TVDM *dm = G().VDM;
    // A company asks its own question (its films go with it); every other row is asked for
    // here, a parameter too, whose offered values and cassette values go with it.
    if (ds == dm->tblComCreator)
        dm->DeleteCompany();
    else if (platform::ui().confirm(this, platform::widgets::widgetText(QStringLiteral("NavDeleteQ"), QStringLiteral("Delete record?")))) {
        if (ds == dm->tblParams)
            dm->DeleteParam();
        else
            ds->Delete();
    }
    refreshStat();
    dm->RowsDeleted.Announce();
}

void TSprFormV::keyPressEvent(QKeyEvent *e)
{
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (mods == Qt::ControlModifier) {
        if (const int page = kit::DigitPage(e->key()); page >= 0 && e->key() != Qt::Key_0) {
            if (page < PageControl1->count()) {
                if (PageControl1->currentIndex() == page)
                    guarded([&] { PageControl1Change(); });
                PageControl1->setCurrentIndex(page);
            }
            return;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && cmdAdd->isEnabled()) {
            guarded([&] { cmdAddClick(); });
            return;
        }
        if (e->key() == Qt::Key_Q) {
            guarded([&] { cmdExitClick(); });
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

bool TSprFormV::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->modifiers() & Qt::ControlModifier)
            && ((k->key() >= Qt::Key_1 && k->key() <= Qt::Key_9) || k->key() == Qt::Key_Q || k->key() == Qt::Key_Return
                || k->key() == Qt::Key_Enter))
            event->accept();
    }
    return QDialog::eventFilter(watched, event);
}

void TSprFormV::TMPQueryAfterScroll()
{
    const bool rows = TMPQuery->Active() && !TMPQuery->IsEmpty();
    cmdEdit->setEnabled(rows);
    cmdDel->setEnabled(rows);
}

void TSprFormV::reopenFilms(const QVariant &locateId)
{
    TMPQuery->Close();
    TMPQuery->Open();
    G().VDM->tblComCreatorAfterScroll();
    if (!locateId.isNull())
        TMPQuery->Locate(QStringLiteral("ID"), locateId);
    TMPQueryAfterScroll();
}

void TSprFormV::cmdNewClick()
{
    TReelGlobals &g = G();
    g.FilmOnlyMode = true;
    try {
        TNewUnitForm adder(this);
        adder.exec();
    } catch (...) {
        g.FilmOnlyMode = false;
        throw;
    }
    g.FilmOnlyMode = false;
    reopenFilms();
}

void TSprFormV::cmdEditClick()
{
    if (!TMPQuery->Active() || TMPQuery->IsEmpty())
        return;
    TReelGlobals &g = G();
    TVDM *dm = g.VDM;
    g.FilmOnlyMode = true;
    // The film table follows the chosen film of this list while its editor is open.
    dm->tblFilms->SetMasterSource(dsTMP);
    dm->tblFilms->MasterFields = QStringLiteral("FilmID");
    g.EditFilmID = TMPQuery->FieldValue(QStringLiteral("ID")).toLongLong();
    auto restore = [&] {
        dm->tblFilms->SetMasterSource(dm->dsCrFilms);
        dm->tblFilms->MasterFields = QStringLiteral("FilmID");
        dm->tblCrCreator->SetMasterSource(dm->dsFilms);
        dm->tblCrCreator->MasterFields = QStringLiteral("ID");
        g.FilmOnlyMode = false;
    };
    try {
        TEdFilmForm editor(this);
        editor.exec();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    reopenFilms(g.EditFilmID);
}

void TSprFormV::cmdDelClick()
{
    if (!TMPQuery->Active() || TMPQuery->IsEmpty())
        return;
    const QString text = Language->GetMessageText(QStringLiteral("VDEL4")) + QStringLiteral(" '")
                         + TMPQuery->FieldValue(QStringLiteral("Name")).toString() + QStringLiteral("' ")
                         + Language->GetMessageText(QStringLiteral("VMAddFilm"));
    if (!(platform::ui().message(this, text, platform::MsgIcon::Warning, platform::BtnOk | platform::BtnCancel,
                                 Language->GetMessageText(QStringLiteral("VFDel2")))
          & platform::BtnOk))
        return;
    TVDM *dm = G().VDM;
    dm->DeleteFilm(TMPQuery->FieldValue(QStringLiteral("ID")).toLongLong());
    if (dm->ContQuery->Active()) {
        dm->ContQuery->Close();
        dm->ContQuery->Open();
    }
    reopenFilms();
    dm->RowsDeleted.Announce();
}

void TSprFormV::DBGrid6CellClick()
{
    if (kit::IsColorCell(*DBGrid6, DBGrid6->currentIndex()))
        kit::ChooseRowColor(this, *G().VDM->tblStates);
}

void TSprFormV::BitBtn1Click()
{
    kit::LoadPictureFile(this, *DBJPEGImage1, Language->GetMessageText(QStringLiteral("JPGFilter")));
}

void TSprFormV::BitBtn2Click() { kit::ClearPicture(*G().VDM->tblPeople, QStringLiteral("Image")); }

void TSprFormV::BitBtn3Click()
{
    kit::TfrmPreview::ShowPicture(Preview, kit::TPreviewOption::OnPanel | kit::TPreviewOption::KeepsPosition, this,
                                  G().VDM->dsPeople);
}

void TSprFormV::closeEvent(QCloseEvent *e)
{
    kit::TfrmPreview::CloseWith(Preview, this);
    G().VDM->CompaniesPageActive = false;
    QDialog::closeEvent(e);
}

} // namespace reel
