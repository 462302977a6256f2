/*
 * Builds the reference-list window of the disk catalogue: a tree of categories, a grid of states,
 * and grids of parameters, their values and places. Most of the work is done by
 * kit::TRefListFrame, configured through a TRefListSetup whose table and field lookups go to
 * G().DDM at each call. The category tree is edited through its context menu, whose actions go
 * through currentCategory and addCategory or change tblCategory directly. Deleting a category goes
 * to the data module and then refreshes the tree, the count and the main list. The destructor
 * cancels pending list edits and releases the window's place in the globals.
 */
#include "disks/USpr.h"

#include "disks/DataModule.h"
#include "disks/UMyVar.h"
#include "kit/listwindow/ListReopen.h"
#include "kit/editors/EditRules.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/reflists/RefListFrame.h"
#include "kit/editors/PostEdits.h"
#include "kit/reflists/RefListParts.h"
#include "kit/controls/colorbtn.h"
#include "platform/core/UiService.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "trees/DBTreeView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace drive {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

using kit::Guarded;
using kit::PostIfEditing;

// The icon drawn centred on a transparent square of the given size (scaled down when larger).
QIcon fittedIcon(const QIcon &icon, const QSize &size)
{
    QPixmap square(size);
    square.fill(Qt::transparent);
    // Centring example: a 16×16 pixmap on a 24×24 square lands at (4, 4); a 48×32 one is scaled to
    // 24×16 and lands at (0, 4).
    const QPixmap p = icon.pixmap(size);
    QPainter painter(&square);
    QSize drawn = p.size();
    if (drawn.width() > size.width() || drawn.height() > size.height())
        drawn = drawn.scaled(size, Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn), p);
    return QIcon(square);
}

} // namespace

