/*
 * Implements the disk editor dialog: the set's own fields sit above two tabs (the members with
 * their volume data and stored folder trees, and the extra parameters with pictures), with a
 * column of buttons on the right. Every widget reads and writes the data module from G().DDM:
 * tblDisk holds the set row, qChildDisk holds its members, tblDiskStru holds the current member's
 * packed tree, and tblCrParams and tblImage hold the extras. The constructor builds the widgets,
 * translates them, loads the parameter lists and connects the handlers, then shows the first
 * member. Moving between members moves qChildDisk, then SetMemberButtons and ShowMember refresh
 * the buttons and the tree. The tree is unpacked into Root once, and each folder's rows are made
 * only when it is first expanded. Closing goes through done, which stores pending edits first.
 */
#include "disks/UEditDisk.h"

#include "disks/DataModule.h"
#include "disks/DiskLogic.h"
#include "disks/UMyVar.h"
#include "disks/UScan.h"
#include "disks/USpr.h"
#include "kit/editors/DetailEdit.h"
#include "kit/editors/EditRules.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/editors/PostEdits.h"
#include "kit/reflists/RefListParts.h"
#include "kit/controls/Language.h"
#include "kit/lending/Lending.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/notes/UNote.h"
#include "kit/notes/NoteEditor.h"
#include "platform/core/UiService.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"
#include "platform/widgets/DBImageFile.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace drive {

using namespace platform::db;
using namespace platform::widgets;

namespace {

// A row of the folder tree: it keeps only its node and reads what it shows from it when the
// view asks, so that a folder of a million files costs the rows, not a million sets of texts.
class TNodeItem : public QTreeWidgetItem {
public:
    // Holds only pointers, so the unit, editor and icon must outlive the item. The icons are the
    // editor's members and the units live in Root, and every path that frees Root clears TreeView1
    // first.
    TNodeItem(const TFileUnit *unit, const TfrmEditDisk *editor, const QIcon *icon)
        : unit_(unit), editor_(editor), icon_(icon)
    {
        // Folders get an expand arrow before they have any children, so that itemExpanded can fire
        // and fill them on first expansion.
        if (unit->IsDir)
            setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    const TFileUnit *unit() const { return unit_; }
    QVariant data(int column, int role) const override
    {
        // The view has one column and no header, so only column 0 carries content.
        if (column != 0)
            return {};
        switch (role) {
        case Qt::DisplayRole: return editor_->shownName(*unit_);
        case Qt::ToolTipRole: return VisibleName(unit_->Name); // the whole name where the column cuts it
        case Qt::DecorationRole: return *icon_;
        // Gives the unit's address as an integer, for code that has only the model index.
        case Qt::UserRole: return QVariant::fromValue(reinterpret_cast<quintptr>(unit_));
        default: return QTreeWidgetItem::data(column, role);
        }
    }

private:
    const TFileUnit *unit_;
    const TfrmEditDisk *editor_;
    const QIcon *icon_;
};

// The cast is unchecked: it relies on every item in TreeView1 being a TNodeItem, which holds
// because LoadStructure and AddChildNodes create no other kind.
const TFileUnit *unitOf(const QTreeWidgetItem *item)
{
    return static_cast<const TNodeItem *>(item)->unit();
}

// Names in the order of their UTF-8 bytes (code point order), without converting them.
bool utf8Less(QStringView a, QStringView b)
{
    // UTF-16 order differs from code point order only where a surrogate meets a unit in
    // U+E000..U+FFFF, so only those two ranges are remapped.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        // Surrogates stand for code points above U+FFFF: they sort after U+E000..U+FFFF.
        auto rank = [](char16_t u) { return u >= 0xd800 && u <= 0xdfff ? u + 0x2000 : u >= 0xe000 ? u - 0x800 : u; };
        // rank moves surrogates to F800..FFFF and E000..FFFF down to D800..F7FF. For example,
        // U+FF01 against the emoji U+1F600 (lead unit D83D) gives F701 < F83D, so U+FF01 sorts
        // first, as its UTF-8 bytes EF.. do before F0.. .
        return rank(x) < rank(y);
    }
    // When one name is a prefix of the other, the shorter name comes first, so "ab" sorts before
    // "abc".
    return a.size() < b.size();
}

using kit::Guarded;

} // namespace

