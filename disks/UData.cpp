/*
 * Builds the main disk list window on the shared list frame. frameSetup describes the grid,
 * actions, key fields, defaults for new rows and the editor, lending and delete hooks over the
 * data module's main query. TDataForm adds a category tree with a checkbox, plus info and
 * description tabs and a find button. While the box is ticked, the list is filtered to the
 * category keys CategoryWithDescendants returns for the selected tree node. The filter is
 * reapplied when the box is toggled or, with it ticked, when the selection changes.
 */
#include "disks/UData.h"

#include "disks/DataModule.h"
#include "disks/DiskLogic.h"
#include "disks/UEditDisk.h"
#include "disks/UFind.h"
#include "disks/UMyVar.h"
#include "disks/UState.h"
#include "kit/catalogue/CatalogueData.h"
#include "kit/controls/Guard.h"
#include "kit/lending/Lending.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/catalogue/RowsGone.h"
#include "platform/core/WindowPlacement.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "trees/DBTreeView.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace drive {

using namespace platform::db;

namespace {

// Used by both the constructor and FirstListStatement, so both work from the same setup. dm must
// be non-null, since its members are read right away.
kit::TListFrameSetup frameSetup(TDDM *dm)
{
    kit::TListFrameSetup s;
    s.ObjectName = QStringLiteral("DataForm");
    s.Title = QStringLiteral("Носители");
    s.Section = QStringLiteral("DataForm");
    s.LanguageFile = [] { return LanguageFile(); };
    s.Font = [](const QFont &f) { return UserFont(f); };
    s.Actions.Edit = QStringLiteral("acEdit");
    s.Actions.New = QStringLiteral("acNew");
    s.Actions.State = QStringLiteral("acState");
    s.Actions.Delete = QStringLiteral("acDel");
    s.Actions.Exit = QStringLiteral("acExit");
    s.Actions.GridSetup = QStringLiteral("acViewSetup");
    s.Actions.PrintList = QStringLiteral("acPrint");
    s.Actions.Popup = QStringLiteral("popMain");
    s.Actions.GridSetupText = QStringLiteral("Вид...");
    s.Actions.PrintListText = QStringLiteral("Печать...");
    s.ButtonWidth = 110;
    s.CountText = QStringLiteral("Количество дисков  -  ");
    // The category tree filters the list; there is no filter window, report or letter tabs.
    s.LetterTabs = false;
    s.FilterAndReport = false;
    s.StatusPanels = false;
    s.CountUnderList = true;
    s.PaintedCaption = false;
    s.GridName = QStringLiteral("gDiskList");
    s.AddButton = QStringLiteral("cmdNew");
    s.DeleteButton = QStringLiteral("cmdDel");
    s.GridSetupButton = QStringLiteral("cmdSetup");
    s.PrintListButton = QStringLiteral("cmdPrint");
    s.StateBeforeDelete = true;
    s.PrintListBesideSetup = true;
    s.List = dm->MainQuery;
    s.ListSource = dm->dsMain;
    s.KeyField = QStringLiteral("F_DISKID");
    s.NameField = QStringLiteral("F_DISKNAME");
    s.InfoField.clear();
    s.Statement = DiskListStatement();
    s.LineColorField = QStringLiteral("LINECOLOR");
    s.DateReturnField = QStringLiteral("F_DATERETURN");
    // Read from the settings on every call, so a changed colour applies without rebuilding the
    // setup.
    s.OutColor = [] { return G().Settings.OutDataColor; };
    s.OutFirst = [] { return false; };
    s.LayoutNames = &DiskLayoutNames();
    s.OrderFields = &DiskOrderFields;
    s.LayoutKey = QStringLiteral("DataGS");
    s.ItemTable = dm->tblDisk;
    // Runs for each new row: the next number after the current maximum, F_DISKNOM and F_DISKCOUNT
    // at 1, and the state made from the default data state.
    s.NewValues = [dm] {
        return QVariantMap{
            {QStringLiteral("F_DISKNUM"), kit::NextNumber(dm->Main_Sess->SelectValue(MaxDiskNumberSql()))},
            {QStringLiteral("F_DISKNOM"), 1},
            {QStringLiteral("F_DISKCOUNT"), 1},
            {QStringLiteral("F_STATEID"), kit::NewItemState(*dm->Main_Sess, G().Settings.DefaultDataState)}};
    };
    // Returns a factory. EditForm points at the dialog on the stack only while it runs, and is
    // cleared on a normal return and before an exception is passed on.
    s.Editor = [dm] {
        return [dm](QWidget *owner) {
            TfrmEditDisk editor(owner);
            dm->EditForm = &editor;
            try {
                editor.exec();
            } catch (...) {
                dm->EditForm = nullptr;
                throw;
            }
            dm->EditForm = nullptr;
        };
    };
    // The editor may move the disk to a category the filter hides.
    s.ReopenAfterEdit = true;
    s.Lending = [](QWidget *owner) {
        TStateForm dlg(owner);
        dlg.exec();
    };
    s.DeleteQuestionKey = QStringLiteral("DDEL1");
    s.DeleteQuestionNames = true;
    // The second id the frame passes is ignored; the whole disk set of the first id is deleted.
    s.DeleteItem = [dm](qint64 id, qint64) { dm->DeleteDiskSet(id); };
    s.SaveAsName = QStringLiteral("data");
    s.PrintFooterKey = QStringLiteral("DPrintFooter");
    return s;
}

} // namespace

// Builds a setup only to set the first list statement, with OutFirst giving false.
void TDataForm::FirstListStatement(TDDM &dm)
{
    const kit::TListFrameSetup s = frameSetup(&dm);
    SetFirstListStatement(s, s.OutFirst());
}

