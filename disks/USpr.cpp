#include "disks/USpr.h"

#include "disks/DataModule.h"
#include "disks/UMyVar.h"
#include "kit/editors/EditRules.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/listwindow/ListWidgets.h"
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

} // namespace

TSprFormData::TSprFormData(QWidget *parent) : QWidget(parent)
{
    TDDM *dm = G().DDM;
    setObjectName(QStringLiteral("SprFormData"));
    setWindowTitle(QStringLiteral("Справочники каталога компьютерных носителей"));
    setMinimumSize(600, 420);
    resize(720, 520);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("SprData"));
    Language->setSeparator(QStringLiteral(","));

    auto *v = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    v->addWidget(PageControl1, 1);
    auto mkGrid = [&](QWidget *p, const QString &name, TDataSource *src) {
        auto *g = new TDBGrid(p);
        g->setObjectName(name);
        g->TitleSortMarking = false;
        g->SetDataSource(src);
        g->SetReadOnly(false); // the lists are kept in their grids
        return g;
    };

    tsCategory = new QWidget();
    tsCategory->setObjectName(QStringLiteral("tsCategory"));
    {
        auto *l = new QVBoxLayout(tsCategory);
        DBTreeView1 = new trees::TDBTreeView(tsCategory);
        DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
        DBTreeView1->KeyField = QStringLiteral("F_CATEGORYID");
        DBTreeView1->ListField = QStringLiteral("F_CATEGORYNAME");
        DBTreeView1->ParentField = QStringLiteral("F_PARENTCATID");
        DBTreeView1->SeparatedSt = QStringLiteral(" - ");
        DBTreeView1->SetRootValue(QStringLiteral("0"));
        // Deleting goes through the menu, which takes the sub-categories along.
        DBTreeView1->SetOptions(trees::trCanDBNavigate | trees::trSmartRecordCopy | trees::trCheckHasChildren);
        DBTreeView1->setHeaderHidden(true);
        DBTreeView1->Images = dm->ImageList1;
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
        eCatName->OnExit = [this](platform::widgets::TDBEdit &) {
            Guarded(this, [] { PostIfEditing(G().DDM->tblCategory); });
        };
        lblCatName->setBuddy(eCatName);
        lblCatImage = kit::NewNamedLabel(tsCategory, QStringLiteral("lblCatImage"), QStringLiteral("Картинка"));
        cbCatImage = new platform::widgets::TDBComboBox(tsCategory);
        cbCatImage->setObjectName(QStringLiteral("cbCatImage"));
        QStringList numbers;
        for (int i = 0; i < dm->ImageList1.size(); ++i)
            numbers << QString::number(i);
        cbCatImage->SetItems(numbers);
        for (int i = 0; i < dm->ImageList1.size(); ++i)
            cbCatImage->setItemIcon(i, dm->ImageList1.at(i));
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
    PageControl1->addTab(tsCategory, QStringLiteral("1. Категории"));
    tsStates = new QWidget();
    tsStates->setObjectName(QStringLiteral("tsStates"));
    {
        auto *l = new QVBoxLayout(tsStates);
        gStates = mkGrid(tsStates, QStringLiteral("gStates"), dm->dsStates);
        l->addWidget(gStates);
    }
    PageControl1->addTab(tsStates, QStringLiteral("2. Состояния"));
    tsOther = new QWidget();
    tsOther->setObjectName(QStringLiteral("tsOther"));
    {
        auto *l = new QVBoxLayout(tsOther);
        auto *h = new QHBoxLayout();
        auto *a = new QVBoxLayout();
        lblParams = kit::NewNamedLabel(tsOther, QStringLiteral("lblParams"), QStringLiteral("Дополнительные параметры"));
        gParams = mkGrid(tsOther, QStringLiteral("gParams"), dm->dsParams);
        a->addWidget(lblParams);
        a->addWidget(gParams);
        auto *b = new QVBoxLayout();
        lblValues = kit::NewNamedLabel(tsOther, QStringLiteral("lblValues"), QStringLiteral("Значения"));
        gValues = mkGrid(tsOther, QStringLiteral("gValues"), dm->dsParamValue);
        b->addWidget(lblValues);
        b->addWidget(gValues);
        h->addLayout(a);
        h->addLayout(b);
        l->addLayout(h, 3);
        lblPlaces = kit::NewNamedLabel(tsOther, QStringLiteral("lblPlaces"), QStringLiteral("Местоположение"));
        gPlaces = mkGrid(tsOther, QStringLiteral("gPlaces"), dm->dsPlace);
        l->addWidget(lblPlaces);
        l->addWidget(gPlaces, 2);
    }
    PageControl1->addTab(tsOther, QStringLiteral("3. Прочее"));

    auto *bar = new QHBoxLayout();
    lblCountText = kit::NewNamedLabel(this, QStringLiteral("lblCountText"), QStringLiteral("Записей:"));
    lblCount = kit::NewNamedLabel(this, QStringLiteral("lblCount"), QStringLiteral("0"));
    eName = new QLineEdit(this);
    eName->setObjectName(QStringLiteral("eName"));
    cmdAdd = new QPushButton(QStringLiteral("Добавить"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setToolTip(QStringLiteral("Ctrl+Enter"));
    cmdAdd->setEnabled(false);
    cmdExit = new QPushButton(QStringLiteral("Выход"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setToolTip(QStringLiteral("Ctrl+Q"));
    bar->addWidget(lblCountText);
    bar->addWidget(lblCount);
    bar->addSpacing(16);
    bar->addWidget(eName, 1);
    bar->addWidget(cmdAdd);
    bar->addWidget(cmdExit);
    v->addLayout(bar);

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

    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));

    connect(DBTreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { popTree->popup(DBTreeView1->viewport()->mapToGlobal(p)); });
    connect(mAddSame, &QAction::triggered, this, [this] { Guarded(this, [this] { mAddSameClick(); }); });
    connect(mAddChild, &QAction::triggered, this, [this] { Guarded(this, [this] { mAddChildClick(); }); });
    connect(mToTop, &QAction::triggered, this, [this] { Guarded(this, [this] { mToTopClick(); }); });
    connect(mDelete, &QAction::triggered, this, [this] { Guarded(this, [this] { mDeleteClick(); }); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { Guarded(this, [this] { cmdAddClick(); }); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
    connect(eName, &QLineEdit::textChanged, this, [this] { Guarded(this, [this] { eNameChange(); }); });
    kit::AddOnEnter(eName, [this] {
        if (cmdAdd->isEnabled())
            Guarded(this, [this] { cmdAddClick(); });
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { Guarded(this, [this] { RefreshCount(); }); });

    // The colour column shows the state's colour; a click on it chooses another.
    kit::PaintColorColumn(*gStates);
    gStates->OnCellClick = [this](TDBGrid &, const QModelIndex &index) {
        Guarded(this, [this, index] {
            TTable *states = G().DDM->tblStates;
            if (kit::IsColorCell(*gStates, index) && kit::ChooseRowColor(this, *states))
                states->Post();
        });
    };
    for (TDBGrid *g : {gStates, gParams, gValues, gPlaces})
        g->installEventFilter(this);
    installEventFilter(this);
    qApp->installEventFilter(this);
    RefreshCount();
    // A category typed into its boxes is kept on close, as the lists' rows are.
    kit::PostEditsOnClose(this, [] {
        TDDM *dm = G().DDM;
        return dm ? QList<TDataSet *>{dm->tblCategory} : QList<TDataSet *>();
    });
}

TSprFormData::~TSprFormData()
{
    qApp->removeEventFilter(this);
    if (TDDM *dm = G().DDM) {
        try {
            for (TDataSet *ds : std::initializer_list<TDataSet *>{dm->tblStates, dm->tblParams, dm->tblParamValue, dm->tblPlace})
                if (ds->State() == dsEdit || ds->State() == dsInsert)
                    ds->Cancel();
        } catch (...) {
        }
    }
    TDriveGlobals &g = G();
    if (g.SprForm == this) {
        g.SprForm = nullptr;
        g.SprFormCreated = false;
    }
}

QString TSprFormData::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TSprFormData::RefreshCount()
{
    TDDM *dm = G().DDM;
    TDataSet *ds = PageControl1->currentWidget() == tsCategory ? static_cast<TDataSet *>(dm->tblCategory)
                   : PageControl1->currentWidget() == tsStates ? static_cast<TDataSet *>(dm->tblStates)
                                                               : static_cast<TDataSet *>(dm->tblParams);
    lblCount->setText(QString::number(ds->Active() ? ds->RecordCount() : 0));
}

void TSprFormData::eNameChange()
{
    const QString text = eName->text();
    cmdAdd->setEnabled(!text.isEmpty());
    if (text.isEmpty())
        return;
    TDDM *dm = G().DDM;
    if (PageControl1->currentWidget() == tsStates)
        dm->tblStates->Locate(QStringLiteral("NAME"), text, loPartialKey);
    else if (PageControl1->currentWidget() == tsOther)
        dm->tblParams->Locate(QStringLiteral("Name"), text, loPartialKey);
}

QVariant TSprFormData::currentCategory(const QString &field) const
{
    TTable *cat = G().DDM->tblCategory;
    if (!cat->Active() || cat->IsEmpty() || !DBTreeView1->currentItem())
        return QVariant();
    return cat->FieldValue(field);
}

void TSprFormData::addCategory(const QVariant &parent, const QString &name)
{
    TTable *cat = G().DDM->tblCategory;
    cat->Append();
    cat->FieldByName(QStringLiteral("F_PARENTCATID"))->SetValue(parent.isNull() ? QVariant(0) : parent);
    cat->FieldByName(QStringLiteral("F_CATEGORYNAME"))->SetValue(name);
    cat->FieldByName(QStringLiteral("F_CATIMAGEID"))->SetValue(0);
    cat->Post();
    RefreshCount();
}

void TSprFormData::cmdAddClick()
{
    const QString text = kit::NameToAdd(this, Language, eName->text());
    if (text.isEmpty())
        return;
    TDDM *dm = G().DDM;
    if (PageControl1->currentWidget() == tsCategory) {
        addCategory(currentCategory(QStringLiteral("F_PARENTCATID")), text);
    } else if (PageControl1->currentWidget() == tsStates) {
        dm->tblStates->Append();
        dm->tblStates->FieldByName(QStringLiteral("NAME"))->SetValue(text);
        dm->tblStates->Post();
    } else {
        dm->tblParams->Append();
        dm->tblParams->FieldByName(QStringLiteral("Name"))->SetValue(text);
        dm->tblParams->Post();
    }
    RefreshCount();
}

void TSprFormData::mAddSameClick()
{
    addCategory(currentCategory(QStringLiteral("F_PARENTCATID")), Msg(QStringLiteral("DNewCategory")));
}

void TSprFormData::mAddChildClick()
{
    const QVariant id = currentCategory(QStringLiteral("F_CATEGORYID"));
    if (id.isNull())
        return;
    addCategory(id, Msg(QStringLiteral("DNewCategory")));
}

void TSprFormData::mToTopClick()
{
    TTable *cat = G().DDM->tblCategory;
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
    const QString question = disks > 0 ? Msg(QStringLiteral("DCatDelDisks")).arg(name).arg(disks)
                                       : Msg(QStringLiteral("DCatDel")).arg(name);
    if (platform::ui().message(this, question, platform::MsgIcon::Question, platform::BtnOk | platform::BtnCancel)
        != platform::BtnOk)
        return;
    dm->DeleteCategory(id.toLongLong());
    dm->tblCategory->Refresh();
    // The main window reopens its list on the notice; without one the list query is reopened here.
    if (!dm->MainWindow)
        dm->ReopenMain();
    RefreshCount();
    dm->RowsDeleted.Announce();
}

bool TSprFormData::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier)) != Qt::ControlModifier)
        return false;
    if (const int page = kit::DigitPage(key); page >= 0 && key != Qt::Key_0) {
        if (page < PageControl1->count()) {
            PageControl1->setCurrentIndex(page);
            RefreshCount();
        }
        return true;
    }
    if (key == Qt::Key_Q) {
        close();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (cmdAdd->isEnabled())
            Guarded(this, [this] { cmdAddClick(); });
        return true;
    }
    return false;
}

bool TSprFormData::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && (w == this || isAncestorOf(w)) && isActiveWindow()) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (HandleKey(k->key(), k->modifiers()))
                return true;
            // Enter in a grid posts its row (the grid does that, also when it is left); the
            // count follows.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && qobject_cast<TDBGrid *>(w))
                QTimer::singleShot(0, this, [this] { RefreshCount(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSprFormData::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}

} // namespace drive