TfrmEditDisk::TfrmEditDisk(QWidget *owner) : QDialog(owner)
{
    TDDM *dm = G().DDM;
    // Opens the member tables before any widget is bound to their data sources.
    dm->OpenMemberData();
    setObjectName(QStringLiteral("frmEditDisk"));
    setMinimumSize(720, 520);
    resize(820, 600);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    // The texts come from the EditData section of the language file, and multi-value entries are
    // split at commas.
    Language->setIniSection(QStringLiteral("EditData"));
    Language->setSeparator(QStringLiteral(","));

    auto *outer = new QHBoxLayout(this);
    auto *main = new QVBoxLayout();
    outer->addLayout(main, 1);
    buildSetFields(main);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    main->addWidget(PageControl1, 1);
    buildDiskPage();
    buildExtraPage();

    buildButtons(outer);
    // Enter belongs to the field or grid it is typed in: it never presses a button.
    kit::NoDefaultButtons(this);

    // Translation must come before m_caption is read, so that the saved caption is the translated
    // one.
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    m_caption = windowTitle();
    setFont(UserFont(font()));
    // Both of these read translated messages, so they come after Translate. The type names fill
    // cbType by index, and the index is the F_DISKTYPE value.
    cbType->addItems(DriveTypeNames(Msg(QStringLiteral("DiskType"))));
    navImage->SetHints(Msg(QStringLiteral("NavHints")).split(QLatin1Char(',')));

    // The parameter ids and their offered values.
    Guarded(this, [&] { kit::LoadParamValueLists(*dm->Main_Sess, ParamIds, ParamValues); });

    // Connected before the first SetMemberButtons and ShowMember, so everything shown from here on
    // goes through the handlers.
    connectHandlers();

    Guarded(this, [&] {
        SetMemberButtons();
        ShowMember();
    });
    // Each move in the parameter rows refreshes the value pick list. The destructor clears this
    // callback because it captures this.
    dm->tblCrParams->AfterScroll = [this](TDataSet &) { FillParamPickList(); };
    // A click on a cell refreshes the pick list too, so the list follows the row the user is
    // working in.
    gParams->OnCellClick = [this](TDBGrid &, const QModelIndex &) { Guarded(this, [this] { FillParamPickList(); }); };
    // Fills the pick list once for the row the table opens on.
    FillParamPickList();
    // The caption names the disk when there is a current set row, and otherwise shows the window's
    // own caption.
    kit::ShowRecordCaption(this,
                           dm->tblDisk->Active() && !dm->tblDisk->IsEmpty()
                               ? dm->tblDisk->FieldValue(QStringLiteral("F_DISKNAME")).toString()
                               : QString(),
                           m_caption);
    // The editor always opens on the member page.
    PageControl1->setCurrentIndex(0);
}

// The label shows a field of dsChildDisk, so it changes whenever the member navigation moves
// qChildDisk.
TDBText *TfrmEditDisk::memberText(QWidget *page, const QString &name, const QString &field)
{
    auto *t = new TDBText(page);
    t->setObjectName(name);
    t->SetDataSource(G().DDM->dsChildDisk);
    t->SetDataField(field);
    t->setMinimumWidth(80);
    return t;
}

// Lists key/text pairs from list and writes the chosen key into field of the set row in dsDisk.
TDBLookupComboBox *TfrmEditDisk::listCombo(const QString &name, TDataSource *list, const QString &key,
                                            const QString &text, const QString &field)
{
    auto *c = new TDBLookupComboBox(this);
    c->setObjectName(name);
    c->SetListSource(list);
    c->SetListFields(key, text);
    c->SetDataSource(G().DDM->dsDisk);
    c->SetDataField(field);
    // Typed text that is not in the list goes to addToList, which consults Settings.AddQuery and
    // words its question with the AddSQ message. RefusingBlankNames wraps that step with the
    // language.
    c->OnNotInList = kit::RefusingBlankNames(
        TDBLookupComboBox::addToList([] { return G().Settings.AddQuery; },
                                     [this](const QString &t) { return Msg(QStringLiteral("AddSQ")).arg(t); }),
        Language);
    return c;
}

