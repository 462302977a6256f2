/*
 * A dialog for picking an author, seeing that author's works and linking one work to the current
 * book, with on-the-spot adding of a missing author or work. The left list holds either every
 * author (m_all) or only the current book's authors (m_book), switched by the tab bar. ApplyAuthor
 * is the one place that reopens TMPQuery for the current author, and every path that changes the
 * author ends in it. It also sets m_authorId and m_authorLang, which cmdAddTitleClick needs. Keys
 * typed into the grid build m_filterText, which the dataset's filter callback reads. Keys typed
 * into the author list build m_searchText for the incremental search.
 */
#include "books/UNewUnit.h"

#include "books/BookEditLogic.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "kit/editors/EditRules.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/editors/PickerForm.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/Help.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace leaf {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {
// Item data role that stores an author's id on each list item; findById, ApplyAuthor and
// TabControl1Change all read it from here.
constexpr int kIdRole = Qt::UserRole;
// Upper bound on the incremental search text; once it is reached, further printable keys are
// consumed without changing the text.
constexpr int kMaxSearch = 255;
} // namespace

// Every handler of this window runs its work through here, so whatever kit::Guarded does with a
// thrown exception applies to all of them alike.
template <class F> void TNewUnitForm::guarded(F &&f) { kit::Guarded(this, std::forward<F>(f)); }

// The order matters: build creates every widget and TMPQuery before translation, the author lists
// and ApplyAuthor touch them.
TNewUnitForm::TNewUnitForm(QWidget *owner) : QDialog(owner)
{
    build();
    kit::TranslateForm(this, Language);
    if (owner)
        setFont(owner->font());
    TBDM *dm = G().BDM;
    // Linking a work to a book is not offered when the dialog is opened from the reference lists,
    // and the Enter and double-click paths honour this through cmdSelectClick's isEnabled check.
    cmdSelect->setEnabled(!G().FromLists);
    // Opened from the reference lists there is no book whose authors the second tab could list.
    TabControl1->setTabEnabled(1, !G().FromLists && !dm->AuthorsPageActive);
    // An author list that cannot be read is reported; the window opens without it.
    guarded([&] { m_all = AllAuthors(*dm->Sess_book); });
    loadList(m_all);
    // Outside the authors page, the current book's author rows of tblBAName are copied into m_book
    // by row index, so the table's cursor does not move. The author at the table's current row is
    // then selected in the full list, if the list has that author.
    if (!dm->AuthorsPageActive) {
        TTable *ba = dm->tblBAName;
        if (ba->Active() && !ba->IsEmpty()) {
            TField *name = ba->FieldByName(QStringLiteral("AuthorName"));
            TField *id = ba->FieldByName(QStringLiteral("AuthorID"));
            for (int r = 0; r < ba->RecordCount(); ++r)
                m_book.append({ba->valueAt(r, name).toString(), ba->valueAt(r, id).toLongLong()});
            if (QListWidgetItem *it = findById(ba->FieldValue(QStringLiteral("AuthorID")).toLongLong()))
                lstAuthors->setCurrentItem(it);
        }
    } else if (dm->tblAuthor->Active() && !dm->tblAuthor->IsEmpty()) {
        // From the reference lists' authors page: its current author.
        if (QListWidgetItem *it = findById(dm->tblAuthor->FieldValue(QStringLiteral("ID")).toLongLong()))
            lstAuthors->setCurrentItem(it);
    }
    // With at least one author, the works are read at once; with none, TMPQuery still opens with
    // the statement that build set.
    if (lstAuthors->count() > 0)
        ApplyAuthor();
    else
        TMPQuery->Open();
}

TNewUnitForm::~TNewUnitForm() = default;

