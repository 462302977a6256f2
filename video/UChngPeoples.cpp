/*
 * Edits which people a film has, grouped by specialty, for the film in G().EditFilmID. LoadTrees
 * fills both trees from the video session: the left one with the film's own people under each
 * specialty, the right one with everyone of each specialty plus the people without films. Add,
 * Remove and Remove All change only the left tree; nothing reaches the database until Save turns
 * the left tree into (person id, specialty id) pairs for StoreFilmPeople. Each node carries its id
 * in Qt::UserRole and its kind in Qt::UserRole + 1; node, root and SetPeopleNodeKind write them,
 * and Kind and Id read them.
 */
#include "video/UChngPeoples.h"

#include "kit/controls/Language.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/controls/STreeView.h"
#include "kit/editors/UNewItem.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "video/DataModule.h"
#include "video/EditLogic.h"
#include "video/Guard.h"
#include "video/UMyVar.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace reel {

using namespace platform::db;

namespace {

// A person: head and shoulders.
QIcon personIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 120), 1));
    p.setBrush(QColor(110, 150, 210));
    // The head is a 6-pixel circle at the top, and the shoulders are a rounded box from y 8.5 to
    // 15.5 below it.
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    p.drawRoundedRect(QRectF(2.5, 8.5, 11, 7), 3, 3);
    return QIcon(pm);
}

// The film itself (the tree's root): a strip of film.
QIcon filmIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(QRect(1, 2, 14, 12), QColor(60, 60, 60));
    p.fillRect(QRect(4, 5, 8, 6), QColor(170, 200, 230));
    // The holes sit at x = 2, 5, 8, 11 and 14, so there are five holes on the top edge (y 3) and
    // five on the bottom edge (y 12).
    for (int x = 2; x < 15; x += 3) {
        p.fillRect(QRect(x, 3, 1, 1), Qt::white);
        p.fillRect(QRect(x, 12, 1, 1), Qt::white);
    }
    return QIcon(pm);
}
// A node of the people trees: sorted by text, specialties before people (the names are shown
// as they are, with no mark that would make them sort first).
class PeopleNode : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // A specialty sorts before any node that is not a specialty, whatever its text. Two
    // specialties, or two non-specialties, compare by text. So the people without films, who sit
    // directly under the right root, follow all the specialties.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const bool mine = data(0, Qt::UserRole + 1).toInt() == TPeoplesForm::kSpecialty;
        const bool theirs = other.data(0, Qt::UserRole + 1).toInt() == TPeoplesForm::kSpecialty;
        if (mine != theirs)
            return mine;
        return QTreeWidgetItem::operator<(other);
    }
};

// The child is a PeopleNode so that the sort above applies; the kind also sets its icon.
QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &text, const QVariant &id, int kind)
{
    auto *n = new PeopleNode(parent, {text});
    n->setData(0, Qt::UserRole, id);
    SetPeopleNodeKind(n, kind);
    return n;
}

// The root's id is 0 and its kind is kRoot. The handlers test for kRoot to refuse adding people
// directly under the film.
QTreeWidgetItem *root(QTreeWidget *tree, const QString &text)
{
    auto *n = new kit::TDictionaryTreeItem(tree, {text});
    n->setData(0, Qt::UserRole, 0);
    SetPeopleNodeKind(n, TPeoplesForm::kRoot);
    return n;
}

} // namespace

// The kind is stored first, so Kind() reads it even for kinds that get no icon. The film and
// person icons are drawn once, on first use, and shared by every node.
void SetPeopleNodeKind(QTreeWidgetItem *node, int kind)
{
    node->setData(0, Qt::UserRole + 1, kind);
    const QStyle *style = QApplication::style();
    switch (kind) {
    case TPeoplesForm::kRoot: {
        static const QIcon film = filmIcon();
        node->setIcon(0, film);
        break;
    }
    case TPeoplesForm::kSpecialty: node->setIcon(0, style->standardIcon(QStyle::SP_DirIcon)); break;
    case TPeoplesForm::kPerson: {
        static const QIcon person = personIcon();
        node->setIcon(0, person);
        break;
    }
    default: break;
    }
}

template <class F> void TPeoplesForm::guarded(F &&f) { Guarded(this, std::forward<F>(f)); }

// A null node gives kind -1, which matches no kind, so the handlers do nothing when no item is
// selected. A null node gives id 0.
int TPeoplesForm::Kind(const QTreeWidgetItem *n) { return n ? n->data(0, Qt::UserRole + 1).toInt() : -1; }
qint64 TPeoplesForm::Id(const QTreeWidgetItem *n) { return n ? n->data(0, Qt::UserRole).toLongLong() : 0; }

