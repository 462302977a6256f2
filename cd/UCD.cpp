#include "cd/UCD.h"

#include "catalogs/SettingsCatalogue.h"
#include "cd/CdLogic.h"
#include "cd/CdReport.h"
#include "cd/DataModule.h"
#include "cd/UEditCD.h"
#include "cd/UFilter.h"
#include "cd/UMyVar.h"
#include "cd/UState.h"
#include "kit/Lending.h"
#include "kit/RowsGone.h"
#include "kit/Language.h"
#include "kit/ListOrder.h"
#include "kit/ListLayout.h"
#include "kit/ListWidgets.h"
#include "kit/ListWindow.h"
#include "kit/UPreview.h"
#include "kit/mx_formcaption.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace disc {

using namespace platform::db;
using platform::widgets::TDBGrid;

template <class F> void TCDForm::guarded(F &&f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        platform::ui().error(this, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

TCDForm::TCDForm(QWidget *parent) : QWidget(parent)
{
    TDiscGlobals &g = G();
    TCDDM *dm = g.CDDM;
    buildForm();
    LoadSettings();
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));
    dm->ContentsActive = false;
    guarded([&] { RefreshLetterTabs(); });
    g.FilterShown = false;
    PageControl1->setVisible(g.Settings.ShowAddCDInfo);
    kit::SetupDetailPages(PageControl1, {g.Settings.CDInfo, g.Settings.CDContent, g.Settings.CDNote}, 3);
    g.FltrAllText = Msg(QStringLiteral("FltrAll"));
    ResetCdFilter(g.Filter, g.FltrAllText);
    Panel5->setText(Msg(QStringLiteral("MFltOff")));
    dm->MainWindow = this;
    kit::FollowDeletes(dm->RowsDeleted, this, [this] {
        guarded([&] {
            ReopenList();
            RefreshCount();
        });
    });
    guarded([&] {
        LoadGridSettings();
        PutOverdueFirst();
        ApplyGridSettings();
    });
    guarded([&] { PageControl1Change(); });
    RefreshCount();
    platform::attachPlacement(this, QStringLiteral("CDMain"));
}

TCDForm::~TCDForm()
{
    delete FilterForm;
    delete Preview;
    if (TCDDM *dm = G().CDDM)
        if (dm->MainWindow == this)
            dm->MainWindow = nullptr;
}

QString TCDForm::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TCDForm::RefreshLetterTabs()
{
    kit::RefillLetterTabs(TabControl1, *G().CDDM->Sess_cd,
                          QStringLiteral("select Distinct substr(Band, 1, 1) as FirstLetter from Bands"));
}