// The set's own fields above the pages.
void TfrmEditDisk::buildSetFields(QVBoxLayout *main)
{
    TDDM *dm = G().DDM;
    auto *setGrid = new QGridLayout();
    // All fields in this grid are bound to dsDisk, the set's main row, and not to a member.
    lblNum = kit::NewNamedLabel(this, QStringLiteral("lblNum"), QStringLiteral("Номер"));
    edNum = new TDBEdit(this);
    edNum->setObjectName(QStringLiteral("edNum"));
    edNum->SetDataSource(dm->dsDisk);
    edNum->SetDataField(QStringLiteral("F_DISKNUM"));
    lblName = kit::NewNamedLabel(this, QStringLiteral("lblName"), QStringLiteral("Название"));
    edName = new TDBEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->SetDataSource(dm->dsDisk);
    edName->SetDataField(QStringLiteral("F_DISKNAME"));
    lblCount = kit::NewNamedLabel(this, QStringLiteral("lblCount"), QStringLiteral("Дисков"));
    edCount = new TDBSpinEdit(this);
    edCount->setObjectName(QStringLiteral("edCount"));
    // The number of disks in the set, from 0 to 999. SetMemberButtons reads it to decide how many
    // members may exist.
    edCount->setRange(0, 999);
    edCount->SetDataSource(dm->dsDisk);
    edCount->SetDataField(QStringLiteral("F_DISKCOUNT"));
    lblState = kit::NewNamedLabel(this, QStringLiteral("lblState"), QStringLiteral("Адресат"));
    cbState = listCombo(QStringLiteral("cbState"), dm->dsStates, QStringLiteral("ID"), QStringLiteral("NAME"),
                       QStringLiteral("F_STATEID"));
    lblCategory = kit::NewNamedLabel(this, QStringLiteral("lblCategory"), QStringLiteral("Категория"));
    cbCategory = listCombo(QStringLiteral("cbCategory"), dm->dsCategory, QStringLiteral("F_CATEGORYID"),
                          QStringLiteral("F_CATEGORYNAME"), QStringLiteral("F_CATEGORYID"));
    lblPlace = kit::NewNamedLabel(this, QStringLiteral("lblPlace"), QStringLiteral("Местоположение"));
    cbPlace = listCombo(QStringLiteral("cbPlace"), dm->dsPlace, QStringLiteral("F_PLACEID"), QStringLiteral("F_PLACENAME"),
                       QStringLiteral("F_PLACEID"));
    setGrid->addWidget(lblNum, 0, 0);
    setGrid->addWidget(edNum, 0, 1);
    setGrid->addWidget(lblName, 0, 2);
    // The name spans grid columns 3 to 5, and column 3 takes the most stretch.
    setGrid->addWidget(edName, 0, 3, 1, 3);
    setGrid->addWidget(lblCount, 1, 0);
    setGrid->addWidget(edCount, 1, 1);
    setGrid->addWidget(lblState, 1, 2);
    setGrid->addWidget(cbState, 1, 3);
    setGrid->addWidget(lblCategory, 1, 4);
    setGrid->addWidget(cbCategory, 1, 5);
    setGrid->addWidget(lblPlace, 2, 2);
    setGrid->addWidget(cbPlace, 2, 3);
    setGrid->setColumnStretch(3, 2);
    setGrid->setColumnStretch(5, 1);
    main->addLayout(setGrid);
}