TPeoplesForm::TPeoplesForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("PeoplesForm"));
    setWindowTitle(QStringLiteral("Режиссеры, актеры и ..."));
    setFixedWidth(640);
    resize(640, 480);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("ChngPpls"));
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    // autoDefault is off so that Enter does not press a button. Every click runs inside guarded.
    auto button = [&](const char *name, const QString &text, std::function<void()> f) {
        auto *b = named(new QPushButton(text, this), name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(f); });
        return b;
    };
    auto tree = [&](const char *name) {
        auto *t = named(new kit::TSTreeView(this), name);
        t->setHeaderHidden(true);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return t;
    };
    auto *g = new QGridLayout(this);
    g->addWidget(named(new QLabel(QStringLiteral("Выбранные"), this), "Label1"), 0, 0);
    g->addWidget(named(new QLabel(QStringLiteral("Все"), this), "Label2"), 0, 2);
    TreeView1 = tree("TreeView1");
    TreeView2 = tree("TreeView2");
    g->addWidget(TreeView1, 1, 0);
    g->addWidget(TreeView2, 1, 2);
    auto *mid = new QVBoxLayout();
    cmdAdd = button("cmdAdd", QStringLiteral("Добавить"), [this] { cmdAddClick(); });
    cmdRemove = button("cmdRemove", QStringLiteral("Убрать"), [this] { cmdRemoveClick(); });
    cmdRemoveAll = button("cmdRemoveAll", QStringLiteral("Убрать Все"), [this] { cmdRemoveAllClick(); });
    cmdNew = named(new QToolButton(this), "cmdNew");
    cmdNew->setText(QStringLiteral("Append"));
    cmdNew->setPopupMode(QToolButton::InstantPopup);
    cmdNew->setToolButtonStyle(Qt::ToolButtonTextOnly);
    popNew = named(new QMenu(cmdNew), "popNew");
    QAction *people = popNew->addAction(QStringLiteral("People"));
    people->setObjectName(QStringLiteral("People1"));
    QAction *specialty = popNew->addAction(QStringLiteral("Specialty"));
    specialty->setObjectName(QStringLiteral("Specialty1"));
    // The People entry opens the picker on people, and the Specialty entry on specialties.
    connect(people, &QAction::triggered, this, [this] { guarded([&] { NewItem(true); }); });
    connect(specialty, &QAction::triggered, this, [this] { guarded([&] { NewItem(false); }); });
    cmdNew->setMenu(popNew);
    mid->addStretch();
    // The four middle buttons share one minimum width and a fixed height. The stretches above and
    // below centre them between the trees.
    for (QWidget *w : std::initializer_list<QWidget *>{cmdAdd, cmdRemove, cmdRemoveAll, cmdNew}) {
        w->setMinimumWidth(100);
        w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        mid->addWidget(w);
    }
    mid->addStretch();
    g->addLayout(mid, 1, 1);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(2, 1);
    auto *bottom = new QHBoxLayout();
    bottom->addStretch();
    cmdSave = button("cmdSave", QStringLiteral("Сохранить"), [this] { cmdSaveClick(); });
    cmdCancel = button("cmdCancel", QStringLiteral("Отмена"), [this] { reject(); });
    bottom->addWidget(cmdSave);
    bottom->addWidget(cmdCancel);
    g->addLayout(bottom, 2, 0, 1, 3);
    // The trees are filled before translating, so the root text comes from the data module's
    // message, not from the language file.
    LoadTrees();
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));
}

// Both trees are rebuilt from scratch. NewItem also calls this, so a reload drops any unsaved
// changes in the left tree.
void TPeoplesForm::LoadTrees()
{
    TVDM *dm = G().VDM;
    TSession &s = *dm->Sess_video;
    const QString all = dm->Msg(QStringLiteral("FltrAll"));
    TreeView1->clear();
    TreeView2->clear();
    QTreeWidgetItem *left = root(TreeView1, all);
    QTreeWidgetItem *right = root(TreeView2, all);
    for (const QVariantList &sp : Specialties(s)) {
        const QVariant id = sp.value(0);
        QTreeWidgetItem *l = node(left, sp.value(1).toString(), id, kSpecialty);
        for (const QVariantList &p : FilmPeopleOf(s, G().EditFilmID, id))
            node(l, p.value(1).toString(), p.value(0), kPerson);
        QTreeWidgetItem *r = node(right, sp.value(1).toString(), id, kSpecialty);
        // The set is per specialty and keyed by the shown name. A person who appears in several
        // films is listed once, and of two people with the same name only the first id is kept.
        std::set<QString> seen;
        for (const QVariantList &p : PeopleOfSpecialty(s, id))
            if (seen.insert(p.value(1).toString()).second)
                node(r, p.value(1).toString(), p.value(0), kPerson);
    }
    for (const QVariantList &p : PeopleWithoutFilms(s))
        node(right, p.value(1).toString(), p.value(0), kPerson);
    // Each tree has exactly one top-level item, the root made above, so topLevelItem(0) is never
    // null here.
    for (kit::TSTreeView *t : {TreeView1, TreeView2}) {
        t->sortItems(0, Qt::AscendingOrder);
        t->topLevelItem(0)->setExpanded(true);
    }
}