void TCDForm::buildForm()
{
    TCDDM *dm = G().CDDM;
    setObjectName(QStringLiteral("CDForm"));
    setWindowTitle(QStringLiteral("Аудио"));
    setMinimumSize(640, 480);
    resize(900, 640);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("CDMain"));
    Language->setSeparator(QStringLiteral(","));
    FormCaption1 = new kit::TMX_FormCaption(this);
    FormCaption1->setObjectName(QStringLiteral("FormCaption1"));

    auto *outer = new QVBoxLayout(this);
    auto *root = new QHBoxLayout();
    outer->addLayout(root, 1);
    auto *left = new QVBoxLayout();
    root->addLayout(left, 1);

    TabControl1 = kit::NewLetterTabs(this);
    left->addWidget(TabControl1);

    const kit::TListArea area = kit::NewListArea(this, QStringLiteral("DBGrid1"), QStringLiteral("PageControl1"), dm->dsCD);
    DBGrid1 = area.Grid;
    DBGrid1->SetRowHeight(15);
    PageControl1 = area.Pages;
    left->addWidget(area.Split, 1);


    TabSheet1 = new QWidget();
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    {
        auto *h = new QHBoxLayout(TabSheet1);
        auto *form = new QFormLayout();
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        const std::tuple<const char *, const char *, TDataSource *, const char *> rows[] = {
            {"lblNumber", "Номер:", dm->dsDisc, "DiscNum"},  {"lblName", "Название:", dm->dsDisc, "Name"},
            {"lblPublisher", "Издатель:", dm->dsCD, "Publisher"}, {"lblYear", "Год:", dm->dsDisc, "Year"},
            {"lblTime", "Время:", dm->dsDisc, "Time"},      {"lblCDDBSN", "CDDB ID:", dm->dsDisc, "CDDBSN"},
            {"lblType", "Тип носителя:", dm->dsDisc, "SType"}};
        for (const auto &[name, text, src, fieldName] : rows)
            form->addRow(kit::NewNamedLabel(TabSheet1, QLatin1String(name), QString::fromUtf8(text)),
                         kit::NewFieldText(TabSheet1, src, QLatin1String(fieldName)));
        h->addLayout(form, 3);
        DBJPEGImage1 = new platform::widgets::TDBJPEGImage(TabSheet1);
        DBJPEGImage1->setObjectName(QStringLiteral("DBJPEGImage1"));
        DBJPEGImage1->Stretch = true;
        DBJPEGImage1->setMinimumSize(140, 140);
        DBJPEGImage1->SetDataSource(dm->dsDisc);
        DBJPEGImage1->SetDataField(QStringLiteral("Cover"));
        h->addWidget(DBJPEGImage1, 1);
    }
    PageControl1->addTab(TabSheet1, QStringLiteral("Подробности"));
    TabSheet2 = new QWidget();
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    {
        auto *v = new QVBoxLayout(TabSheet2);
        DBGrid2 = kit::NewDetailGrid(TabSheet2, QStringLiteral("DBGrid2"), dm->dsCont);
        v->addWidget(DBGrid2);
    }
    PageControl1->addTab(TabSheet2, QStringLiteral("Содержание"));
    TabSheet3 = new QWidget();
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    {
        auto *v = new QVBoxLayout(TabSheet3);
        DBNote = new platform::widgets::TDBRichView(TabSheet3);
        DBNote->setObjectName(QStringLiteral("DBNote"));
        DBNote->SetDataSource(dm->dsInfo);
        DBNote->SetDataField(QStringLiteral("Info"));
        v->addWidget(DBNote);
    }
    PageControl1->addTab(TabSheet3, QStringLiteral("Примечания"));
    // Stands in when every page is switched off.
    TabSheetNone = new QWidget();
    TabSheetNone->setObjectName(QStringLiteral("TabSheetNone"));
    PageControl1->addTab(TabSheetNone, QString());

    auto *buttons = new QVBoxLayout();
    root->addLayout(buttons);
    aEdit = kit::NewFormAction(this, QStringLiteral("aEdit"), QStringLiteral("Редактировать"), QKeySequence(Qt::Key_F4));
    aNew = kit::NewFormAction(this, QStringLiteral("aNew"), QStringLiteral("Добавить"), QKeySequence(Qt::Key_Insert));
    aState = kit::NewFormAction(this, QStringLiteral("aState"), QStringLiteral("Состояние"), QKeySequence(Qt::Key_F6));
    aDelete = kit::NewFormAction(this, QStringLiteral("aDelete"), QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aFilter = kit::NewFormAction(this, QStringLiteral("aFilter"), QStringLiteral("Фильтр"));
    aPrint = kit::NewFormAction(this, QStringLiteral("aPrint"), QStringLiteral("Печать"));
    aClose = kit::NewFormAction(this, QStringLiteral("aClose"), QStringLiteral("Выход"));
    aGridSetup = kit::NewFormAction(this, QStringLiteral("aGridSetup"), QStringLiteral("Вид..."));
    mCopy = kit::NewFormAction(this, QStringLiteral("mCopy"), QStringLiteral("Копировать"));
    mSelectAll = kit::NewFormAction(this, QStringLiteral("mSelectAll"), QStringLiteral("Выделить всё"));
    mSaveAs = kit::NewFormAction(this, QStringLiteral("mSaveAs"), QStringLiteral("Сохранить как ..."));
    N6 = kit::NewFormAction(this, QStringLiteral("N6"), QStringLiteral("Печать"));
    cmdEdit = kit::NewColumnButton(this, buttons, QStringLiteral("cmdEdit"), QStringLiteral("Редактировать"));
    cmdAdd = kit::NewColumnButton(this, buttons, QStringLiteral("cmdAdd"), QStringLiteral("Добавить"));
    cmdState = kit::NewColumnButton(this, buttons, QStringLiteral("cmdState"), QStringLiteral("Состояние"));
    cmdDelete = kit::NewColumnButton(this, buttons, QStringLiteral("cmdDelete"), QStringLiteral("Удалить"));
    buttons->addSpacing(12);
    cmdFilter = kit::NewColumnButton(this, buttons, QStringLiteral("cmdFilter"), QStringLiteral("Фильтр"));
    cmdPrint = kit::NewColumnButton(this, buttons, QStringLiteral("cmdPrint"), QStringLiteral("Печать"));
    buttons->addStretch();
    cmdExit = kit::NewColumnButton(this, buttons, QStringLiteral("cmdExit"), QStringLiteral("Выход"));

    auto *status = new QHBoxLayout();
    lblCatalog = kit::NewNamedLabel(this, QStringLiteral("lblCatalog"), QStringLiteral("Фонотека"));
    Panel5 = kit::NewNamedLabel(this, QStringLiteral("Panel5"), QStringLiteral("Фильтр выключен"));
    lblCountText = kit::NewNamedLabel(this, QStringLiteral("lblCountText"), QStringLiteral("    Количество  -  "));
    lblCount = kit::NewNamedLabel(this, QStringLiteral("lblCount"), QStringLiteral("0"));
    for (QLabel *l : {lblCatalog, Panel5})
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->addWidget(lblCatalog);
    status->addWidget(Panel5);
    status->addSpacing(16);
    status->addWidget(lblCountText);
    status->addWidget(lblCount);
    status->addStretch();
    outer->addLayout(status);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({aEdit, aNew, aDelete, aState});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({mCopy, mSelectAll, mSaveAs});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(aGridSetup);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(N6);

    auto bind = [&](QAction *a, void (TCDForm::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    bind(aEdit, &TCDForm::cmdEditClick);
    bind(aNew, &TCDForm::cmdAddClick);
    bind(aState, &TCDForm::cmdStateClick);
    bind(aDelete, &TCDForm::cmdDeleteClick);
    bind(aPrint, &TCDForm::cmdPrintClick);
    bind(aFilter, &TCDForm::cmdFilterClick);
    bind(aClose, &TCDForm::cmdExitClick);
    bind(aGridSetup, &TCDForm::aGridSetupExecute);
    bind(mCopy, &TCDForm::mCopyClick);
    bind(mSelectAll, &TCDForm::mSelectAllClick);
    bind(mSaveAs, &TCDForm::mSaveAsClick);
    bind(N6, &TCDForm::N6Click);
    const std::pair<QPushButton *, QAction *> links[] = {{cmdEdit, aEdit},     {cmdAdd, aNew},       {cmdState, aState},
                                                         {cmdDelete, aDelete}, {cmdPrint, aPrint},   {cmdFilter, aFilter},
                                                         {cmdExit, aClose}};
    for (const auto &[b, a] : links)
        connect(b, &QPushButton::clicked, a, &QAction::trigger);

    connect(TabControl1, &QTabBar::currentChanged, this, [this](int i) { guarded([&] { TabControl1Change(i); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { guarded([&] { PageControl1Change(); }); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    DBGrid1->OnDblClick = [this](TDBGrid &) { guarded([&] { cmdEditClick(); }); };
    DBGrid1->OnSortMarkingChanged = [this](TDBGrid &) { guarded([&] { DBGrid1SortMarkingChanged(); }); };
    DBGrid1->OnColumnMoved = [this](TDBGrid &, int, int) { guarded([&] { DBGrid1ColumnMoved(); }); };
    DBGrid1->OnColWidthsChanged = [this](TDBGrid &) { guarded([&] { DBGrid1ColWidthsChanged(); }); };
    kit::ColorListRows(*DBGrid1, QStringLiteral("LColor"), [] { return G().Settings.OutAudioColor; });
    connect(DBJPEGImage1, &platform::widgets::TDBJPEGImage::DblClick, this,
            [this] { guarded([&] { DBJPEGImage1DblClick(); }); });
    ListLayout = std::make_unique<kit::TListLayout>(Layout, DBGrid1, dm->MainQuery, CdLayoutNames(), &CdOrderFields,
                                                    [this](const QString *order) { ReopenList(order); });
}

void TCDForm::LoadSettings()
{
    TDiscGlobals &g = G();
    TCdSettings &s = g.Settings;
    platform::Settings st;
    auto b = [&](const char *n, bool d) { return st.ReadBool(QLatin1String(n), d); };
    auto i = [&](const char *n, int d) { return st.ReadInteger(QLatin1String(n), d); };
    auto str = [&](const char *n, const char *d) { return st.ReadString(QLatin1String(n), QLatin1String(d)).left(255); };
    s.CDInfo = b("CDInfo", true);
    s.CDContent = b("CDContent", true);
    s.CDNote = b("CDNote", true);
    s.ShowAddCDInfo = b("ShowAddCDInfo", true);
    s.AddQuery = b("AddQuery", true);
    s.AddEmpty = b("AddEmpty", true);
    g.CurLanguage = catalogs::readString(st, QStringLiteral("CurLanguage"));
    s.DefaultCDState = catalogs::readInteger(st, QStringLiteral("DefaultCDState"));
    s.OutAudioColor = i("OutAudioColor", 255);
    s.AddSprQuery = b("AddSprQuery", true);
    s.OutFirst = b("OutFirst", true);
    s.CDDBServer = str("CDDBServer", "gnudb.gnudb.org");
    s.CDDBPort = str("CDDBPort", "8880");
    s.HTTPPort = str("HTTPPort", "80");
    s.CGIPath = str("CGIPath", "/~cddb/cddb.cgi");
    s.ProxyServer = str("ProxyServer", "");
    s.ProxyPort = str("ProxyPort", "");
    s.ProxyUser = str("ProxyUser", "");
    s.CDDBProt = i("CDDBProt", 1) & 0xff;
    s.UseProxy = b("UseProxy", false);
    s.UseProxyAut = b("UseProxyAut", false);
    g.FontName = st.ReadString(QStringLiteral("FontName"), QStringLiteral("Arial"));
    g.FontSize = i("FontSize", 8);
    g.FontStyle = i("FontStyle", 0) & 0xff;
}

void TCDForm::SaveSettings()
{
    platform::Settings st;
    st.WriteBool(QStringLiteral("AddQuery"), G().Settings.AddQuery);
}

void TCDForm::RefreshCount()
{
    TQuery *q = G().CDDM->MainQuery;
    const int count = q->Active() ? q->RecordCount() : 0;
    lblCount->setText(QString::number(count));
}

void TCDForm::ReopenList(const QString *order)
{
    TCDDM *dm = G().CDDM;
    TQuery *q = dm->MainQuery;
    const QVariant id = q->Active() && !q->IsEmpty() ? q->FieldValue(QStringLiteral("DiscID")) : QVariant();
    const TSqlPart where = BuildCdWhere(G().Filter, G().FltrAllText);
    dm->ReopenMainQuery([&] {
        q->Close();
        q->SQL[kWhereLine] = where.Sql;
        if (order)
            q->SQL[kOrderLine] = *order;
        kit::BindWhere(*q, where);
        q->Open();
    });
    if (!id.isNull())
        q->Locate(QStringLiteral("DiscID"), id);
}

void TCDForm::ApplyFilter()
{
    platform::widgets::ColumnEventsDetached detach(*DBGrid1);
    bool any = false;
    BuildCdWhere(G().Filter, G().FltrAllText, &any);
    Panel5->setText(Msg(any ? QStringLiteral("MFltOn") : QStringLiteral("MFltOff")));
    // The filter window may have changed or cleared the band's letter.
    const auto &band = G().Filter.Band;
    kit::ShowLetterTab(TabControl1, band.Negate || band.CondText == G().FltrAllText ? QString() : band.CondText);
    try {
        ReopenList();
    } catch (...) {
        RefreshCount();
        throw;
    }
    RefreshCount();
}

void TCDForm::LoadGridSettings()
{
    ListLayout->Load(Msg(QStringLiteral("AudioGS")), Language->Separator());
}

void TCDForm::SaveGridSettings()
{
    ListLayout->Save();
}

void TCDForm::PutOverdueFirst()
{
    ListLayout->PutOverdueFirst(G().Settings.OutFirst);
}

void TCDForm::ApplyGridSettings()
{
    ListLayout->Apply();
    RefreshCount();
}

void TCDForm::DBGrid1SortMarkingChanged()
{
    try {
        ListLayout->SortMarkingChanged();
    } catch (const EDatabaseError &) {
        RefreshCount();
        platform::ui().error(this, Msg(QStringLiteral("SortMark")));
    }
}

void TCDForm::DBGrid1ColumnMoved()
{
    ListLayout->ColumnMoved(this);
}

void TCDForm::DBGrid1ColWidthsChanged()
{
    ListLayout->ColWidthsChanged(this);
}

void TCDForm::aGridSetupExecute()
{
    ListLayout->Setup(this, LanguageFile(), G().Settings.OutFirst);
}

void TCDForm::TabControl1Change(int index)
{
    TDiscGlobals &g = G();
    g.Filter.Band.CondText = index > 0 ? TabControl1->tabText(index) : g.FltrAllText;
    g.Filter.Band.Negate = false;
    if (FilterForm)
        FilterForm->ShowBand(g.Filter.Band.CondText);
    ApplyFilter();
}

void TCDForm::PageControl1Change()
{
    TCDDM *dm = G().CDDM;
    if (!dm->tblDisc->Active() || dm->tblDisc->IsEmpty())
        return;
    dm->ContentsActive = PageControl1->currentWidget() == TabSheet2 && PageControl1->isVisibleTo(this);
    dm->tblDiscAfterScroll();
}

void TCDForm::cmdAddClick()
{
    TDiscGlobals &g = G();
    TCDDM *dm = g.CDDM;
    const bool contents = dm->ContentsActive;
    dm->ContentsActive = false;
    const QString number = NextDiscNumber(dm->Sess_cd->SelectValue(MaxDiscNumberSql()));
    // The editor works on the new disc even when the filter or letter tab hides it.
    kit::AddThroughDetachedTable(
        dm->tblDisc, dm->MainQuery, QStringLiteral("DiscID"),
        [&](TTable &t) {
            t.FieldByName(QStringLiteral("DiscNum"))->SetValue(number);
            t.FieldByName(QStringLiteral("StateID"))->SetValue(kit::NewItemState(*dm->Sess_cd, g.Settings.DefaultCDState));
        },
        [&] {
            kit::EditWithContents(this, EditDisc, dm->ContentsActive, contents, [dm] { dm->tblDiscAfterScroll(); },
                                  QString());
        },
        [this] { ReopenList(); });
    RefreshCount();
}

void TCDForm::cmdEditClick()
{
    TCDDM *dm = G().CDDM;
    if (!dm->MainQuery->Active() || dm->MainQuery->IsEmpty())
        return;
    kit::EditWithContents(this, EditDisc, dm->ContentsActive, dm->ContentsActive, [dm] { dm->tblDiscAfterScroll(); },
                          QString());
}

void TCDForm::cmdStateClick()
{
    TCDDM *dm = G().CDDM;
    if (!dm->MainQuery->Active() || dm->MainQuery->IsEmpty())
        return;
    TStateForm dlg(this);
    dlg.exec();
}

void TCDForm::cmdDeleteClick()
{
    TCDDM *dm = G().CDDM;
    TQuery *q = dm->MainQuery;
    if (!q->Active() || q->IsEmpty())
        return;
    const QString name = q->FieldValue(QStringLiteral("Name")).toString();
    const unsigned answer = platform::ui().message(
        this, Msg(QStringLiteral("CDEL1")) + QStringLiteral(" '") + name + QStringLiteral("' ?"),
        platform::MsgIcon::Question, platform::BtnOk | platform::BtnCancel, Msg(QStringLiteral("CDEL2")));
    if (answer != platform::BtnOk)
        return;
    platform::widgets::ColumnEventsDetached detach(*DBGrid1);
    dm->DeleteDisc(q->FieldValue(QStringLiteral("DiscID")).toLongLong(),
                   q->FieldValue(QStringLiteral("InfoID")).toLongLong());
    ReopenList();
    RefreshCount();
}

void TCDForm::cmdExitClick() { close(); }

void TCDForm::cmdFilterClick()
{
    kit::ToggleFilterWindow(cmdFilter, G().FilterShown, FilterForm, this, Msg(QStringLiteral("CFltOn")),
                            Msg(QStringLiteral("CFltOff")), [this] { ApplyFilter(); });
}

void TCDForm::cmdPrintClick()
{
    DBGrid1->setEnabled(false);
    try {
        ShowCdReport(this, [this](const QString &n) { return frReport1GetValue(n); });
    } catch (...) {
        DBGrid1->setEnabled(true);
        throw;
    }
    DBGrid1->setEnabled(true);
}

QVariant TCDForm::frReport1GetValue(const QString &name) const
{
    static const QStringList names{QStringLiteral("repoTitle"), QStringLiteral("cdNumber"), QStringLiteral("cdBand"),
                                   QStringLiteral("cdName"),    QStringLiteral("cdGenre"),  QStringLiteral("cdState"),
                                   QStringLiteral("repoPages")};
    if (!names.contains(name))
        return QVariant();
    return Language->GetSectionText(QStringLiteral("CDReport"), name);
}

void TCDForm::DBJPEGImage1DblClick()
{
    kit::TfrmPreview::ShowPicture(Preview, kit::TPreviewOptions(), this, G().CDDM->dsDisc, QStringLiteral("Cover"),
                                  LanguageFile());
}

void TCDForm::mCopyClick() { kit::CopyFocused(this, DBGrid1); }

void TCDForm::mSelectAllClick() { kit::SelectAllFocused(this, DBGrid1); }

void TCDForm::mSaveAsClick() { kit::SaveFocusedAs(this, DBGrid1, QStringLiteral("cd")); }

void TCDForm::N6Click() { kit::PrintListGrid(DBGrid1, windowTitle(), Msg(QStringLiteral("CPrintFooter")), this); }

void TCDForm::closeEvent(QCloseEvent *event)
{
    guarded([&] { SaveGridSettings(); });
    if (Preview)
        Preview->close();
    event->accept();
}

void TCDForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (Preview)
        Preview->Bind(G().CDDM->dsDisc);
}

} // namespace disc