TSprFormData::TSprFormData(QWidget *parent) : QWidget(parent)
{
    // dm is used directly below for images and data sources, so G().DDM has to be set before this
    // window is built.
    TDDM *dm = G().DDM;
    kit::TRefListSetup setup;
    setup.ObjectName = "SprFormData";
    setup.Title = QStringLiteral("Справочники каталога компьютерных носителей");
    setup.Section = QStringLiteral("SprData");
    setup.LanguageFile = LanguageFile();
    setup.MinimumSize = {600, 420};
    setup.Size = {720, 520};
    // table and field return lambdas that read G().DDM through a member pointer at each call, so
    // the frame always reaches the data module's current tables.
    auto table = [](TTable *TDDM::*member) { return [member]() -> TDataSet * { return G().DDM->*member; }; };
    auto field = [](TTable *TDDM::*member, const char *name) {
        return [member, name]() -> const TField * { return (G().DDM->*member)->FindField(QLatin1String(name)); };
    };
    // A name added on this page becomes a sibling of the selected category, or a top-level one
    // when nothing is selected, because currentCategory then gives null and addCategory writes 0.
    kit::TRefListPage categories{"tsCategory", QStringLiteral("1. Категории"), table(&TDDM::tblCategory), {},
                                 [this](const QString &name) {
                                     addCategory(currentCategory(QStringLiteral("F_PARENTCATID")), name);
                                 },
                                 field(&TDDM::tblCategory, "F_CATEGORYNAME")};
    kit::TRefListPage states{"tsStates", QStringLiteral("2. Состояния"), table(&TDDM::tblStates),
                             field(&TDDM::tblStates, "NAME"), {}, {}};
    kit::AddsInto(states, table(&TDDM::tblStates), QStringLiteral("NAME"));
    kit::TRefListPage other{"tsOther", QStringLiteral("3. Прочее"), table(&TDDM::tblParams), field(&TDDM::tblParams, "Name"),
                            {}, {}};
    kit::AddsInto(other, table(&TDDM::tblParams), QStringLiteral("Name"));
    setup.Pages = {categories, states, other};
    setup.Bar = {kit::TRefListBarItem::CountCaption, kit::TRefListBarItem::Count, kit::TRefListBarItem::Spacing,
                 kit::TRefListBarItem::NameBox, kit::TRefListBarItem::Add, kit::TRefListBarItem::Exit};
    setup.CountCaptionName = "lblCountText";
    setup.CountCaptionText = QStringLiteral("Записей:");
    setup.CountName = "lblCount";
    setup.CountWithoutRows = QStringLiteral("0");
    setup.FindInMemory = false;
    // A state still given to disks stays, as in every catalogue.
    setup.InUse = {kit::UsedBy(table(&TDDM::tblStates), [] { return G().DDM->Main_Sess; }, QStringLiteral("ID"),
                               QStringLiteral("T_DISKS"), QStringLiteral("F_STATEID"), QStringLiteral("DStateUsed"))};
    // A category typed into its boxes is kept on close, as the lists' rows are.
    setup.PostedOnClose = [] {
        TDDM *dm = G().DDM;
        // With no data module there is nothing to post.
        return dm ? QList<TDataSet *>{dm->tblCategory} : QList<TDataSet *>();
    };
    // The setup is moved into the frame. The lines below copy the frame's widgets into this
    // window's fields, with the pages in the order of setup.Pages.
    Frame = new kit::TRefListFrame(this, std::move(setup));
    Language = Frame->Language;
    PageControl1 = Frame->PageControl;
    tsCategory = Frame->Pages[0];
    tsStates = Frame->Pages[1];
    tsOther = Frame->Pages[2];
    lblCountText = Frame->CountCaption;
    lblCount = Frame->Count;
    eName = Frame->NameBox;
    cmdAdd = Frame->AddButton;
    cmdExit = Frame->ExitButton;
    // The lists keep their rows in their grids, which delete rows themselves.
    auto mkGrid = [&](QWidget *p, const char *name, TDataSource *src) {
        TDBGrid *g = Frame->ListGrid(p, name, src, true, true);
        g->MultiSelect = true;
        return g;
    };

    {
        auto *l = new QVBoxLayout(tsCategory);
        DBTreeView1 = new trees::TDBTreeView(tsCategory);
        DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
        DBTreeView1->KeyField = QStringLiteral("F_CATEGORYID");
        DBTreeView1->ListField = QStringLiteral("F_CATEGORYNAME");
        DBTreeView1->ParentField = QStringLiteral("F_PARENTCATID");
        DBTreeView1->SeparatedSt = QStringLiteral(" - ");
        // "0" is the parent that addCategory and mToTopClick write for a top-level category, so
        // those rows appear at the top.
        DBTreeView1->SetRootValue(QStringLiteral("0"));
        // Deleting goes through the menu, which takes the sub-categories along.
        DBTreeView1->SetOptions(trees::trCanDBNavigate | trees::trSmartRecordCopy | trees::trCheckHasChildren);
        DBTreeView1->setHeaderHidden(true);
        DBTreeView1->Images = dm->ImageList1;
        // Each row's picture is the ImageList1 entry at that row's F_CATIMAGEID.
        DBTreeView1->ImageIndexField = QStringLiteral("F_CATIMAGEID");
        // A category dragged onto another one moves under it.
        DBTreeView1->SetDragMode(trees::dmAutomatic);
        DBTreeView1->SetDataSource(dm->dsCategory);
        DBTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
        l->addWidget(DBTreeView1, 1);
        // The current category's name and image.
        auto *row = new QHBoxLayout();
        lblCatName = kit::NewNamedLabel(tsCategory, QStringLiteral("lblCatName"), QStringLiteral("Название"));
        eCatName = new platform::widgets::TDBEdit(tsCategory);
        eCatName->setObjectName(QStringLiteral("eCatName"));
        eCatName->SetDataSource(dm->dsCategory);
        eCatName->SetDataField(QStringLiteral("F_CATEGORYNAME"));
        // Leaving the name box posts any pending category edit.
        eCatName->OnExit = [this](platform::widgets::TDBEdit &) {
            Guarded(this, [] { PostIfEditing(G().DDM->tblCategory); });
        };
        lblCatName->setBuddy(eCatName);
        lblCatImage = kit::NewNamedLabel(tsCategory, QStringLiteral("lblCatImage"), QStringLiteral("Картинка"));
        cbCatImage = new platform::widgets::TDBComboBox(tsCategory);
        cbCatImage->setObjectName(QStringLiteral("cbCatImage"));
        QStringList numbers;
        // The items are the index strings "0" to n-1, which are what F_CATIMAGEID stores.
        for (int i = 0; i < dm->ImageList1.size(); ++i)
            numbers << QString::number(i);
        cbCatImage->SetItems(numbers);
        // The pictures come in several sizes; each is offered at the one size the list's rows
        // are made for, so none is drawn past its row.
        const QSize picture(24, 24);
        cbCatImage->setIconSize(picture);
        for (int i = 0; i < dm->ImageList1.size(); ++i)
            cbCatImage->setItemIcon(i, fittedIcon(dm->ImageList1.at(i), picture));
        // Typed values are held to valid indices; with an empty image list, max(0, -1) keeps the
        // range at 0 to 0.
        cbCatImage->setValidator(new QIntValidator(0, std::max(0, int(dm->ImageList1.size()) - 1), cbCatImage));
        cbCatImage->SetDataSource(dm->dsCategory);
        cbCatImage->SetDataField(QStringLiteral("F_CATIMAGEID"));
        // A chosen image shows at once.
        connect(cbCatImage, &QComboBox::activated, this,
                [this] { Guarded(this, [] { PostIfEditing(G().DDM->tblCategory); }); });
        lblCatImage->setBuddy(cbCatImage);
        row->addWidget(lblCatName);
        row->addWidget(eCatName, 1);
        row->addSpacing(12);
        row->addWidget(lblCatImage);
        row->addWidget(cbCatImage);
        l->addLayout(row);
    }
    {
        auto *l = new QVBoxLayout(tsStates);
        gStates = mkGrid(tsStates, "gStates", dm->dsStates);
        l->addWidget(gStates);
    }
    {
        auto *l = new QVBoxLayout(tsOther);
        auto *h = new QHBoxLayout();
        auto *a = new QVBoxLayout();
        lblParams = kit::NewNamedLabel(tsOther, QStringLiteral("lblParams"), QStringLiteral("Дополнительные параметры"));
        gParams = mkGrid(tsOther, "gParams", dm->dsParams);
        a->addWidget(lblParams);
        a->addWidget(gParams);
        auto *b = new QVBoxLayout();
        lblValues = kit::NewNamedLabel(tsOther, QStringLiteral("lblValues"), QStringLiteral("Значения"));
        gValues = mkGrid(tsOther, "gValues", dm->dsParamValue);
        b->addWidget(lblValues);
        b->addWidget(gValues);
        h->addLayout(a);
        h->addLayout(b);
        l->addLayout(h, 3);
        lblPlaces = kit::NewNamedLabel(tsOther, QStringLiteral("lblPlaces"), QStringLiteral("Местоположение"));
        gPlaces = mkGrid(tsOther, "gPlaces", dm->dsPlace);
        l->addWidget(lblPlaces);
        l->addWidget(gPlaces, 2);
    }

    popTree = new QMenu(this);
    popTree->setObjectName(QStringLiteral("popTree"));
    auto mkAction = [&](const QString &name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        popTree->addAction(a);
        return a;
    };
    mAddSame = mkAction(QStringLiteral("mAddSame"), QStringLiteral("Добавить на этом уровне"));
    mAddChild = mkAction(QStringLiteral("mAddChild"), QStringLiteral("Добавить подчиненную"));
    mToTop = mkAction(QStringLiteral("mToTop"), QStringLiteral("Переместить на верхний уровень"));
    mDelete = mkAction(QStringLiteral("mDelete"), QStringLiteral("Удалить категорию"));

    // Translation runs after every page and menu action exists, and the user font is laid over
    // this widget's font.
    Frame->Translate(UserFont(font()));

    // An item view reports the request in viewport coordinates, which is why the viewport does the
    // mapping to global.
    connect(DBTreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { popTree->popup(DBTreeView1->viewport()->mapToGlobal(p)); });
    connect(mAddSame, &QAction::triggered, this, [this] { Guarded(this, [this] { mAddSameClick(); }); });
    connect(mAddChild, &QAction::triggered, this, [this] { Guarded(this, [this] { mAddChildClick(); }); });
    connect(mToTop, &QAction::triggered, this, [this] { Guarded(this, [this] { mToTopClick(); }); });
    connect(mDelete, &QAction::triggered, this, [this] { Guarded(this, [this] { mDeleteClick(); }); });
    // The colour column shows the state's colour; a click on it chooses another.
    Frame->ColorColumn(*gStates, table(&TDDM::tblStates), QString(), true);
    RefreshCount();
}