// Setup is taken from the data module in G(), which must already exist.
TDataForm::TDataForm(QWidget *parent) : kit::TListFrame(parent, frameSetup(G().DDM))
{
    TDDM *dm = G().DDM;
    LoadSettings(); // the language file and the font come from the settings
    BuildFrame();
    setMinimumSize(760, 480);
    resize(980, 660);
    // These aliases give this form's names to the widgets and actions BuildFrame created. The
    // setup and print buttons are looked up by the object names set in frameSetup.
    gDiskList = DBGrid1;
    // The disk's number stays in sight while the list scrolls sideways.
    gDiskList->SetFrozenCols(1);
    cmdNew = cmdAdd, cmdDel = cmdDelete;
    cmdSetup = findChild<QPushButton *>(QStringLiteral("cmdSetup"));
    cmdPrint = findChild<QPushButton *>(QStringLiteral("cmdPrint"));
    acEdit = EditAction, acNew = NewAction, acState = StateAction, acDel = DeleteAction;
    acViewSetup = GridSetupAction, acPrint = PrintListAction, acExit = ExitAction;
    popMain = Popup;
    TranslateFrame();
    // The info and description tabs show only when ShowAddDataInfo is set.
    PageControl1->setVisible(G().Settings.ShowAddDataInfo);
    // Registers this window with the data module; the destructor clears it only if it still points
    // here.
    dm->MainWindow = this;
    // Rows deleted elsewhere make the list reopen and recount.
    kit::FollowDeletes(dm->RowsDeleted, this, [this] { ReopenAndCount(); });
    kit::Guarded(this, [&] {
        LoadGridSettings();
        ApplyGridSettings();
    });
    RefreshCount();
    platform::attachPlacement(this, QStringLiteral("DMain"));
}

// The destructor swallows any failure from lifting the filter, so destruction always finishes.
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

// Builds a read-only category tree bound to dsCategory by id, parent and name fields, with images
// taken from F_CATIMAGEID.
QWidget *TDataForm::BuildSide()
{
    TDDM *dm = G().DDM;
    auto *side = new QWidget(this);
    auto *v = new QVBoxLayout(side);
    v->setContentsMargins(0, 0, 0, 0);
    DBTreeView1 = new trees::TDBTreeView(side);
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
    v->addWidget(DBTreeView1, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("Учитывать категорию"), side);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    v->addWidget(CheckBox1);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { kit::Guarded(this, [&] { ApplyCategoryFilter(); }); });
    // Moving through the tree refilters only while the box is ticked; otherwise the list stays
    // unfiltered.
    DBTreeView1->OnChange = [this](QObject *, trees::TTreeNode *) {
        if (CheckBox1->isChecked())
            kit::Guarded(this, [&] { ApplyCategoryFilter(); });
    };
    return side;
}

// Each info row pairs a named label with a text bound to dsMain. The description page shows
// F_DISKDESCR of dsDisk.
void TDataForm::BuildPages()
{
    TDDM *dm = G().DDM;
    PageControl1->setMinimumHeight(130);
    tsInfo = new QWidget();
    tsInfo->setObjectName(QStringLiteral("tsInfo"));
    auto *form = new QFormLayout(tsInfo);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    const struct {
        QString label, text, field;
    } rows[] = {{QStringLiteral("lblNum"), QStringLiteral("Номер:"), QStringLiteral("F_DISKNUM")},
                {QStringLiteral("lblName"), QStringLiteral("Название:"), QStringLiteral("F_DISKNAME")},
                {QStringLiteral("lblCategory"), QStringLiteral("Категория:"), QStringLiteral("Category")},
                {QStringLiteral("lblDiskCount"), QStringLiteral("Дисков:"), QStringLiteral("F_DISKCOUNT")}};
    for (const auto &r : rows)
        form->addRow(kit::NewNamedLabel(tsInfo, r.label, r.text), kit::NewFieldText(tsInfo, dm->dsMain, r.field));
    PageControl1->addTab(tsInfo, QStringLiteral("Информация"));
    tsDescr = new QWidget();
    tsDescr->setObjectName(QStringLiteral("tsDescr"));
    DBNote = kit::NewNotePage(tsDescr, dm->dsDisk, QStringLiteral("F_DISKDESCR"));
    PageControl1->addTab(tsDescr, QStringLiteral("Описание"));
}

// The button only triggers the action, so Ctrl+F and the button run the same handler.
void TDataForm::BuildOwnButtons(QVBoxLayout *column)
{
    acFind = kit::NewFormAction(this, QStringLiteral("acFind"), QStringLiteral("Поиск"), QKeySequence(Qt::CTRL | Qt::Key_F));
    cmdFind = ColumnButton(column, QStringLiteral("cmdFind"), QStringLiteral("Поиск"));
    connect(acFind, &QAction::triggered, this, [this] { kit::Guarded(this, [&] { acFindExecute(); }); });
    connect(cmdFind, &QPushButton::clicked, acFind, &QAction::trigger);
}

// Empty when no node is current or its key is null.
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
    // Copies id and parent of every category row by index, independent of the table's current
    // record.
    for (int r = 0; r < cat->RecordCount(); ++r)
        rows << TCategoryRow{cat->valueAt(r, id).toLongLong(), cat->valueAt(r, parent).toLongLong()};
    return CategoryWithDescendants(rows, key.toLongLong());
}

// An unticked box or an empty key list turns the filter off and clears its expression. Keys 3 and
// 7 give F_CATEGORYID in (3, 7). The count is refreshed in both cases.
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

// Opens the find dialog modally over this window.
void TDataForm::acFindExecute()
{
    TfrmFind dlg(this);
    dlg.exec();
}

} // namespace drive
