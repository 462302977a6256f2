#include "disks/UData.h"

#include "disks/DataModule.h"
#include "disks/DiskLogic.h"
#include "disks/UEditDisk.h"
#include "disks/UFind.h"
#include "disks/UMyVar.h"
#include "disks/UState.h"
#include "kit/lending/Lending.h"
#include "kit/listwindow/RowsGone.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/listwindow/ListLayout.h"
#include "kit/listwindow/ListOrder.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/listwindow/ListWindow.h"
#include "kit/grid/UGridSetup.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "trees/DBTreeView.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace drive {

using namespace platform::db;
using platform::widgets::TDBGrid;

template <class F> void TDataForm::guarded(F &&f) { kit::Guarded(this, std::forward<F>(f)); }

TDataForm::TDataForm(QWidget *parent) : QWidget(parent)
{
    TDDM *dm = G().DDM;
    buildForm();
    LoadSettings();
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));
    PageControl1->setVisible(G().Settings.ShowAddDataInfo);
    dm->MainWindow = this;
    kit::FollowDeletes(dm->RowsDeleted, this, [this] {
        guarded([&] {
            ReopenList();
            RefreshCount();
        });
    });
    guarded([&] {
        LoadGridSettings();
        ApplyGridSettings();
    });
    RefreshCount();
    platform::attachPlacement(this, QStringLiteral("DMain"));
}

TDataForm::~TDataForm()
{
    if (TDDM *dm = G().DDM) {
        if (dm->MainWindow == this)
            dm->MainWindow = nullptr;
        // The list is left without the category filter of this window.
        try {
            dm->MainQuery->Filtered = false;
        } catch (...) {
        }
    }
}