TSprFormData::~TSprFormData()
{
    // Pending edits or inserts in the four list tables are cancelled, and any exception from that
    // is swallowed so the destructor never throws. tblCategory is not among them; it is the one
    // PostedOnClose names.
    if (TDDM *dm = G().DDM) {
        try {
            for (TDataSet *ds : std::initializer_list<TDataSet *>{dm->tblStates, dm->tblParams, dm->tblParamValue, dm->tblPlace})
                if (ds->State() == dsEdit || ds->State() == dsInsert)
                    ds->Cancel();
        } catch (...) {
        }
    }
    TDriveGlobals &g = G();
    // Cleared only when the global still points to this window, so another registered instance
    // keeps its place.
    if (g.SprForm == this) {
        g.SprForm = nullptr;
        g.SprFormCreated = false;
    }
}

QString TSprFormData::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TSprFormData::RefreshCount() { Frame->RefreshCount(); }

void TSprFormData::eNameChange() { Frame->NameChanged(); }

QVariant TSprFormData::currentCategory(const QString &field) const
{
    // Null when the table is closed or empty or the tree has no current item; every caller treats
    // null as no selection.
    TTable *cat = G().DDM->tblCategory;
    if (!cat->Active() || cat->IsEmpty() || !DBTreeView1->currentItem())
        return QVariant();
    return cat->FieldValue(field);
}