// Creates the widgets, the layouts, the works query with its four fields and the signal links. The
// buttons are not auto-default, so Enter does not press them as the dialog's default button.
void TNewUnitForm::build()
{
    TBDM *dm = G().BDM;
    setObjectName(QStringLiteral("NewUnitForm"));
    platform::setHelpContext(this, 2080);
    setWindowTitle(QStringLiteral("Добавление произведений"));
    // Language and FormCaption1 come from the attached form texts, and Language supplies every
    // message text later.
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("BookNewPos"), LanguageFile(), QStringLiteral("|"), true});
    Language = texts.Language;
    FormCaption1 = texts.Caption;
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto button = [&](const char *name, const QString &text, std::function<void()> f) {
        auto *b = named(new QPushButton(text, this), name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(f); });
        return b;
    };
    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout();
    left->addWidget(named(new QLabel(QStringLiteral("Авторы"), this), "Label1"));
    TabControl1 = named(new QTabBar(this), "TabControl1");
    TabControl1->addTab(QStringLiteral("все"));
    TabControl1->addTab(QStringLiteral("книга"));
    TabControl1->setShape(QTabBar::RoundedNorth);
    TabControl1->setDrawBase(false);
    left->addWidget(TabControl1);
    lstAuthors = named(new QListWidget(this), "lstAuthors");
    lstAuthors->setMinimumWidth(200);
    left->addWidget(lstAuthors, 1);
    root->addLayout(left);

    auto *right = new QVBoxLayout();
    auto *top = new QHBoxLayout();
    eName = named(new QLineEdit(this), "eName");
    cmdAddAuthor = button("cmdAddAuthor", QStringLiteral("Добавить"), [this] { cmdAddAuthorClick(); });
    cmdAddAuthor->setToolTip(QStringLiteral("Добавить автора"));
    cmdAddTitle = button("cmdAddTitle", QStringLiteral("Добавить"), [this] { cmdAddTitleClick(); });
    cmdAddTitle->setToolTip(QStringLiteral("Добавить произведение"));
    // The add buttons start disabled, and the textChanged handler below is the only code in this
    // file that turns them on.
    cmdAddAuthor->setEnabled(false);
    cmdAddTitle->setEnabled(false);
    top->addWidget(named(new QLabel(QStringLiteral("Имя"), this), "Label2"));
    top->addWidget(eName, 1);
    top->addWidget(cmdAddAuthor);
    top->addWidget(cmdAddTitle);
    right->addLayout(top);
    Label3 = named(new QLabel(this), "Label3");
    Label3->setTextFormat(Qt::PlainText);
    right->addWidget(Label3);

    TMPQuery = new TQuery(dm->Sess_book, this);
    TMPQuery->setObjectName(QStringLiteral("TMPQuery"));
    TMPQuery->SQL.Add(NoWorksSql());
    // Declares one result field of TMPQuery, with its visibility, display width and column title.
    auto field = [&](const char *n, TFieldType t, int size, bool visible, int width, const QString &label) {
        TField *f = TMPQuery->AddField(QLatin1String(n), t, size);
        f->setObjectName(QStringLiteral("TMPQuery") + QLatin1String(n));
        f->Visible = visible;
        f->DisplayWidth = width;
        f->DisplayLabel = label;
    };
    field("Name", ftString, 170, true, 35, QStringLiteral("Название"));
    field("OriginName", ftString, 170, true, 35, QStringLiteral("Название (оригинал)"));
    field("Year", ftString, 20, true, 10, QStringLiteral("Год"));
    field("ID", ftInteger, 0, false, 0, QString());
    // Keeps a row when the value in the filter column starts with m_filterText, compared
    // case-sensitively. Empty text, or a column that has no field, keeps every row. For example,
    // "Ma" typed in the Name column keeps "Mars" but drops "mars" and "Oma".
    TMPQuery->OnFilterRecord = [this](TDataSet &) {
        TField *f = dbTitles->ColumnField(m_filterColumn);
        if (m_filterText.isEmpty() || !f)
            return true;
        return f->AsString().startsWith(m_filterText, Qt::CaseSensitive);
    };
    // Makes the dataset consult the callback above; a change to m_filterText takes effect only
    // when Refilter runs.
    TMPQuery->Filtered = true;
    dsTitles = new TDataSource(this);
    dsTitles->setObjectName(QStringLiteral("dsTitles"));
    dsTitles->SetDataSet(TMPQuery);
    dbTitles = named(new TDBGrid(this), "dbTitles");
    dbTitles->SetDataSource(dsTitles);
    dbTitles->MultiSelect = false;
    dbTitles->TitleSortMarking = false;
    dbTitles->IncrementalSearch = false;
    dbTitles->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbTitles->setMinimumSize(550, 170);
    dbTitles->OnDblClick = [this](TDBGrid &) { guarded([&] { cmdSelectClick(); }); };
    // The returned flag tells the grid whether FilterKey consumed the key; if FilterKey throws,
    // handled stays false and the grid handles the key itself.
    dbTitles->OnKeyDown = [this](TDBGrid &, QKeyEvent *e) {
        bool handled = false;
        guarded([&] { handled = FilterKey(e); });
        return handled;
    };
    right->addWidget(dbTitles, 1);
    auto *bottom = new QHBoxLayout();
    bottom->addStretch();
    cmdSelect = button("cmdSelect", QStringLiteral("Выбрать"), [this] { cmdSelectClick(); });
    cmdExit = button("cmdExit", QStringLiteral("Выход"), [this] { reject(); });
    bottom->addWidget(cmdSelect);
    bottom->addWidget(cmdExit);
    right->addLayout(bottom);
    root->addLayout(right, 1);

    // A click that makes a row current is one choice: the row change has read the works, the
    // click itself does not read them again (nor tell a failure twice).
    connect(lstAuthors, &QListWidget::itemClicked, this, [this] {
        if (lstAuthors->currentRow() != m_rowRead)
            guarded([&] { ApplyAuthor(); });
        // Reset so that a later click on the same row, with no row change in between, reads the
        // works again.
        m_rowRead = -1;
    });
    // Reacts only while the list has focus, so row changes made in code (in the constructor,
    // TabControl1Change or cmdAddAuthorClick) are skipped here; those callers read the works
    // themselves.
    connect(lstAuthors, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!lstAuthors->hasFocus())
            return;
        m_rowRead = row;
        guarded([&] { ApplyAuthor(); });
    });
    // Routes the list's key presses to SearchKey and resets the search text on focus (see
    // eventFilter).
    lstAuthors->installEventFilter(this);
    // Any text allows adding a work, but a new author can be added only on the all-authors tab,
    // because new authors go into m_all.
    connect(eName, &QLineEdit::textChanged, this, [this](const QString &t) {
        cmdAddTitle->setEnabled(!t.isEmpty());
        cmdAddAuthor->setEnabled(!t.isEmpty() && TabControl1->currentIndex() == 0);
    });
    // A click on the tab already shown, or outside any tab (index -1), does nothing.
    connect(TabControl1, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i >= 0 && i != TabControl1->currentIndex())
            guarded([&] { TabControl1Change(i); });
    });
}

