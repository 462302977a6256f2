#include "video/UVideo.h"

#include "catalogs/SettingsCatalogue.h"
#include "kit/Lending.h"
#include "kit/RowsGone.h"
#include "kit/FormTexts.h"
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
#include "video/DataModule.h"
#include "video/UFilter.h"
#include "video/UMyVar.h"
#include "video/UState.h"
#include "video/VideoLogic.h"
#include "video/VideoReport.h"

#include <QAction>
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

namespace reel {

using namespace platform::db;
using platform::widgets::TDBGrid;

template <class F> void TVideoForm::guarded(F &&f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        platform::ui().error(this, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

std::function<void(QWidget *)> &TVideoForm::CassetteEditor()
{
    static std::function<void(QWidget *)> editor;
    return editor;
}

TVideoForm::TVideoForm(QWidget *parent) : QWidget(parent)
{
    TReelGlobals &g = G();
    TVDM *dm = g.VDM;
    buildForm();
    LoadSettings();
    guarded([&] { kit::FillLetterTabs(TabControl1, *dm->TMPQuery, kit::LetterTabsSql(QStringLiteral("Cassette"), QStringLiteral("Name"))); });
    PageControl1->setVisible(g.Settings.ShowAddVideoInfo);
    kit::SetupDetailPages(PageControl1,
                          {g.Settings.VideoInfo, g.Settings.VideoContent, false, g.Settings.VideoNote, g.Settings.VideoPlace},
                          2);
    kit::TranslateForm(this, Language);
    g.FltrAllText = Msg(QStringLiteral("FltrAll"));
    setFont(UserFont(font()));
    ResetVideoFilter(g.Filter, g.FltrAllText, false);
    g.FilterShown = false;
    Panel5->setText(Msg(QStringLiteral("MFltOff")));
    dm->MainWindow = this;
    kit::FollowDeletes(dm->RowsDeleted, this, [this, dm] {
        guarded([&] {
            ReopenList();
            // The contents page lists the films of every cassette.
            if (dm->ContQuery->Active()) {
                dm->ContQuery->Close();
                dm->ContQuery->Open();
            }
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
    platform::attachPlacement(this, QStringLiteral("VMain"));
}

TVideoForm::~TVideoForm()
{
    delete FilterForm;
    delete Preview;
    if (TVDM *dm = G().VDM)
        if (dm->MainWindow == this)
            dm->MainWindow = nullptr;
}

QString TVideoForm::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TVideoForm::buildForm()
{
    TVDM *dm = G().VDM;
    setObjectName(QStringLiteral("VideoForm"));
    setWindowTitle(QStringLiteral("Видео"));
    setMinimumSize(640, 480);
    resize(900, 640);
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("MainVideo"), LanguageFile(), QStringLiteral(","), true});
    Language = texts.Language;
    FormCaption1 = texts.Caption;

    auto *outer = new QVBoxLayout(this);
    auto *root = new QHBoxLayout();
    outer->addLayout(root, 1);
    auto *left = new QVBoxLayout();
    root->addLayout(left, 1);

    TabControl1 = kit::NewLetterTabs(this);
    left->addWidget(TabControl1);

    const kit::TListArea area = kit::NewListArea(this, QStringLiteral("DBGrid1"), QStringLiteral("PageControl1"), dm->dsQuery);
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
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblName"), QStringLiteral("Название:")),
                     kit::NewFieldText(TabSheet1, dm->dsQuery, QStringLiteral("Name")));
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblNumber"), QStringLiteral("Номер:")),
                     kit::NewFieldText(TabSheet1, dm->dsQuery, QStringLiteral("Number")));
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblPublisher"), QStringLiteral("Издатель:")),
                     kit::NewFieldText(TabSheet1, dm->dsQuery, QStringLiteral("Publisher")));
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblYear"), QStringLiteral("Год:")),
                     kit::NewFieldText(TabSheet1, dm->dsCassette, QStringLiteral("Year")));
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblType"), QStringLiteral("Носитель:")),
                     kit::NewFieldText(TabSheet1, dm->dsQuery, QStringLiteral("Type")));
        h->addLayout(form, 3);
        DBJPEGImage1 = new platform::widgets::TDBJPEGImage(TabSheet1);
        DBJPEGImage1->setObjectName(QStringLiteral("DBJPEGImage1"));
        DBJPEGImage1->Stretch = true;
        DBJPEGImage1->setMinimumSize(110, 140);
        DBJPEGImage1->SetDataSource(dm->dsCassette);
        DBJPEGImage1->SetDataField(QStringLiteral("Image"));
        h->addWidget(DBJPEGImage1, 1);
    }
    PageControl1->addTab(TabSheet1, QStringLiteral("Подробности"));
    TabSheet2 = new QWidget();
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    {
        auto *v = new QVBoxLayout(TabSheet2);
        DBContent = kit::NewDetailGrid(TabSheet2, QStringLiteral("DBContent"), dm->dsContent);
        v->addWidget(DBContent);
    }
    PageControl1->addTab(TabSheet2, QStringLiteral("Содержание"));
    TabSheet3 = new QWidget();
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QString());
    TabSheet4 = new QWidget();
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    DBNote = kit::NewNotePage(TabSheet4, dm->dsInfo, QStringLiteral("Info"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Примечания"));
    TabSheet5 = new QWidget();
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    {
        auto *v = new QVBoxLayout(TabSheet5);
        DBPlaces = kit::NewDetailGrid(TabSheet5, QStringLiteral("DBPlaces"), dm->dsPlaces);
        v->addWidget(DBPlaces);
    }
    PageControl1->addTab(TabSheet5, QStringLiteral("Местоположение"));

    // The button column.
    auto *buttons = new QVBoxLayout();
    root->addLayout(buttons);
    acEdit = kit::NewFormAction(this, QStringLiteral("acEdit"), QStringLiteral("Редактировать"), QKeySequence(Qt::Key_F4));
    acNew = kit::NewFormAction(this, QStringLiteral("acNew"), QStringLiteral("Добавить"), QKeySequence(Qt::Key_Insert));
    acState = kit::NewFormAction(this, QStringLiteral("acState"), QStringLiteral("Состояние"), QKeySequence(Qt::Key_F6));
    acDel = kit::NewFormAction(this, QStringLiteral("acDel"), QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acPrint = kit::NewFormAction(this, QStringLiteral("acPrint"), QStringLiteral("Печать"));
    acFilter = kit::NewFormAction(this, QStringLiteral("acFilter"), QStringLiteral("Фильтр"));
    acExit = kit::NewFormAction(this, QStringLiteral("acExit"), QStringLiteral("Выход"));
    acGridSetup = kit::NewFormAction(this, QStringLiteral("acGridSetup"), QStringLiteral("Вид ..."));
    mCopy = kit::NewFormAction(this, QStringLiteral("mCopy"), QStringLiteral("Копировать"));
    mSelectAll = kit::NewFormAction(this, QStringLiteral("mSelectAll"), QStringLiteral("Выделить всё"));
    mSaveAs = kit::NewFormAction(this, QStringLiteral("mSaveAs"), QStringLiteral("Сохранить как ..."));
    N9 = kit::NewFormAction(this, QStringLiteral("N9"), QStringLiteral("Печать ..."));
    auto mkButton = [&](const QString &name, const QString &text) {
        QPushButton *b = kit::NewColumnButton(this, buttons, name, text);
        b->setMinimumWidth(110);
        return b;
    };
    cmdEdit = mkButton(QStringLiteral("cmdEdit"), QStringLiteral("Редактировать"));
    cmdAdd = mkButton(QStringLiteral("cmdAdd"), QStringLiteral("Добавить"));
    cmdState = mkButton(QStringLiteral("cmdState"), QStringLiteral("Состояние"));
    cmdDelete = mkButton(QStringLiteral("cmdDelete"), QStringLiteral("Удалить"));
    BitBtn1 = mkButton(QStringLiteral("BitBtn1"), QStringLiteral("Печать"));
    buttons->addSpacing(12);
    cmdFilter = mkButton(QStringLiteral("cmdFilter"), QStringLiteral("Фильтр"));
    buttons->addStretch();
    cmdExit = mkButton(QStringLiteral("cmdExit"), QStringLiteral("Выход"));

    auto *status = new QHBoxLayout();
    lblCatalog = kit::NewNamedLabel(this, QStringLiteral("lblCatalog"), QStringLiteral("Каталог видеокассет"));
    Panel5 = kit::NewNamedLabel(this, QStringLiteral("Panel5"), QStringLiteral("Фильтр выключен"));
    lblCountText = kit::NewNamedLabel(this, QStringLiteral("lblCountText"), QStringLiteral("Количество кассет  -  "));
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

    popMain = new QMenu(this);
    popMain->setObjectName(QStringLiteral("popMain"));
    popMain->addActions({acEdit, acDel, acNew, acState});
    popMain->addSeparator();
    popMain->addActions({mCopy, mSelectAll, mSaveAs});
    popMain->addSeparator();
    popMain->addAction(acGridSetup);
    popMain->addSeparator();
    popMain->addAction(N9);

    auto bind = [&](QAction *a, void (TVideoForm::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    bind(acEdit, &TVideoForm::cmdEditClick);
    bind(acNew, &TVideoForm::acNewExecute);
    bind(acState, &TVideoForm::cmdStateClick);
    bind(acDel, &TVideoForm::cmdDeleteClick);
    bind(acPrint, &TVideoForm::BitBtn1Click);
    bind(acFilter, &TVideoForm::cmdFilterClick);
    bind(acExit, &TVideoForm::acExitExecute);
    bind(acGridSetup, &TVideoForm::acGridSetupExecute);
    bind(mCopy, &TVideoForm::mCopyClick);
    bind(mSelectAll, &TVideoForm::mSelectAllClick);
    bind(mSaveAs, &TVideoForm::mSaveAsClick);
    bind(N9, &TVideoForm::N9Click);
    const std::pair<QPushButton *, QAction *> links[] = {{cmdEdit, acEdit}, {cmdAdd, acNew},   {cmdState, acState},
                                                         {cmdDelete, acDel}, {BitBtn1, acPrint}, {cmdFilter, acFilter},
                                                         {cmdExit, acExit}};
    for (const auto &[b, a] : links)
        connect(b, &QPushButton::clicked, a, &QAction::trigger);

    connect(TabControl1, &QTabBar::currentChanged, this, [this](int i) { guarded([&] { TabControl1Change(i); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { guarded([&] { PageControl1Change(); }); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { popMain->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    DBGrid1->OnDblClick = [this](TDBGrid &) { guarded([&] { cmdEditClick(); }); };
    DBGrid1->OnSortMarkingChanged = [this](TDBGrid &) { guarded([&] { DBGrid1SortMarkingChanged(); }); };
    DBGrid1->OnColumnMoved = [this](TDBGrid &, int, int) { guarded([&] { DBGrid1ColumnMoved(); }); };
    DBGrid1->OnColWidthsChanged = [this](TDBGrid &) { guarded([&] { DBGrid1ColWidthsChanged(); }); };
    kit::ColorListRows(*DBGrid1, QStringLiteral("LineColor"), [] { return G().Settings.OutVideoColor; });
    connect(DBJPEGImage1, &platform::widgets::TDBJPEGImage::DblClick, this,
            [this] { guarded([&] { DBJPEGImage1DblClick(); }); });
    ListLayout = std::make_unique<kit::TListLayout>(Layout, DBGrid1, dm->VideoQuery, VideoLayoutNames(), &VideoOrderFields,
                                                    [this](const QString *order) { ReopenList(order); });
}

void TVideoForm::LoadSettings()
{
    TReelGlobals &g = G();
    TVideoSettings &s = g.Settings;
    platform::Settings st;
    auto b = [&](const char *n, bool d) { return st.ReadBool(QLatin1String(n), d); };
    auto i = [&](const char *n, int d) { return st.ReadInteger(QLatin1String(n), d); };
    s.VideoInfo = b("VideoInfo", true);
    s.VideoContent = b("VideoContent", true);
    s.VideoNote = b("VideoNote", true);
    s.VideoPlace = b("VideoPlace", true);
    s.AddQuery = b("AddQuery", true);
    s.AddEmpty = b("AddEmpty", true);
    s.ShowAddVideoInfo = b("ShowAddVideoInfo", true);
    s.DefaultVideoState = catalogs::readInteger(st, QStringLiteral("DefaultVideoState"));
    s.OutVideoColor = i("OutVideoColor", 255);
    s.AddSprQuery = b("AddSprQuery", true);
    s.OutFirst = b("OutFirst", true);
    g.FontName = st.ReadString(QStringLiteral("FontName"), QStringLiteral("Arial"));
    g.FontSize = i("FontSize", 8);
    g.FontStyle = i("FontStyle", 0);
}

void TVideoForm::SaveSettings()
{
    platform::Settings st;
    st.WriteBool(QStringLiteral("AddQuery"), G().Settings.AddQuery);
}

void TVideoForm::RefreshCount()
{
    TQuery *q = G().VDM->VideoQuery;
    const int count = q->Active() ? q->RecordCount() : 0;
    lblCount->setText(QString::number(count));
    // The pages do not change while the list is empty.
    PageControl1->tabBar()->setEnabled(count > 0);
}

void TVideoForm::ReopenList(const QString *order)
{
    TVDM *dm = G().VDM;
    TQuery *q = dm->VideoQuery;
    const QVariant id = q->Active() && !q->IsEmpty() ? q->FieldValue(QStringLiteral("ID")) : QVariant();
    const TSqlPart where = BuildVideoWhere(G().Filter, G().FltrAllText);
    dm->ReopenVideoQuery([&] {
        q->Close();
        q->SQL[kWhereLine] = where.Sql;
        if (order)
            q->SQL[kOrderLine] = *order;
        kit::BindWhere(*q, where);
        q->Open();
    });
    if (!id.isNull())
        q->Locate(QStringLiteral("ID"), id);
}

void TVideoForm::ApplyFilter()
{
    platform::widgets::ColumnEventsDetached detach(*DBGrid1);
    bool any = false;
    BuildVideoWhere(G().Filter, G().FltrAllText, &any);
    if (any) {
        Panel5->setText(Msg(QStringLiteral("MFltOn")));
    } else {
        const QSignalBlocker block(TabControl1);
        TabControl1->setCurrentIndex(0);
        Panel5->setText(Msg(QStringLiteral("MFltOff")));
    }
    try {
        ReopenList();
    } catch (...) {
        RefreshCount();
        throw;
    }
    RefreshCount();
}

void TVideoForm::LoadGridSettings()
{
    ListLayout->Load(Msg(QStringLiteral("VideoGS")), Language->Separator());
}

void TVideoForm::SaveGridSettings()
{
    ListLayout->Save();
}

void TVideoForm::PutOverdueFirst()
{
    ListLayout->PutOverdueFirst(G().Settings.OutFirst);
}

void TVideoForm::ApplyGridSettings()
{
    ListLayout->Apply();
    RefreshCount();
}

void TVideoForm::DBGrid1SortMarkingChanged()
{
    ListLayout->SortMarkingChanged();
}

void TVideoForm::DBGrid1ColumnMoved()
{
    ListLayout->ColumnMoved(this);
}

void TVideoForm::DBGrid1ColWidthsChanged()
{
    ListLayout->ColWidthsChanged(this);
}

void TVideoForm::acGridSetupExecute()
{
    ListLayout->Setup(this, LanguageFile(), G().Settings.OutFirst);
}

void TVideoForm::TabControl1Change(int index)
{
    TReelGlobals &g = G();
    if (index > 0) {
        g.Filter.BeginsWith = true;
        g.Filter.Name.CondText = TabControl1->tabText(index);
    } else {
        g.Filter.Name.CondText.clear();
    }
    g.Filter.Name.Negate = false;
    if (FilterForm)
        FilterForm->ShowName(g.Filter.Name.CondText, g.Filter.BeginsWith);
    ApplyFilter();
}

void TVideoForm::PageControl1Change()
{
    TVDM *dm = G().VDM;
    if (PageControl1->currentWidget() == TabSheet2 && PageControl1->isVisibleTo(this)) {
        dm->ContentsActive = true;
        dm->tblCassetteAfterScroll();
    } else {
        dm->ContentsActive = false;
    }
}

void TVideoForm::acNewExecute()
{
    TReelGlobals &g = G();
    TVDM *dm = g.VDM;
    const bool contents = dm->ContentsActive;
    dm->ContentsActive = false;
    QString number;
    try {
        number = NextCassetteNumber(dm->Sess_video->SelectValue(MaxNumberSql()));
    } catch (const EDatabaseError &) {
        number.clear(); // the cassette is still created
    }
    // The editor works on the new cassette even when the filter or letter tab hides it.
    kit::AddThroughDetachedTable(
        dm->tblCassette, dm->VideoQuery, QStringLiteral("ID"),
        [&](TTable &t) {
            if (!number.isEmpty())
                t.FieldByName(QStringLiteral("Number"))->SetValue(number);
            t.FieldByName(QStringLiteral("StateID"))->SetValue(kit::NewItemState(*dm->Sess_video, g.Settings.DefaultVideoState));
        },
        [&] {
            kit::EditWithContents(this, CassetteEditor(), dm->ContentsActive, contents,
                                  [dm] { dm->tblCassetteAfterScroll(); }, Msg(QStringLiteral("BNotYet")));
        },
        [this] { ReopenList(); });
    RefreshCount();
}

void TVideoForm::cmdEditClick()
{
    TVDM *dm = G().VDM;
    if (!dm->VideoQuery->Active() || dm->VideoQuery->IsEmpty())
        return;
    kit::EditWithContents(this, CassetteEditor(), dm->ContentsActive, dm->ContentsActive, [dm] { dm->tblCassetteAfterScroll(); },
                          Msg(QStringLiteral("BNotYet")));
}

void TVideoForm::cmdStateClick()
{
    TVDM *dm = G().VDM;
    if (!dm->VideoQuery->Active() || dm->VideoQuery->IsEmpty())
        return;
    TStateForm dlg(this);
    dlg.exec();
}

void TVideoForm::cmdDeleteClick()
{
    TVDM *dm = G().VDM;
    TQuery *q = dm->VideoQuery;
    if (!q->Active() || q->IsEmpty())
        return;
    const QString name = q->FieldValue(QStringLiteral("Name")).toString();
    const unsigned answer =
        platform::ui().message(this, Msg(QStringLiteral("VDEL1")) + QStringLiteral(" '") + name + QLatin1Char('\''),
                               platform::MsgIcon::Question, platform::BtnOk | platform::BtnCancel, Msg(QStringLiteral("VDEL2")));
    if (answer != platform::BtnOk)
        return;
    platform::widgets::ColumnEventsDetached detach(*DBGrid1);
    dm->DeleteCassette(q->FieldValue(QStringLiteral("ID")).toLongLong(), q->FieldValue(QStringLiteral("InfoID")).toLongLong());
    ReopenList();
    RefreshCount();
}

void TVideoForm::acExitExecute() { close(); }

void TVideoForm::cmdFilterClick()
{
    kit::ToggleFilterWindow(cmdFilter, G().FilterShown, FilterForm, this, Msg(QStringLiteral("CFltOn")),
                            Msg(QStringLiteral("CFltOff")), [this] { ApplyFilter(); });
}

void TVideoForm::BitBtn1Click()
{
    DBGrid1->setEnabled(false);
    try {
        ShowVideoReport(this, [this](const QString &n) { return frReport1GetValue(n); });
    } catch (...) {
        DBGrid1->setEnabled(true);
        throw;
    }
    DBGrid1->setEnabled(true);
}

QVariant TVideoForm::frReport1GetValue(const QString &name) const
{
    static const QStringList names{QStringLiteral("repoTitle"), QStringLiteral("VTitle"),    QStringLiteral("Number"),
                                   QStringLiteral("VState"),    QStringLiteral("Publisher"), QStringLiteral("repoTotal"),
                                   QStringLiteral("VMedia"),    QStringLiteral("VSerie"),    QStringLiteral("repoPages"),
                                   QStringLiteral("VType")};
    if (!names.contains(name))
        return QVariant();
    return Language->GetSectionText(QStringLiteral("VideoReport"), name);
}

void TVideoForm::DBJPEGImage1DblClick()
{
    kit::TfrmPreview::ShowPicture(Preview, kit::TPreviewOption::OnPanel | kit::TPreviewOption::KeepsPosition, this, G().VDM->dsCassette);
}

void TVideoForm::mCopyClick() { kit::CopyFocused(this, DBGrid1); }

void TVideoForm::mSelectAllClick() { kit::SelectAllFocused(this, DBGrid1); }

void TVideoForm::mSaveAsClick() { kit::SaveFocusedAs(this, DBGrid1, QStringLiteral("video")); }

void TVideoForm::N9Click() { kit::PrintListGrid(DBGrid1, windowTitle(), Msg(QStringLiteral("VPrintFooter")), this); }

void TVideoForm::closeEvent(QCloseEvent *event)
{
    guarded([&] { SaveGridSettings(); });
    if (Preview)
        Preview->close();
    event->accept();
}

void TVideoForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (Preview)
        Preview->Bind(G().VDM->dsCassette);
}

} // namespace reel