// The member page: its volume data, the member buttons and its stored tree.
void TfrmEditDisk::buildDiskPage()
{
    TDDM *dm = G().DDM;
    tsDisk = new QWidget();
    tsDisk->setObjectName(QStringLiteral("tsDisk"));
    auto *h = new QHBoxLayout(tsDisk);
    auto *form = new QFormLayout();
    lblSerie = kit::NewNamedLabel(tsDisk, QStringLiteral("lblSerie"), QStringLiteral("Серия"));
    txSerie = memberText(tsDisk, QStringLiteral("txSerie"), QStringLiteral("F_DISKSERIE"));
    form->addRow(lblSerie, txSerie);
    lblLabel = kit::NewNamedLabel(tsDisk, QStringLiteral("lblLabel"), QStringLiteral("Метка"));
    txLabel = memberText(tsDisk, QStringLiteral("txLabel"), QStringLiteral("F_LABEL"));
    form->addRow(lblLabel, txLabel);
    lblSize = kit::NewNamedLabel(tsDisk, QStringLiteral("lblSize"), QStringLiteral("Размер, Kb"));
    txSize = memberText(tsDisk, QStringLiteral("txSize"), QStringLiteral("F_DISKSIZE"));
    form->addRow(lblSize, txSize);
    lblFree = kit::NewNamedLabel(tsDisk, QStringLiteral("lblFree"), QStringLiteral("Свободно, Kb"));
    txFree = memberText(tsDisk, QStringLiteral("txFree"), QStringLiteral("F_DISKFREE"));
    form->addRow(lblFree, txFree);
    lblNom = kit::NewNamedLabel(tsDisk, QStringLiteral("lblNom"), QStringLiteral("№"));
    auto *nomRow = new QHBoxLayout();
    edNom = new TDBEdit(tsDisk);
    edNom->setObjectName(QStringLiteral("edNom"));
    // The member's own number is edited on dsChildDisk, while txOf beside it shows the set's disk
    // count from dsDisk, which reads as "N of count".
    edNom->SetDataSource(dm->dsChildDisk);
    edNom->SetDataField(QStringLiteral("F_DISKNOM"));
    edNom->setMaximumWidth(60);
    lblOf = kit::NewNamedLabel(tsDisk, QStringLiteral("lblOf"), QStringLiteral("из"));
    txOf = new TDBText(tsDisk);
    txOf->setObjectName(QStringLiteral("txOf"));
    txOf->SetDataSource(dm->dsDisk);
    txOf->SetDataField(QStringLiteral("F_DISKCOUNT"));
    nomRow->addWidget(edNom);
    nomRow->addWidget(lblOf);
    nomRow->addWidget(txOf);
    nomRow->addStretch();
    form->addRow(lblNom, nomRow);
    lblType = kit::NewNamedLabel(tsDisk, QStringLiteral("lblType"), QStringLiteral("Тип"));
    // Not data-bound. ShowMember sets its index from F_DISKTYPE, and the activated handler writes
    // the chosen index back.
    cbType = new QComboBox(tsDisk);
    cbType->setObjectName(QStringLiteral("cbType"));
    form->addRow(lblType, cbType);
    lblFS = kit::NewNamedLabel(tsDisk, QStringLiteral("lblFS"), QStringLiteral("Система"));
    txFS = memberText(tsDisk, QStringLiteral("txFS"), QStringLiteral("F_DISKFS"));
    form->addRow(lblFS, txFS);
    auto *nav = new QHBoxLayout();
    auto mkTool = [&](const QString &name, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(tsDisk);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(icon));
        nav->addWidget(b);
        return b;
    };
    btnPrev = mkTool(QStringLiteral("btnPrev"), QStyle::SP_ArrowLeft);
    btnNext = mkTool(QStringLiteral("btnNext"), QStyle::SP_ArrowRight);
    btnNew = mkTool(QStringLiteral("btnNew"), QStyle::SP_FileDialogNewFolder);
    nav->addStretch();
    form->addRow(nav);
    h->addLayout(form);
    auto *treeBox = new QVBoxLayout();
    lblTree = kit::NewNamedLabel(tsDisk, QStringLiteral("lblTree"), QStringLiteral("Дерево"));
    // Kept as members because every TNodeItem points at one of these three icons.
    m_driveIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    m_folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    m_fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    TreeView1 = new QTreeWidget(tsDisk);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Uniform heights spare the view from measuring each row in very large folders.
    TreeView1->setUniformRowHeights(true);
    treeBox->addWidget(lblTree);
    treeBox->addWidget(TreeView1, 1);
    h->addLayout(treeBox, 1);
    PageControl1->addTab(tsDisk, QStringLiteral("Диск"));
}