void TSprFormData::addCategory(const QVariant &parent, const QString &name)
{
    TTable *cat = G().DDM->tblCategory;
    try {
        cat->Append();
        // A null parent becomes 0, the tree's root value, so the category goes to the top; its
        // image starts at index 0.
        cat->FieldByName(QStringLiteral("F_PARENTCATID"))->SetValue(parent.isNull() ? QVariant(0) : parent);
        cat->FieldByName(QStringLiteral("F_CATEGORYNAME"))->SetValue(name);
        cat->FieldByName(QStringLiteral("F_CATIMAGEID"))->SetValue(0);
        cat->Post();
    } catch (...) {
        // A refused category is not left behind to be posted by the next add.
        if (kit::IsEditing(cat))
            cat->Cancel();
        throw;
    }
    // Reached only after a successful post.
    RefreshCount();
}

void TSprFormData::cmdAddClick() { Frame->Add(); }

void TSprFormData::mAddSameClick()
{
    // Adds a sibling of the selection under the translated default name.
    addCategory(currentCategory(QStringLiteral("F_PARENTCATID")), Msg(QStringLiteral("DNewCategory")));
}

void TSprFormData::mAddChildClick()
{
    // Without a selected category, nothing is added.
    const QVariant id = currentCategory(QStringLiteral("F_CATEGORYID"));
    if (id.isNull())
        return;
    addCategory(id, Msg(QStringLiteral("DNewCategory")));
}

void TSprFormData::mToTopClick()
{
    TTable *cat = G().DDM->tblCategory;
    // Writing the root value 0 as parent moves the selected category to the top level, and its
    // sub-categories still point to it.
    if (currentCategory(QStringLiteral("F_CATEGORYID")).isNull())
        return;
    cat->Edit();
    cat->FieldByName(QStringLiteral("F_PARENTCATID"))->SetValue(0);
    cat->Post();
}

void TSprFormData::mDeleteClick()
{
    TDDM *dm = G().DDM;
    const QVariant id = currentCategory(QStringLiteral("F_CATEGORYID"));
    if (id.isNull())
        return;
    const QString name = currentCategory(QStringLiteral("F_CATEGORYNAME")).toString();
    // The user learns how many disks lose their category before saying yes.
    const int disks = dm->DisksInCategory(id.toLongLong());
    // DCatDelDisks takes the name and the disk count; DCatDel takes the name only.
    const QString question = disks > 0 ? Msg(QStringLiteral("DCatDelDisks")).arg(name).arg(disks)
                                       : Msg(QStringLiteral("DCatDel")).arg(name);
    // Only Ok goes on; any other answer keeps the category.
    if (platform::ui().message(this, question, platform::MsgIcon::Question, platform::BtnOk | platform::BtnCancel)
        != platform::BtnOk)
        return;
    dm->DeleteCategory(id.toLongLong());
    // The tree is refreshed so the deleted rows leave it.
    dm->tblCategory->Refresh();
    // The main window reopens its list on the notice; without one the list query is reopened here.
    if (!dm->MainWindow)
        kit::ReopenListHolding(*dm->dsMain, *dm->MainQuery, QStringLiteral("F_DISKID"));
    RefreshCount();
    // The notice goes out once the local list and count are already current.
    dm->RowsDeleted.Announce();
}

bool TSprFormData::HandleKey(int key, Qt::KeyboardModifiers modifiers) { return Frame->HandleKey(key, modifiers); }

void TSprFormData::closeEvent(QCloseEvent *event)
{
    // The window always accepts closing and emits closed.
    event->accept();
    emit closed();
}

} // namespace drive