// Linear scan that returns the first item carrying the id, or null when no item has it.
QListWidgetItem *TNewUnitForm::findById(qint64 id) const
{
    for (int i = 0; i < lstAuthors->count(); ++i)
        if (lstAuthors->item(i)->data(kIdRole).toLongLong() == id)
            return lstAuthors->item(i);
    return nullptr;
}

// Rebuilds the list from the name/id pairs, storing each id under kIdRole, and then sorts the
// items.
void TNewUnitForm::loadList(const QList<QPair<QString, qint64>> &names)
{
    lstAuthors->clear();
    for (const auto &[name, id] : names) {
        auto *it = new kit::TDictionaryItem(name, lstAuthors);
        it->setData(kIdRole, id);
    }
    lstAuthors->sortItems();
}

// Does nothing on an empty list. When no row is current, row 0 is chosen. The query is closed
// before its SQL is replaced and its AID parameter set; m_filterText is kept, so a filter typed
// earlier still applies to the new author's works.
void TNewUnitForm::ApplyAuthor()
{
    if (lstAuthors->count() == 0)
        return;
    if (!lstAuthors->currentItem())
        lstAuthors->setCurrentRow(0);
    TBDM *dm = G().BDM;
    m_authorId = lstAuthors->currentItem()->data(kIdRole).toLongLong();
    m_authorLang = leaf::AuthorLanguage(*dm->Sess_book, m_authorId);
    TMPQuery->Close();
    TMPQuery->SQL.Clear();
    TMPQuery->SQL.Add(AuthorWorksSql());
    TMPQuery->ParamByName(QStringLiteral("AID")).SetValue(m_authorId);
    TMPQuery->Open();
}