// The parameters and pictures page.
void TfrmEditDisk::buildExtraPage()
{
    TDDM *dm = G().DDM;
    tsExtra = new QWidget();
    tsExtra->setObjectName(QStringLiteral("tsExtra"));
    auto *h = new QHBoxLayout(tsExtra);
    auto *left = new QVBoxLayout();
    lblParams = kit::NewNamedLabel(tsExtra, QStringLiteral("lblParams"), QStringLiteral("Параметры"));
    gParams = new TDBGrid(tsExtra);
    gParams->setObjectName(QStringLiteral("gParams"));
    // Sort markers are turned off in the parameter grid's titles.
    gParams->TitleSortMarking = false;
    gParams->SetDataSource(dm->dsCrParams);
    // The grid is editable, and the value column gets its pick list from FillParamPickList.
    gParams->SetReadOnly(false);
    left->addWidget(lblParams);
    left->addWidget(gParams, 1);
    h->addLayout(left, 1);
    auto *right = new QVBoxLayout();
    lblPictures = kit::NewNamedLabel(tsExtra, QStringLiteral("lblPictures"), QStringLiteral("Картинки"));
    DBImage = new TDBJPEGImage(tsExtra);
    DBImage->setObjectName(QStringLiteral("DBImage"));
    DBImage->Stretch = true;
    DBImage->setMinimumSize(160, 160);
    DBImage->SetDataSource(dm->dsImage);
    DBImage->SetDataField(QStringLiteral("F_IMAGE"));
    navImage = new TDBNavigator(tsExtra);
    navImage->setObjectName(QStringLiteral("navImage"));
    navImage->SetDataSource(dm->dsImage);
    // The picture navigator offers moving, inserting, deleting, posting and cancelling only.
    navImage->SetVisibleButtons({TDBNavigator::nbFirst, TDBNavigator::nbPrior, TDBNavigator::nbNext,
                                 TDBNavigator::nbLast, TDBNavigator::nbInsert, TDBNavigator::nbDelete,
                                 TDBNavigator::nbPost, TDBNavigator::nbCancel});
    cmdChoose = new QPushButton(QStringLiteral("Выбрать"), tsExtra);
    cmdChoose->setObjectName(QStringLiteral("cmdChoose"));
    right->addWidget(lblPictures);
    right->addWidget(DBImage, 1);
    right->addWidget(navImage);
    right->addWidget(cmdChoose);
    h->addLayout(right, 1);
    PageControl1->addTab(tsExtra, QStringLiteral("Дополнительно"));
}

void TfrmEditDisk::buildButtons(QHBoxLayout *outer)
{
    auto *buttons = new QVBoxLayout();
    auto mkButton = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setMinimumWidth(110);
        buttons->addWidget(b);
        return b;
    };
    cmdSpr = mkButton(QStringLiteral("cmdSpr"), QStringLiteral("Справочники"));
    cmdNote = mkButton(QStringLiteral("cmdNote"), QStringLiteral("Примечания"));
    cmdScan = mkButton(QStringLiteral("cmdScan"), QStringLiteral("Сканировать"));
    cmdPrint = mkButton(QStringLiteral("cmdPrint"), QStringLiteral("Печать"));
    cmdPrint->setEnabled(false);
    buttons->addStretch();
    cmdClose = mkButton(QStringLiteral("cmdClose"), QStringLiteral("Закрыть"));
    outer->addLayout(buttons);
}

void TfrmEditDisk::connectHandlers()
{
    connect(btnPrev, &QToolButton::clicked, this, [this] { Guarded(this, [this] { btnPrevClick(); }); });
    connect(btnNext, &QToolButton::clicked, this, [this] { Guarded(this, [this] { btnNextClick(); }); });
    connect(btnNew, &QToolButton::clicked, this, [this] { Guarded(this, [this] { btnNewClick(); }); });
    connect(cmdScan, &QPushButton::clicked, this, [this] { Guarded(this, [this] { cmdScanClick(); }); });
    connect(cmdSpr, &QPushButton::clicked, this, [this] { Guarded(this, [this] { cmdSprClick(); }); });
    connect(cmdNote, &QPushButton::clicked, this, [this] { Guarded(this, [this] { cmdNoteClick(); }); });
    connect(cmdChoose, &QPushButton::clicked, this, [this] { Guarded(this, [this] { cmdChooseClick(); }); });
    // Close goes through accept and so through done, which may keep the window open.
    connect(cmdClose, &QPushButton::clicked, this, [this] { accept(); });
    // A folder is filled on its first expansion only, because afterwards its childCount is
    // nonzero. A folder with no children adds nothing on each expansion.
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (item->childCount() == 0)
            AddChildNodes(item, *unitOf(item));
    });
    connect(edCount, &QSpinBox::editingFinished, this, [this] {
        // Not when the focus only passes through on its way back to a refused box.
        if (!platform::widgets::refusalUnderway())
            Guarded(this, [this] { SetMemberButtons(); });
    });
    // Leaving the name or the number field posts the set row at once.
    edName->OnExit = [this](TDBEdit &) { Guarded(this, [this] { postDisk(); }); };
    edNum->OnExit = [this](TDBEdit &) { Guarded(this, [this] { postDisk(); }); };
    // The caption follows the name as it is typed, before anything is posted.
    connect(edName, &QLineEdit::textEdited, this, [this](const QString &t) { kit::ShowRecordCaption(this, t, m_caption); });
    cbState->OnChange = [this](TDBLookupComboBox &) { Guarded(this, [this] { cbStateChange(); }); };
    // activated fires only on the user's choice, so it never fires when ShowMember sets the index.
    connect(cbType, &QComboBox::activated, this, [this](int index) {
        Guarded(this, [&] {
            TQuery *q = G().DDM->qChildDisk;
            // Without a current member there is nothing to store the type in.
            if (!q->Active() || q->IsEmpty())
                return;
            // A row already in insert or edit state is written as it is. Only a row being browsed
            // needs Edit first.
            if (q->State() == dsBrowse)
                q->Edit();
            q->FieldByName(QStringLiteral("F_DISKTYPE"))->SetValue(index);
            q->Post();
        });
    });
    // Leaving the member page applies the members' pending updates.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() != tsDisk)
            Guarded(this, [this] { applyMembers(); });
    });
}