QString TDataForm::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TDataForm::buildForm()
{
    TDDM *dm = G().DDM;
    setObjectName(QStringLiteral("DataForm"));
    setWindowTitle(QStringLiteral("Носители"));
    setMinimumSize(760, 480);
    resize(980, 660);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("DataForm"));
    Language->setSeparator(QStringLiteral(","));

    auto *outer = new QHBoxLayout(this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(split, 1);

    auto *leftBox = new QWidget(split);
    auto *left = new QVBoxLayout(leftBox);
    left->setContentsMargins(0, 0, 0, 0);
    DBTreeView1 = new trees::TDBTreeView(leftBox);
    DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
    DBTreeView1->KeyField = QStringLiteral("F_CATEGORYID");
    DBTreeView1->ListField = QStringLiteral("F_CATEGORYNAME");
    DBTreeView1->ParentField = QStringLiteral("F_PARENTCATID");
    DBTreeView1->SeparatedSt = QStringLiteral(" - ");
    DBTreeView1->SetRootValue(QStringLiteral("0"));
    DBTreeView1->SetOptions(trees::trCanDBNavigate | trees::trCheckHasChildren);
    DBTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBTreeView1->setDragEnabled(false);
    DBTreeView1->setHeaderHidden(true);
    DBTreeView1->Images = dm->ImageList1;
    DBTreeView1->ImageIndexField = QStringLiteral("F_CATIMAGEID");
    DBTreeView1->SetDataSource(dm->dsCategory);
    left->addWidget(DBTreeView1, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("Учитывать категорию"), leftBox);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    left->addWidget(CheckBox1);
    split->addWidget(leftBox);

    auto *rightBox = new QWidget(split);
    auto *right = new QVBoxLayout(rightBox);
    right->setContentsMargins(0, 0, 0, 0);
    auto *vsplit = new QSplitter(Qt::Vertical, rightBox);
    gDiskList = new TDBGrid(vsplit);
    gDiskList->setObjectName(QStringLiteral("gDiskList"));
    gDiskList->SetReadOnly(true);
    gDiskList->MultiSelect = true;
    gDiskList->SetRowHeight(15);
    gDiskList->SetDataSource(dm->dsMain);
    gDiskList->setContextMenuPolicy(Qt::CustomContextMenu);
    vsplit->addWidget(gDiskList);
    ListLayout = std::make_unique<kit::TListLayout>(Layout, gDiskList, dm->MainQuery, DiskLayoutNames(), &DiskOrderFields,
                                                    [this](const QString *order) { ReopenList(order); });
    auto *bottom = new QWidget(vsplit);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    auto *countRow = new QHBoxLayout();
    lblCountText = new QLabel(QStringLiteral("Количество дисков  -  "), bottom);
    lblCountText->setObjectName(QStringLiteral("lblCountText"));
    lblCount = new QLabel(QStringLiteral("0"), bottom);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    countRow->addWidget(lblCountText);
    countRow->addWidget(lblCount);
    countRow->addStretch();
    bottomLayout->addLayout(countRow);
    PageControl1 = new QTabWidget(bottom);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setMinimumHeight(130);
    bottomLayout->addWidget(PageControl1, 1);
    vsplit->addWidget(bottom);
    vsplit->setStretchFactor(0, 3);
    vsplit->setStretchFactor(1, 1);
    right->addWidget(vsplit, 1);
    split->addWidget(rightBox);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);

    auto mkText = [&](QWidget *parent, const QString &fieldName) {
        return kit::NewFieldText(parent, dm->dsMain, fieldName);
    };
    tsInfo = new QWidget();
    tsInfo->setObjectName(QStringLiteral("tsInfo"));
    {
        auto *form = new QFormLayout(tsInfo);
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        form->addRow(kit::NewNamedLabel(tsInfo, QStringLiteral("lblNum"), QStringLiteral("Номер:")), mkText(tsInfo, QStringLiteral("F_DISKNUM")));
        form->addRow(kit::NewNamedLabel(tsInfo, QStringLiteral("lblName"), QStringLiteral("Название:")), mkText(tsInfo, QStringLiteral("F_DISKNAME")));
        form->addRow(kit::NewNamedLabel(tsInfo, QStringLiteral("lblCategory"), QStringLiteral("Категория:")), mkText(tsInfo, QStringLiteral("Category")));
        form->addRow(kit::NewNamedLabel(tsInfo, QStringLiteral("lblDiskCount"), QStringLiteral("Дисков:")), mkText(tsInfo, QStringLiteral("F_DISKCOUNT")));
    }
    PageControl1->addTab(tsInfo, QStringLiteral("Информация"));
    tsDescr = new QWidget();
    tsDescr->setObjectName(QStringLiteral("tsDescr"));
    {
        auto *v = new QVBoxLayout(tsDescr);
        DBNote = new platform::widgets::TDBRichView(tsDescr);
        DBNote->setObjectName(QStringLiteral("DBNote"));
        DBNote->SetDataSource(dm->dsDisk);
        DBNote->SetDataField(QStringLiteral("F_DISKDESCR"));
        v->addWidget(DBNote);
    }
    PageControl1->addTab(tsDescr, QStringLiteral("Описание"));

    auto *buttons = new QVBoxLayout();
    outer->addLayout(buttons);
    auto mkAction = [&](const QString &name, const QString &text, const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        return a;
    };
    acEdit = mkAction(QStringLiteral("acEdit"), QStringLiteral("Редактировать"), QKeySequence(Qt::Key_F4));
    acNew = mkAction(QStringLiteral("acNew"), QStringLiteral("Добавить"), QKeySequence(Qt::Key_Insert));
    acState = mkAction(QStringLiteral("acState"), QStringLiteral("Состояние"), QKeySequence(Qt::Key_F6));
    acDel = mkAction(QStringLiteral("acDel"), QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acViewSetup = mkAction(QStringLiteral("acViewSetup"), QStringLiteral("Вид..."));
    acPrint = mkAction(QStringLiteral("acPrint"), QStringLiteral("Печать..."));
    acFind = mkAction(QStringLiteral("acFind"), QStringLiteral("Поиск"), QKeySequence(Qt::CTRL | Qt::Key_F));
    acExit = mkAction(QStringLiteral("acExit"), QStringLiteral("Выход"));
    mCopy = mkAction(QStringLiteral("mCopy"), QStringLiteral("Копировать"));
    mSelectAll = mkAction(QStringLiteral("mSelectAll"), QStringLiteral("Выделить всё"));
    mSaveAs = mkAction(QStringLiteral("mSaveAs"), QStringLiteral("Сохранить как ..."));
    auto mkButton = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setMinimumWidth(110);
        buttons->addWidget(b);
        return b;
    };
    cmdEdit = mkButton(QStringLiteral("cmdEdit"), QStringLiteral("Редактировать"));
    cmdNew = mkButton(QStringLiteral("cmdNew"), QStringLiteral("Добавить"));
    cmdState = mkButton(QStringLiteral("cmdState"), QStringLiteral("Состояние"));
    cmdDel = mkButton(QStringLiteral("cmdDel"), QStringLiteral("Удалить"));
    buttons->addSpacing(12);
    cmdFind = mkButton(QStringLiteral("cmdFind"), QStringLiteral("Поиск"));
    cmdSetup = mkButton(QStringLiteral("cmdSetup"), QStringLiteral("Вид..."));
    cmdPrint = mkButton(QStringLiteral("cmdPrint"), QStringLiteral("Печать..."));
    buttons->addStretch();
    cmdExit = mkButton(QStringLiteral("cmdExit"), QStringLiteral("Выход"));

    popMain = new QMenu(this);
    popMain->setObjectName(QStringLiteral("popMain"));
    popMain->addActions({acEdit, acNew, acState, acDel});
    popMain->addSeparator();
    popMain->addActions({mCopy, mSelectAll, mSaveAs});
    popMain->addSeparator();
    popMain->addActions({acViewSetup, acPrint});

    auto bind = [&](QAction *a, const std::function<void()> &handler) {
        connect(a, &QAction::triggered, this, [this, handler] { guarded(handler); });
    };
    bind(acEdit, [this] { acEditExecute(); });
    bind(acNew, [this] { acNewExecute(); });
    bind(acState, [this] { acStateExecute(); });
    bind(acDel, [this] { acDelExecute(); });
    bind(acViewSetup, [this] { acViewSetupExecute(); });
    bind(acPrint, [this] { acPrintExecute(); });
    bind(acFind, [this] { acFindExecute(); });
    bind(acExit, [this] { close(); });
    bind(mCopy, [this] { kit::CopyFocused(this, gDiskList); });
    bind(mSelectAll, [this] { kit::SelectAllFocused(this, gDiskList); });
    bind(mSaveAs, [this] { kit::SaveFocusedAs(this, gDiskList, QStringLiteral("data")); });
    const std::pair<QPushButton *, QAction *> links[] = {{cmdEdit, acEdit},     {cmdNew, acNew},     {cmdState, acState},
                                                         {cmdDel, acDel},       {cmdFind, acFind},   {cmdSetup, acViewSetup},
                                                         {cmdPrint, acPrint},   {cmdExit, acExit}};
    for (const auto &[b, a] : links)
        connect(b, &QPushButton::clicked, a, &QAction::trigger);

    connect(gDiskList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { popMain->popup(gDiskList->viewport()->mapToGlobal(p)); });
    gDiskList->OnDblClick = [this](TDBGrid &) { guarded([&] { acEditExecute(); }); };
    gDiskList->OnSortMarkingChanged = [this](TDBGrid &) { guarded([&] { gDiskListSortMarkingChanged(); }); };
    gDiskList->OnColumnMoved = [this](TDBGrid &, int, int) { guarded([&] { gDiskListColumnMoved(); }); };
    gDiskList->OnColWidthsChanged = [this](TDBGrid &) { guarded([&] { gDiskListColWidthsChanged(); }); };
    kit::ColorListRows(*gDiskList, QStringLiteral("LINECOLOR"), [] { return G().Settings.OutDataColor; },
                       QStringLiteral("F_DATERETURN"));
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { guarded([&] { ApplyCategoryFilter(); }); });
    DBTreeView1->OnChange = [this](QObject *, trees::TTreeNode *) {
        if (CheckBox1->isChecked())
            guarded([&] { ApplyCategoryFilter(); });
    };
}