void TNewUnitForm::TabControl1Change(int index)
{
    if (G().BDM->AuthorsPageActive || G().FromLists)
        return; // from the reference lists only all authors are offered: there is no book
    // Keeps the current author's id (0 when there is none), so the same author can be reselected
    // in the other list if it appears there.
    const qint64 kept = lstAuthors->currentItem() ? lstAuthors->currentItem()->data(kIdRole).toLongLong() : 0;
    TabControl1->setCurrentIndex(index);
    loadList(index == 0 ? m_all : m_book);
    // On the book tab adding an author is disabled, since a new author would not belong to m_book.
    if (index == 1)
        cmdAddAuthor->setEnabled(false);
    else
        cmdAddAuthor->setEnabled(!eName->text().isEmpty());
    if (QListWidgetItem *it = findById(kept))
        lstAuthors->setCurrentItem(it);
    // An empty list leaves no author: the query is closed and m_authorId is zeroed, and
    // cmdAddTitleClick then refuses to add.
    if (lstAuthors->count() > 0)
        ApplyAuthor();
    else {
        TMPQuery->Close();
        m_authorId = 0;
    }
}

// An empty name from NameToAdd stops the add. An existing author with that name is reused;
// otherwise the author is appended through tblAuthor and its id is read back with NewestAuthor. In
// both cases the author becomes current, its works are read and the name box is cleared.
void TNewUnitForm::cmdAddAuthorClick()
{
    TBDM *dm = G().BDM;
    const QString name = kit::NameToAdd(this, Language, eName->text(), dm->tblAuthor->FindField(QStringLiteral("ShortName")));
    if (name.isEmpty())
        return;
    const QVariant found = FindAuthor(*dm->Sess_book, name);
    qint64 id = found.toLongLong();
    if (found.isNull()) {
        // Through the authors table, so the author lists of books and works see the newcomer.
        TTable *a = dm->tblAuthor;
        a->Append();
        try {
            a->FieldByName(QStringLiteral("ShortName"))->AsString = name;
            a->Post();
        } catch (...) {
            a->Cancel();
            throw;
        }
        id = NewestAuthor(*dm->Sess_book, name);
        // The new author goes into m_all and into the list directly; the button is enabled only on
        // the all-authors tab, so that list is the one shown.
        m_all.append({name, id});
        auto *it = new kit::TDictionaryItem(name, lstAuthors);
        it->setData(kIdRole, id);
        lstAuthors->sortItems();
    }
    if (QListWidgetItem *it = findById(id))
        lstAuthors->setCurrentItem(it);
    ApplyAuthor();
    eName->clear();
}

void TNewUnitForm::cmdAddTitleClick()
{
    TBDM *dm = G().BDM;
    const QString name = kit::NameToAdd(this, Language, eName->text(), TMPQuery->FindField(QStringLiteral("Name")));
    if (name.isEmpty())
        return;
    // No add happens without a chosen author; both checks are needed because m_authorId can be 0
    // while a row is still current.
    if (!lstAuthors->currentItem() || m_authorId == 0)
        return;
    // A work the author already has is not added again, but the name box is still cleared. After
    // an add, the open content tables are refreshed, ContQuery is reopened, the works are read
    // again and the new work is located and focused.
    if (!AuthorHasWork(*dm->Sess_book, m_authorId, name)) {
        AddAuthorWork(*dm->Sess_book, m_authorId, name, m_authorLang);
        for (TDataSet *ds : {static_cast<TDataSet *>(dm->tblContent), static_cast<TDataSet *>(dm->tblCrAuthors)})
            if (ds->Active())
                ds->Refresh();
        dm->ContQuery->Close();
        dm->ContQuery->Open();
        ApplyAuthor();
        TMPQuery->Locate(QStringLiteral("Name"), name);
        dbTitles->setFocus();
    }
    eName->clear();
}