TfrmEditDisk::~TfrmEditDisk()
{
    // QDialog's destructor hides the window and moves the focus out of these fields, when this
    // is a disk editor no more.
    edName->OnExit = nullptr;
    edNum->OnExit = nullptr;
    cbState->OnChange = nullptr;
    // The data module may already be gone at this point, so the callback is cleared only when one
    // exists.
    if (TDDM *dm = G().DDM)
        dm->tblCrParams->AfterScroll = nullptr;
    // The items point into Root, so the view must be emptied before the tree is freed.
    TreeView1->clear();
    FreeTree(Root);
}

QString TfrmEditDisk::Msg(const QString &id) const { return Language->GetMessageText(id); }

// Does nothing while the set row is only being browsed.
void TfrmEditDisk::postDisk()
{
    TTable *disk = G().DDM->tblDisk;
    if (disk->State() == dsEdit || disk->State() == dsInsert)
        disk->Post();
}

// Posts the current member row, then sends and commits the query's cached updates, but only if any
// are pending.
void TfrmEditDisk::applyMembers()
{
    TQuery *q = G().DDM->qChildDisk;
    if (q->State() == dsEdit || q->State() == dsInsert)
        q->Post();
    if (q->UpdatesPending()) {
        q->ApplyUpdates();
        q->CommitUpdates();
    }
}

// With n disks, Prev needs a member before the current one, Next needs one after it, and New needs
// fewer members than n. For example, with n=3, two members and the second one current, Prev and
// New are enabled and Next is not.
void TfrmEditDisk::SetMemberButtons()
{
    TDDM *dm = G().DDM;
    TQuery *q = dm->qChildDisk;
    const QVariant count = dm->tblDisk->Active() && !dm->tblDisk->IsEmpty()
                               ? dm->tblDisk->FieldValue(QStringLiteral("F_DISKCOUNT"))
                               : QVariant();
    // The box's own value counts before it is posted.
    const int n = edCount->hasFocus() || edCount->text() != count.toString() ? edCount->value() : count.toInt();
    if (n > 1) {
        btnPrev->setEnabled(q->RecNo() > 1);
        btnNext->setEnabled(q->RecNo() < q->RecordCount());
        btnNew->setEnabled(q->RecordCount() < n);
    } else {
        btnPrev->setEnabled(false);
        btnNext->setEnabled(false);
        btnNew->setEnabled(false);
    }
    // Ends by posting the set, so a changed disk count is stored.
    postDisk();
}

void TfrmEditDisk::ShowMember()
{
    TQuery *q = G().DDM->qChildDisk;
    // Keeps cbType's signals quiet while the member's type is set from code.
    const QSignalBlocker block(cbType);
    // Index -1 clears the box when there is no member.
    cbType->setCurrentIndex(q->Active() && !q->IsEmpty() ? q->FieldValue(QStringLiteral("F_DISKTYPE")).toInt() : -1);
    LoadStructure();
}

void TfrmEditDisk::btnPrevClick()
{
    TQuery *q = G().DDM->qChildDisk;
    // The bound is checked before moving, and the buttons and tree are refreshed either way.
    if (q->RecNo() > 1)
        q->Prior();
    SetMemberButtons();
    ShowMember();
}

void TfrmEditDisk::btnNextClick()
{
    TQuery *q = G().DDM->qChildDisk;
    if (q->RecNo() < q->RecordCount())
        q->Next();
    SetMemberButtons();
    ShowMember();
}