// The person must be selected on the right, and a specialty or a person on the left. When a person
// is selected on the left, that person's specialty is used.
void TPeoplesForm::cmdAddClick()
{
    QTreeWidgetItem *person = TreeView2->currentItem();
    QTreeWidgetItem *target = TreeView1->currentItem();
    if (Kind(person) != kPerson || !target || Kind(target) == kRoot)
        return;
    if (Kind(target) == kPerson)
        target = target->parent();
    // Duplicates are checked by shown name, not by id. A person whose name is already under that
    // specialty is not added again.
    for (int i = 0; i < target->childCount(); ++i)
        if (target->child(i)->text(0) == person->text(0))
            return;
    // The copy keeps the right-hand node's id, so Save stores the chosen person.
    node(target, person->text(0), person->data(0, Qt::UserRole), kPerson);
    target->sortChildren(0, Qt::AscendingOrder);
    target->setExpanded(true);
}

// Only person nodes are deleted; a selected specialty or root stays.
void TPeoplesForm::cmdRemoveClick()
{
    QTreeWidgetItem *n = TreeView1->currentItem();
    if (Kind(n) == kPerson)
        delete n;
}

// The specialties stay and only their people are removed, so Add can still target them.
void TPeoplesForm::cmdRemoveAllClick()
{
    QTreeWidgetItem *left = TreeView1->topLevelItem(0);
    if (!left)
        return;
    for (int i = 0; i < left->childCount(); ++i)
        qDeleteAll(left->child(i)->takeChildren());
}

// The pairs are collected in tree order as (person id, specialty id) from the left tree only, and
// stored for G().EditFilmID. tblCrPeople is refreshed only when it is open, so an open list shows
// the new links.
void TPeoplesForm::cmdSaveClick()
{
    TVDM *dm = G().VDM;
    QList<QPair<QVariant, QVariant>> people;
    QTreeWidgetItem *left = TreeView1->topLevelItem(0);
    for (int i = 0; left && i < left->childCount(); ++i) {
        QTreeWidgetItem *specialty = left->child(i);
        for (int j = 0; j < specialty->childCount(); ++j)
            people.append({Id(specialty->child(j)), Id(specialty)});
    }
    StoreFilmPeople(*dm->Sess_video, G().EditFilmID, people);
    if (dm->tblCrPeople->Active())
        dm->tblCrPeople->Refresh();
    accept();
}

// AskBeforeAdd reads the setting each time it is asked, not when the picker is built.
void TPeoplesForm::NewItem(bool people)
{
    TVDM *dm = G().VDM;
    kit::TfrmNewItem picker(this, LanguageFile());
    picker.setWindowTitle(Language->GetMessageText(QStringLiteral("VFAdd")));
    picker.Label1->setText(Language->GetMessageText(people ? QStringLiteral("VPplAdd") : QStringLiteral("VSpcAdd")));
    TTable *list = people ? dm->tblPeople : dm->tblSpec;
    picker.SetList(list, people ? QStringLiteral("Name") : QStringLiteral("Specialty"));
    picker.AskBeforeAdd = [] { return G().Settings.AddSprQuery; };
    picker.setFont(font());
    const bool ok = picker.exec() == QDialog::Accepted;
    // The trees are reloaded even after a cancel, because the picker may already have added rows
    // to the list.
    LoadTrees();
    if (!ok || picker.Key().isNull())
        return;
    const qint64 key = picker.Key().toLongLong();
    // Only the root's direct children are searched. A new person is found on the right only when
    // it is listed there among the people without films; a new specialty is looked up in the left
    // tree.
    kit::TSTreeView *tree = people ? TreeView2 : TreeView1;
    QTreeWidgetItem *top = tree->topLevelItem(0);
    for (int i = 0; top && i < top->childCount(); ++i)
        if (Id(top->child(i)) == key && Kind(top->child(i)) == (people ? kPerson : kSpecialty)) {
            tree->setCurrentItem(top->child(i));
            break;
        }
}

} // namespace reel