QList<qint64> TDataForm::SelectedCategoryKeys() const
{
    trees::TTreeNode *node = DBTreeView1->currentItem();
    if (!node)
        return {};
    const QVariant key = DBTreeView1->GetNodeKey(node);
    if (key.isNull())
        return {};
    TTable *cat = G().DDM->tblCategory;
    QList<TCategoryRow> rows;
    const TField *id = cat->FieldByName(QStringLiteral("F_CATEGORYID"));
    const TField *parent = cat->FieldByName(QStringLiteral("F_PARENTCATID"));
    for (int r = 0; r < cat->RecordCount(); ++r)
        rows << TCategoryRow{cat->valueAt(r, id).toLongLong(), cat->valueAt(r, parent).toLongLong()};
    return CategoryWithDescendants(rows, key.toLongLong());
}

void TDataForm::ApplyCategoryFilter()
{
    TQuery *q = G().DDM->MainQuery;
    FilterKeys = CheckBox1->isChecked() ? SelectedCategoryKeys() : QList<qint64>();
    if (FilterKeys.isEmpty()) {
        q->Filtered = false;
        q->SetFilterExpr(TFilterExpr());
    } else {
        QVariantList keys;
        for (qint64 k : FilterKeys)
            keys << k;
        q->SetFilterExpr(TFilterExpr::in(QStringLiteral("F_CATEGORYID"), keys));
        q->Filtered = true;
        q->Refilter();
    }
    RefreshCount();
}