void TfrmEditDisk::btnNewClick()
{
    TDDM *dm = G().DDM;
    TQuery *q = dm->qChildDisk;
    // Posting first makes the count below the stored one.
    postDisk();
    const int count = dm->tblDisk->FieldValue(QStringLiteral("F_DISKCOUNT")).toInt();
    // No member is added once the set has as many members as its disk count.
    if (q->RecordCount() >= count)
        return;
    if (platform::ui().message(this, Msg(QStringLiteral("DAddDisk")), platform::MsgIcon::Question,
                               platform::BtnOk | platform::BtnCancel) != platform::BtnOk)
        return;
    // The set's id is read before the members are reopened.
    const qint64 mainId = dm->tblDisk->FieldValue(QStringLiteral("F_DISKID")).toLongLong();
    dm->ReopenChildren();
    // Counted after reopening, so the number is current. With two members, the new one gets
    // F_DISKNOM 3.
    const int members = q->RecordCount();
    q->Append();
    q->FieldByName(QStringLiteral("F_MAINDISKID"))->SetValue(mainId);
    q->FieldByName(QStringLiteral("F_DISKNOM"))->SetValue(members + 1);
    q->Post();
    // Reopened again after the post, then the buttons and the member view follow whichever row the
    // query is now on.
    dm->ReopenChildren();
    SetMemberButtons();
    ShowMember();
}

bool TfrmEditDisk::CompareNodes(const TFileUnit *a, const TFileUnit *b)
{
    // Folders come first: when exactly one of the two is a folder, a is less only if it is that
    // folder.
    const bool da = a->Attr & faDirectory, db = b->Attr & faDirectory;
    if (da != db)
        return da;
    return utf8Less(a->Name, b->Name);
}

QString TfrmEditDisk::shownName(const TFileUnit &unit) const
{
    const QString name = VisibleName(unit.Name);
    // A node whose scan was stopped is shown through the DIncomplete message, with its name as the
    // argument.
    return unit.Incomplete ? Msg(QStringLiteral("DIncomplete")).arg(name) : name;
}

void TfrmEditDisk::AddChildNodes(QTreeWidgetItem *item, const TFileUnit &unit)
{
    // Files have no child rows.
    if (!unit.IsDir)
        return;
    std::vector<const TFileUnit *> children(unit.Children, unit.Children + unit.Count);
    // A stable sort keeps names that compare equal in their stored order.
    std::stable_sort(children.begin(), children.end(), CompareNodes);
    QList<QTreeWidgetItem *> items;
    items.reserve(int(children.size()));
    for (const TFileUnit *c : children)
        items << new TNodeItem(c, this, c->IsDir ? &m_folderIcon : &m_fileIcon);
    // All children are added in one call rather than one by one.
    item->addChildren(items);
}

void TfrmEditDisk::LoadStructure()
{
    TDDM *dm = G().DDM;
    // The items point into Root, so the view is cleared before the tree is freed.
    TreeView1->clear();
    FreeTree(Root);
    Root.Name.clear();
    TTable *stru = dm->tblDiskStru;
    // With no stored tree or no current member, the view stays empty.
    if (!stru->Active() || stru->IsEmpty() || !dm->qChildDisk->Active() || dm->qChildDisk->IsEmpty())
        return;
    const QByteArray blob = stru->FieldByName(QStringLiteral("F_DISKSTRU"))->AsBytes();
    if (blob.isEmpty())
        return;
    // A tree that fails to unpack is freed and reported with DLoadErr and the error's text, and
    // the view stays empty.
    try {
        // Names of older trees that are not UTF-8 are read in the language's code page.
        UnpackTree(blob, Root, Language->Charset());
    } catch (const ETreeFormat &e) {
        FreeTree(Root);
        platform::ui().error(this, Msg(QStringLiteral("DLoadErr")).arg(QString::fromUtf8(e.what())));
        return;
    }
    // The root row gets the drive icon. Its first level is added and expanded at once, while
    // deeper levels wait for expansion.
    auto *top = new TNodeItem(&Root, this, &m_driveIcon);
    TreeView1->addTopLevelItem(top);
    AddChildNodes(top, Root);
    top->setExpanded(true);
}