// Links the current work to the current row of tblBooks. A refused link shows a message; a made
// link refreshes tblCrCont and reopens ContQuery on the new book/work pair. Either way, the filter
// is dropped and the dialog closes with OK.
void TNewUnitForm::cmdSelectClick()
{
    TBDM *dm = G().BDM;
    // The isEnabled check matters because Enter in the grid and a double-click reach this method
    // without the button.
    if (!cmdSelect->isEnabled() || !lstAuthors->currentItem() || !TMPQuery->Active() || TMPQuery->IsEmpty())
        return;
    const QVariant book = dm->tblBooks->FieldValue(QStringLiteral("ID"));
    const QVariant work = TMPQuery->FieldValue(QStringLiteral("ID"));
    if (!AddWorkToBook(*dm->Sess_book, book, work)) {
        platform::ui().message(this, Language->GetMessageText(QStringLiteral("MAdd")), platform::MsgIcon::Information,
                               platform::BtnOk, Language->GetMessageText(QStringLiteral("FAdd")));
    } else {
        if (dm->tblCrCont->Active())
            dm->tblCrCont->Refresh();
        TQuery *q = dm->ContQuery;
        q->Close();
        q->Open();
        // Two key fields are passed as one ';'-separated name with a matching list of values.
        q->Locate(QStringLiteral("BookID;UnitID"), QVariantList{book, work});
    }
    // The filter is dropped before the dialog closes, so the next showing starts with every work
    // visible.
    m_filterText.clear();
    TMPQuery->Refilter();
    accept();
}

// Prepares the dialog for the next pass: focus goes to the name box, the filter text and its label
// are cleared, and the works are read again.
void TNewUnitForm::Restart()
{
    eName->setFocus();
    m_filterText.clear();
    Label3->setText(kit::TypedFilterText(m_filterText));
    if (lstAuthors->count() > 0)
        ApplyAuthor();
}

void TNewUnitForm::reject()
{
    // Cancel and Escape also drop the typed filter text, so it does not carry over to the next
    // showing.
    m_filterText.clear();
    QDialog::reject();
}

void TNewUnitForm::applyFilter()
{
    TMPQuery->Refilter();
    Label3->setText(kit::TypedFilterText(m_filterText));
}

// A different grid column starts a new filter text: "Ab" typed in Name, followed by "1" in Year,
// leaves "1". Delete clears the text and Backspace removes its last character. Enter selects the
// work when there are rows and is always consumed. Navigation keys and Escape go back to the grid,
// or on to the dialog. After any change to the text the filter is applied again.
bool TNewUnitForm::FilterKey(QKeyEvent *e)
{
    // With no current cell, column 0 counts as the filter column.
    const int col = dbTitles->currentIndex().isValid() ? dbTitles->currentIndex().column() : 0;
    if (col != m_filterColumn) {
        m_filterColumn = col;
        m_filterText.clear();
    }
    switch (e->key()) {
    case Qt::Key_Delete:
        m_filterText.clear();
        break;
    case Qt::Key_Backspace:
        m_filterText.chop(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (TMPQuery->Active() && !TMPQuery->IsEmpty())
            cmdSelectClick();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return false;
    default:
        // Keys without text, control characters below 32 and Ctrl/Alt chords are left to the grid.
        if (e->text().isEmpty() || e->text().at(0).unicode() < 32 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        m_filterText += e->text();
    }
    applyFilter();
    return true;
}

// Backspace shortens the text and printable keys extend it; navigation keys and Delete clear it
// and pass on. The first item whose text starts with the search text, ignoring case, becomes
// current and its works are read. If no item matches, the selection stays, but the key is still
// consumed.
bool TNewUnitForm::SearchKey(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Backspace) {
        m_searchText.chop(1);
    } else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End
               || key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down
               || key == Qt::Key_Delete) {
        m_searchText.clear();
        return false;
    } else if (!e->text().isEmpty() && e->text().at(0).unicode() >= 32) {
        if (m_searchText.size() >= kMaxSearch)
            return true;
        m_searchText += e->text();
    } else {
        return false;
    }
    // An empty text matches every item, so backspacing to nothing jumps to the first author.
    for (int i = 0; i < lstAuthors->count(); ++i)
        if (lstAuthors->item(i)->text().startsWith(m_searchText, Qt::CaseInsensitive)) {
            lstAuthors->setCurrentRow(i);
            ApplyAuthor();
            break;
        }
    return true;
}

// Focus into the list starts a fresh search. A key press that SearchKey consumes stops here; an
// unconsumed key, or one whose handling threw, goes on to the normal processing.
bool TNewUnitForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstAuthors) {
        if (event->type() == QEvent::FocusIn)
            m_searchText.clear();
        if (event->type() == QEvent::KeyPress) {
            bool consumed = false;
            guarded([&] { consumed = SearchKey(static_cast<QKeyEvent *>(event)); });
            if (consumed)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace leaf