void TDataForm::RefreshCount()
{
    TQuery *q = G().DDM->MainQuery;
    lblCount->setText(QString::number(q->Active() ? q->RecordCount() : 0));
}

void TDataForm::ReopenList(const QString *order)
{
    TDDM *dm = G().DDM;
    platform::widgets::ColumnEventsDetached detach(*gDiskList);
    dm->ReopenMain([&] {
        if (order)
            dm->MainQuery->SQL[kOrderLine] = *order;
    });
    RefreshCount();
}

void TDataForm::LoadGridSettings()
{
    ListLayout->Load(Msg(QStringLiteral("DataGS")), Language->Separator());
}

void TDataForm::SaveGridSettings()
{
    ListLayout->Save();
}

void TDataForm::ApplyGridSettings()
{
    ListLayout->Apply();
    RefreshCount();
}

void TDataForm::gDiskListSortMarkingChanged()
{
    ListLayout->SortMarkingChanged();
}

void TDataForm::gDiskListColumnMoved()
{
    ListLayout->ColumnMoved(this);
}

void TDataForm::gDiskListColWidthsChanged()
{
    ListLayout->ColWidthsChanged(this);
}

void TDataForm::acViewSetupExecute()
{
    ListLayout->Setup(this, LanguageFile(), false);
}

void TDataForm::acPrintExecute()
{
    kit::PrintListGrid(gDiskList, windowTitle(), Msg(QStringLiteral("DPrintFooter")), this);
}

void TDataForm::openEditor()
{
    TDDM *dm = G().DDM;
    TfrmEditDisk editor(this);
    dm->EditForm = &editor;
    try {
        editor.exec();
    } catch (...) {
        dm->EditForm = nullptr;
        throw;
    }
    dm->EditForm = nullptr;
}

void TDataForm::acEditExecute()
{
    TDDM *dm = G().DDM;
    if (!dm->tblDisk->Active() || dm->tblDisk->IsEmpty())
        return;
    openEditor();
    ReopenList();
}

void TDataForm::acNewExecute()
{
    TDDM *dm = G().DDM;
    const QString number = NextDiskNumber(dm->Main_Sess->SelectValue(MaxDiskNumberSql()));
    const QVariant state = kit::NewItemState(*dm->Main_Sess, G().Settings.DefaultDataState);
    // The editor works on the new disk even when the category filter hides it.
    kit::AddThroughDetachedTable(
        dm->tblDisk, dm->MainQuery, QStringLiteral("F_DISKID"),
        [&](TTable &t) {
            t.FieldByName(QStringLiteral("F_DISKNUM"))->SetValue(number);
            t.FieldByName(QStringLiteral("F_DISKNOM"))->SetValue(1);
            t.FieldByName(QStringLiteral("F_DISKCOUNT"))->SetValue(1);
            t.FieldByName(QStringLiteral("F_STATEID"))->SetValue(state);
        },
        [this] { openEditor(); }, [this] { ReopenList(); });
    RefreshCount();
}

void TDataForm::acStateExecute()
{
    TDDM *dm = G().DDM;
    if (!dm->tblDisk->Active() || dm->tblDisk->IsEmpty())
        return;
    TStateForm dlg(this);
    dlg.exec();
    RefreshCount();
}

void TDataForm::acDelExecute()
{
    TDDM *dm = G().DDM;
    TQuery *q = dm->MainQuery;
    if (!q->Active() || q->IsEmpty())
        return;
    const QString name = q->FieldValue(QStringLiteral("F_DISKNAME")).toString();
    const unsigned answer = platform::ui().message(this, Msg(QStringLiteral("DDEL1")).arg(name), platform::MsgIcon::Question,
                                                   platform::BtnOk | platform::BtnCancel);
    if (answer != platform::BtnOk)
        return;
    platform::widgets::ColumnEventsDetached detach(*gDiskList);
    dm->DeleteDiskSet(q->FieldValue(QStringLiteral("F_DISKID")).toLongLong());
    ReopenList();
}

void TDataForm::acFindExecute()
{
    TfrmFind dlg(this);
    dlg.exec();
}

void TDataForm::closeEvent(QCloseEvent *event)
{
    guarded([&] { SaveGridSettings(); });
    event->accept();
}

} // namespace drive