void TfrmEditDisk::FillParamPickList()
{
    TDDM *dm = G().DDM;
    TTable *cross = dm->tblCrParams;
    QStringList values;
    if (cross->Active() && !cross->IsEmpty()) {
        const QVariant type = cross->FieldValue(QStringLiteral("TypeID"));
        // The row's TypeID is trimmed and looked up in ParamIds. The same index in ParamValues
        // holds the values offered for it.
        const int at = ParamIds.indexOf(type.toString().trimmed());
        if (at >= 0) {
            values = ParamValues.value(at);
            // Also moves tblParams to the parameter with this id.
            dm->tblParams->Locate(QStringLiteral("ID"), type);
        }
    }
    // An unknown type or an empty table leaves the value column with no pick list.
    gParams->Column(QStringLiteral("ParamValue")).PickList = values;
}

void TfrmEditDisk::cbStateChange()
{
    TTable *disk = G().DDM->tblDisk;
    // Acts only while the set row is being edited, so only a change the user made runs the rule.
    if (disk->State() != dsEdit)
        return;
    // ApplyStateRule receives the chosen state key, the default state from the settings, today's
    // date and the F_DATERETURN field. The row is then posted.
    kit::ApplyStateRule(*disk, cbState->KeyValue(), G().Settings.DefaultDataState, QDate::currentDate(),
                        QStringLiteral("F_DATERETURN"));
    disk->Post();
}

void TfrmEditDisk::cmdScanClick()
{
    // Member edits are stored before the scan dialog opens.
    applyMembers();
    TDDM *dm = G().DDM;
    const QVariant member = dm->CurrentMember();
    {
        // Scoped so that the scan dialog is destroyed before the member is located again.
        TfrmScan scan(this);
        scan.exec();
    }
    // Saving refreshes the set: the editor stays on the member it was scanning for.
    if (!member.isNull() && dm->CurrentMember() != member)
        dm->qChildDisk->Locate(QStringLiteral("F_DISKID"), member);
    SetMemberButtons();
    ShowMember();
}

// A reference window that is still visible is closed and deleted, so a new one is made. A window
// that exists but is hidden is reused.
void TfrmEditDisk::cmdSprClick()
{
    TDriveGlobals &g = G();
    postDisk();
    if (g.SprFormCreated && g.SprForm && g.SprForm->isVisible()) {
        g.SprForm->close();
        delete g.SprForm;
        g.SprForm = nullptr;
        g.SprFormCreated = false;
    }
    if (!g.SprFormCreated) {
        g.SprForm = new TSprFormData();
        g.SprFormCreated = true;
    }
    g.SprForm->setWindowModality(Qt::ApplicationModal);
    g.SprForm->show();
    // Waits in a local event loop until the reference window sends closed, then makes it non-modal
    // again if the global still holds one.
    QEventLoop loop;
    connect(g.SprForm, &TSprFormData::closed, &loop, &QEventLoop::quit);
    loop.exec();
    if (g.SprForm)
        g.SprForm->setWindowModality(Qt::NonModal);
}

void TfrmEditDisk::cmdNoteClick()
{
    // The set row is posted first. The note editor then edits F_DISKDESCR of that same row, in the
    // editor's font.
    postDisk();
    kit::TNoteForm note(this);
    note.setFont(font());
    note.Editor->setFont(font());
    note.Editor->DataField = QStringLiteral("F_DISKDESCR");
    note.Editor->SetDataSource(G().DDM->dsDisk);
    note.exec();
}

void TfrmEditDisk::cmdChooseClick()
{
    TTable *images = G().DDM->tblImage;
    const QString file = platform::ui().openFile(this, QString(), QString(), Msg(QStringLiteral("DJpegFilter")));
    // An empty path means the choice was cancelled.
    if (file.isEmpty())
        return;
    // A row is appended only when there are no pictures and none is being edited. Otherwise the
    // file is loaded into the current row.
    if (images->IsEmpty() && images->State() == dsBrowse)
        images->Append();
    loadJpegFile(*DBImage, file);
    images->Post();
}

void TfrmEditDisk::done(int r)
{
    // m_closing makes the checks run once. A second call, after they have passed, closes directly.
    if (!m_closing) {
        // A row that does not post keeps the window open on what was typed, the error shown.
        TDDM *dm = G().DDM;
        // The parameter and picture rows are posted first.
        if (!kit::PostWindowEdits(this, {dm->tblCrParams, dm->tblImage}))
            return;
        bool saved = false;
        Guarded(this, [&] {
            postDisk();
            applyMembers();
            saved = true;
        });
        // saved becomes true only when both steps finish inside Guarded. Otherwise the window
        // stays open.
        if (!saved)
            return;
        m_closing = true;
    }
    QDialog::done(r);
}

} // namespace drive
