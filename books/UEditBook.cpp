/*
 * Runs the editing card for the data module's current book, with every widget bound to the data
 * module's tables through G().BDM. The constructor builds the panels and pages, loads the book
 * with LoadBook and registers itself in dm->BookEditor. LoadBook rebuilds the genre tree, marks
 * the book's linked genres and snapshots those marks. SaveBook compares the tree against that
 * snapshot and the book fields against the stored row, then writes genre links, main author,
 * rating and lending history in one transaction. Browsing, import, reference lists and closing all
 * save through TrySaveBook first; finishEditing ends the card once and reopens the book list only
 * when rows changed.
 */
#include "books/UEditBook.h"

#include "books/BookEditLogic.h"
#include "books/BookReports.h"
#include "books/BooksLogic.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "books/FileLaunch.h"
#include "books/RatingPictures.h"
#include "books/UEditAuthors.h"
#include "books/UEditPos.h"
#include "books/USpr.h"
#include "books/Converters.h"
#include "books/UNewUnit.h"
#include "kit/editors/DetailEdit.h"
#include "kit/controls/Guard.h"
#include "kit/catalogue/RowsGone.h"
#include "kit/controls/FormTexts.h"
#include "kit/editors/EditRules.h"
#include "kit/lending/Lending.h"
#include "kit/controls/Language.h"
#include "kit/listwindow/ListReopen.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/editors/PostEdits.h"
#include "kit/reflists/RefListParts.h"
#include "kit/reflists/UAddName.h"
#include "kit/notes/UNote.h"
#include "kit/editors/PictureBox.h"
#include "kit/notes/UPreview.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/core/Help.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/db/Db.h"
#include "platform/db/StatementWatch.h"
#include "platform/report/Report.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"
#include "trees/SelectableTree.h"
#include "trees/autotree.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <set>

namespace leaf {

using namespace platform::db;
using platform::widgets::TDBGrid;
using platform::widgets::TDBLookupComboBox;

namespace {

// How many leading DBContent columns have their widths read at open and written by saveLayout,
// under keys DBContentCol0 to DBContentCol5; column 1 is written from G().ContentAuthorWidth.
constexpr int kWorksColumns = 6;

// Sets the object name and returns the same pointer with its own type, so a widget can be made and
// named in one expression.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel *label(const char *name, const QString &text, QWidget *parent) { return named(new QLabel(text, parent), name); }

// An edit box on a field of the current book.
platform::widgets::TDBEdit *edit(const char *name, const QString &field, QWidget *parent)
{
    // Bound to dsBook, so the edit shows and writes the field of whichever book that source is on.
    auto *e = named(new platform::widgets::TDBEdit(parent), name);
    e->SetDataSource(G().BDM->dsBook);
    e->SetDataField(field);
    return e;
}

} // namespace

// Every click and event handler of the card runs through here, with the card passed to
// kit::Guarded together with the callable.
template <class F> void TEdBookForm::guarded(F &&f) { kit::Guarded(this, std::forward<F>(f)); }

namespace {
// Shows the card every key pressed in it before the focused control, which would otherwise take
// Alt+digit as typed text or Ctrl+Page Up as a page switch.
class TKeyPreview : public QObject {
public:
    // Installed on the application, so it sees events for every widget before they reach that
    // widget; it lives as long as m_keyPreview holds it.
    TKeyPreview(QWidget *form, std::function<bool(QKeyEvent *)> take) : m_form(form), m_take(std::move(take))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses and shortcut overrides pass, and only for widgets whose top window is
        // this card; keys in a dialog opened from the card (the work editor, the note) have
        // another window() and go on untouched.
        if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) || !watched->isWidgetType()
            || static_cast<QWidget *>(watched)->window() != m_form)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        // m_take is previewKey, which says whether the key is one of the card's own.
        if (!m_take(k))
            return false;
        // Accepting the override brings the key press itself, which the card then takes.
        event->accept();
        return true;
    }

private:
    QWidget *m_form;
    std::function<bool(QKeyEvent *)> m_take;
};
} // namespace

TEdBookForm::TEdBookForm(QWidget *owner) : kit::TEditorDialog(owner)
{
    TBDM *dm = G().BDM;
    // The database's changed-row count at opening; finishEditing compares against it to decide
    // whether the book list must be read again.
    m_changesAtOpen = platform::db::rowsChanged(dm->Sess_book->database());
    build();
    // Made after build, because previewKey ends in keyPressEvent, which uses the widgets build
    // creates.
    m_keyPreview = std::make_unique<TKeyPreview>(this, [this](QKeyEvent *k) { return previewKey(k); });
    // Needs Language, which build sets from the attached form texts, and the widgets build has
    // named.
    kit::TranslateForm(this, Language);
    if (owner)
        setFont(owner->font());
    // The card opens where and as large as the user left it, whichever book it shows.
    platform::attachPlacement(this, QStringLiteral("TEdBookForm"));
    // The book may go while the card is open (its author deleted in the lists opened from here).
    m_record = new kit::TEditedRecord(
        this, &dm->RowsDeleted,
        {dm->Sess_book, QStringLiteral("Books"), QStringLiteral("ID"),
         [dm]() -> QVariant {
             // The record is identified by the current book ID, or by a null value when the books
             // table is closed or empty.
             return dm->tblBooks->Active() && !dm->tblBooks->IsEmpty() ? dm->tblBooks->FieldValue(QStringLiteral("ID"))
                                                                          : QVariant();
         },
         {dm->tblBooks}, Msg(QStringLiteral("RowGone"))});
    m_record->GuardWrites(*dm->tblBooks);
    // Loads with a full genre-tree rebuild before the card is first shown; m_record already
    // exists, so LoadBook rekeys it.
    LoadBook(true);
    PageControl1->setCurrentIndex(0);

    // A stored width of zero or less is ignored; a missing key yields the column's current width,
    // which leaves it as it was.
    platform::Settings st;
    for (int i = 0; i < kWorksColumns && i < DBContent->ColumnCount(); ++i) {
        const int w = st.ReadInteger(QStringLiteral("DBContentCol%1").arg(i), DBContent->columnWidth(i));
        if (w > 0)
            DBContent->setColumnWidth(i, w);
    }
    // The shared author-column width is taken from the stored column 1 only when no positive width
    // is known yet in this session.
    if (G().ContentAuthorWidth <= 0)
        G().ContentAuthorWidth = st.ReadInteger(QStringLiteral("DBContentCol1"), DBContent->columnWidth(1));
    // Runs after the widths are applied, because it may hide the author column and remember its
    // width first.
    ApplyWorksAuthorRule();

    const bool newBook = G().NewBookMode;
    // A new book is not in the browsed list, so moving to a previous or next book is disabled;
    // browse also refuses in this mode.
    cmdPrev->setEnabled(!newBook);
    cmdNext->setEnabled(!newBook);
    if (newBook) {
        const TBookSettings &s = G().Settings;
        const std::pair<TDBLookupComboBox *, QString> defaults[] = {
            {cnbFormats, s.DefFormats}, {cmbBinding, s.DefBinding}, {cmbCondition, s.DefCondition},
            {cmbPubPlace, s.DefPubPlace}, {cmbPubOrg, s.DefPubOrg}, {cmbLanguages, s.DefLanguages}};
        // Each non-empty default from the settings is typed into its combo and committed, each
        // commit in its own guarded call; empty defaults leave the field alone.
        for (const auto &[box, text] : defaults) {
            if (text.isEmpty())
                continue;
            box->setEditText(text);
            TDBLookupComboBox *const combo = box; // a lambda may not capture a binding (clang)
            guarded([&] { combo->commitText(); });
        }
    }
    // Registered last, after the card is fully built and loaded.
    dm->BookEditor = this;
    // The shared flag starts from the checkbox, which build checks by default.
    G().MainDefault = chkMainDefault->isChecked();
}

TEdBookForm::~TEdBookForm()
{
    // The data module may already be gone at teardown. BookEditor is cleared only while it still
    // points here, so another card registered since then is left in place.
    if (TBDM *dm = G().BDM) {
        if (dm->BookEditor == this)
            dm->BookEditor = nullptr;
        dm->ParamGridActive = false;
    }
    // The picture window is deleted only if it still exists.
    if (Preview)
        delete Preview.data();
}

// Message texts by id from this card's language.
QString TEdBookForm::Msg(const QString &id) const { return Language->GetMessageText(id); }

QPushButton *TEdBookForm::button(const char *name, const QString &text, QWidget *parent, std::function<void()> f)
{
    auto *b = named(new QPushButton(text, parent), name);
    // The callable is copied into the connection and runs through guarded on each click.
    connect(b, &QPushButton::clicked, this, [this, f] { guarded(f); });
    return b;
}

// A combo keyed by the list's ID that shows listField, and writes the chosen key to the field of
// the current book.
TDBLookupComboBox *TEdBookForm::lookup(const char *name, const QString &field, TDataSource *list, const QString &listField,
                                       QWidget *parent)
{
    auto *c = named(new TDBLookupComboBox(parent), name);
    c->SetListSource(list);
    c->SetListFields(QStringLiteral("ID"), listField);
    c->SetDataSource(G().BDM->dsBook);
    c->SetDataField(field);
    // The add-query setting is read through a lambda at the moment a typed name is not found, so a
    // change to the setting applies without reopening the card.
    c->OnNotInList = kit::AddToListBox([] { return G().Settings.AddSprQuery; }, Language);
    return c;
}

void TEdBookForm::build()
{
    // The object name, texts and Language are set before any widget, because lookup and the
    // authors grid hand Language to their not-in-list handlers.
    setObjectName(QStringLiteral("EdBookForm"));
    setWindowTitle(QStringLiteral("Карточка книги"));
    setMinimumSize(660, 520);
    platform::setHelpContext(this, 2070);
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("BookEdit"), LanguageFile(), QStringLiteral("|"), true});
    Language = texts.Language;
    FormCaption1 = texts.Caption;

    auto *root = new QVBoxLayout(this);
    // Authors, fields and genres side by side at 3:4:3, and none may be collapsed; the whole strip
    // takes 3 parts of the height against 4 for the pages.
    auto *top = new QSplitter(Qt::Horizontal, this);
    top->setObjectName(QStringLiteral("Splitter1"));
    top->setChildrenCollapsible(false);
    QWidget *authors = buildAuthorsPanel(top);
    QWidget *fields = buildFieldsPanel(top);
    QWidget *genres = buildGenresPanel(top);
    top->addWidget(authors);
    top->addWidget(fields);
    top->addWidget(genres);
    top->setStretchFactor(0, 3);
    top->setStretchFactor(1, 4);
    top->setStretchFactor(2, 3);
    root->addWidget(top, 3);

    // Pages.
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
    TabSheet2 = named(new QWidget(PageControl1), "TabSheet2");
    TabSheet3 = named(new QWidget(PageControl1), "TabSheet3");
    TabSheet4 = named(new QWidget(PageControl1), "TabSheet4");
    PageControl1->addTab(TabSheet1, QStringLiteral("Содержание"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Издание"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Местонахождение"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Дополнительно"));
    {
        // One picture per tab in tab order; the array has four entries for the four tabs, so a new
        // tab needs a picture added here.
        const QStyle::StandardPixmap pictures[] = {QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon,
                                                   QStyle::SP_DirIcon, QStyle::SP_FileDialogInfoView};
        for (int i = 0; i < PageControl1->count(); ++i)
            PageControl1->setTabIcon(i, style()->standardIcon(pictures[i]));
    }
    root->addWidget(PageControl1, 4);
    // The pages fill the tab widgets created above; connectEvents comes last because it hooks
    // widgets from every panel.
    buildContentsPage();
    buildEditionPage();
    buildPlacePage();
    buildMorePage();
    buildBottomBar(root);
    connectEvents();
}

QWidget *TEdBookForm::buildAuthorsPanel(QSplitter *top)
{
    TBDM *dm = G().BDM;
    // Authors.
    auto *authors = named(new QWidget(top), "Panel1");
    auto *av = new QVBoxLayout(authors);
    av->setContentsMargins(0, 0, 0, 0);
    // The authors of the book, editable in place.
    DBGridEh1 = named(new TDBGrid(authors), "DBGridEh1");
    DBGridEh1->SetDataSource(dm->dsBAName);
    DBGridEh1->SetReadOnly(false);
    DBGridEh1->MultiSelect = false;
    DBGridEh1->TitleSortMarking = false;
    DBGridEh1->setMinimumWidth(220);
    // For a typed author name not in the list, the handler offers to add it; its last argument,
    // given the grid, cancels the author row if that row is still being edited.
    DBGridEh1->Column(QStringLiteral("AuthorName")).OnNotInList =
        kit::AddToListColumn([] { return G().Settings.AddSprQuery; }, Language, [](TDBGrid &g) {
            if (kit::IsEditing(g.DataSet()))
                g.DataSet()->Cancel();
        });
    av->addWidget(DBGridEh1, 1);
    auto *ab = new QHBoxLayout();
    cmdEdAuthor = button("cmdEdAuthor", QStringLiteral("Авторы..."), authors, [this] { cmdEdAuthorClick(); });
    chkMainDefault = named(new QCheckBox(QStringLiteral("Основной по умолчанию"), authors), "chkMainDefault");
    chkMainDefault->setChecked(true);
    chkSetClear = named(new QCheckBox(QStringLiteral("Все основные"), authors), "chkSetClear");
    ab->addWidget(cmdEdAuthor);
    ab->addStretch();
    av->addLayout(ab);
    av->addWidget(chkMainDefault);
    av->addWidget(chkSetClear);
    // The shared main-by-default flag always mirrors this box.
    connect(chkMainDefault, &QCheckBox::clicked, this, [this] { G().MainDefault = chkMainDefault->isChecked(); });
    // Sets or clears Main on every author row of the book.
    connect(chkSetClear, &QCheckBox::clicked, this, [this] { guarded([&] { chkSetClearClick(); }); });
    return authors;
}

QWidget *TEdBookForm::buildFieldsPanel(QSplitter *top)
{
    TBDM *dm = G().BDM;
    // Book fields.
    auto *fields = named(new QWidget(top), "Panel3");
    // Four columns: labels in column 0, fields spanning 1 to 3, or 1 to 2 where an X button sits
    // in column 3.
    auto *g = new QGridLayout(fields);
    g->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    bName = edit("bName", QStringLiteral("Title"), fields);
    g->addWidget(label("lblTitle", QStringLiteral("Название"), fields), row, 0);
    g->addWidget(bName, row++, 1, 1, 3);
    cmbSeries = lookup("cmbSeries", QStringLiteral("SerieID"), dm->dsSeries, QStringLiteral("SeriesName"), fields);
    cmdXSerie = button("cmdXSerie", QStringLiteral("X"), fields, [this] { cmdXSerieClick(); });
    g->addWidget(label("lblSeries", QStringLiteral("Серия"), fields), row, 0);
    g->addWidget(cmbSeries, row, 1, 1, 2);
    g->addWidget(cmdXSerie, row++, 3);
    eVolume = edit("eVolume", QStringLiteral("Volume"), fields);
    // Shows the Volumes value of the book's series beside the volume number; it is disabled, so it
    // only displays.
    DBLookupComboboxEh7 = named(new TDBLookupComboBox(fields), "DBLookupComboboxEh7");
    DBLookupComboboxEh7->SetListSource(dm->dsSeries);
    DBLookupComboboxEh7->SetListFields(QStringLiteral("ID"), QStringLiteral("Volumes"));
    DBLookupComboboxEh7->SetDataSource(dm->dsBook);
    DBLookupComboboxEh7->SetDataField(QStringLiteral("SerieID"));
    DBLookupComboboxEh7->setEnabled(false);
    auto *vol = new QHBoxLayout();
    vol->addWidget(eVolume);
    vol->addWidget(label("lblOf", QStringLiteral("из"), fields));
    vol->addWidget(DBLookupComboboxEh7);
    g->addWidget(label("lblVolume", QStringLiteral("Том"), fields), row, 0);
    g->addLayout(vol, row++, 1, 1, 3);
    cmbPublish = lookup("cmbPublish", QStringLiteral("PublisherID"), dm->dsPublisher, QStringLiteral("Name"), fields);
    cmdXPublish = button("cmdXPublish", QStringLiteral("X"), fields, [this] { cmdXPublishClick(); });
    g->addWidget(label("lblPublisher", QStringLiteral("Издатель"), fields), row, 0);
    g->addWidget(cmbPublish, row, 1, 1, 2);
    g->addWidget(cmdXPublish, row++, 3);
    bYear = edit("bYear", QStringLiteral("PublishYear"), fields);
    // The year accepts whole numbers only.
    kit::SetTextRule(bYear, kit::WholeNumberProblem);
    g->addWidget(label("lblYear", QStringLiteral("Год"), fields), row, 0);
    g->addWidget(bYear, row++, 1);
    cmbState = lookup("cmbState", QStringLiteral("StateID"), dm->dsState, QStringLiteral("Name"), fields);
    cmdXState = button("cmdXState", QStringLiteral("X"), fields, [this] { cmdXStateClick(); });
    g->addWidget(label("lblState", QStringLiteral("Состояние"), fields), row, 0);
    g->addWidget(cmbState, row, 1, 1, 2);
    g->addWidget(cmdXState, row++, 3);
    eISBN = edit("eISBN", QStringLiteral("ISBN"), fields);
    g->addWidget(label("lblISBN", QStringLiteral("ISBN"), fields), row, 0);
    g->addWidget(eISBN, row++, 1, 1, 2);
    eBBK = edit("eBBK", QStringLiteral("BBK"), fields);
    g->addWidget(label("lblBBK", QStringLiteral("ББК"), fields), row, 0);
    g->addWidget(eBBK, row++, 1, 1, 2);
    DBNumberEditEh1 = named(new platform::widgets::TDBNumberEdit(fields), "DBNumberEditEh1");
    DBNumberEditEh1->SetDataSource(dm->dsBook);
    DBNumberEditEh1->SetDataField(QStringLiteral("Price"));
    DBNumberEditEh1->Decimals = 2;
    g->addWidget(label("lblPrice", QStringLiteral("Цена"), fields), row, 0);
    g->addWidget(DBNumberEditEh1, row++, 1);
    // An empty stretching row under the last field keeps the fields at the top of the panel.
    g->setRowStretch(row, 1);
    g->setColumnStretch(1, 1);
    // The three X buttons (clear series, clear publisher, reset state) take only the width of
    // their letter.
    for (QPushButton *b : {cmdXSerie, cmdXPublish, cmdXState})
        b->setFixedWidth(28);
    return fields;
}

QWidget *TEdBookForm::buildGenresPanel(QSplitter *top)
{
    // Genres.
    auto *genres = named(new QWidget(top), "Panel4");
    auto *gv = new QVBoxLayout(genres);
    gv->setContentsMargins(0, 0, 0, 0);
    gv->addWidget(label("lblGenre", QStringLiteral("Жанры"), genres));
    // Sorted by name ascending; buildGenreTree turns sorting off while filling and back on after.
    GenreTree = named(new trees::TSelectableTree(genres), "GenreTree");
    GenreTree->SetMultiSelect(true);
    GenreTree->SetDefaultPopup(false);
    GenreTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GenreTree->setSortingEnabled(true);
    GenreTree->sortByColumn(0, Qt::AscendingOrder);
    // The card filters the tree's keys so Space toggles a genre's mark (see GenreTreeSpace).
    GenreTree->installEventFilter(this);
    gv->addWidget(GenreTree, 1);
    return genres;
}

void TEdBookForm::buildContentsPage()
{
    TBDM *dm = G().BDM;
    auto *h = new QHBoxLayout(TabSheet1);
    // The works contained in the book, read-only here; changes go through the buttons beside it.
    DBContent = named(new TDBGrid(TabSheet1), "DBContent");
    DBContent->SetDataSource(dm->dsContent);
    DBContent->MultiSelect = false;
    DBContent->TitleSortMarking = false;
    DBContent->OnDblClick = [this](TDBGrid &) { guarded([&] { cmdEditClick(); }); };
    // A clicked row gets as tooltip the work's authors, name with type and position range.
    DBContent->OnCellClick = [this](TDBGrid &, const QModelIndex &) { DBContent->setToolTip(WorksHint()); };
    h->addWidget(DBContent, 1);
    auto *side = new QVBoxLayout();
    cmdAdd = button("cmdAdd", QStringLiteral("Добавить"), TabSheet1, [this] { cmdAddClick(); });
    cmdEdit = button("cmdEdit", QStringLiteral("Изменить"), TabSheet1, [this] { cmdEditClick(); });
    cmdDelete = button("cmdDelete", QStringLiteral("Удалить"), TabSheet1, [this] { cmdDeleteClick(); });
    cmdSpr = button("cmdSpr", QStringLiteral("Справочники"), TabSheet1, [this] { cmdSprClick(); });
    cmdNote = button("cmdNote", QStringLiteral("Примечание"), TabSheet1, [this] { cmdNoteClick(); });
    cmdPrint = button("cmdPrint", QStringLiteral("Карточка"), TabSheet1, [this] { cmdPrintClick(); });
    bMyRate = named(new QToolButton(TabSheet1), "bMyRate");
    bMyRate->setPopupMode(QToolButton::InstantPopup);
    bMyRate->setIconSize(QSize(80, 16));
    popMyRate = named(new QMenu(bMyRate), "popMyRate");
    // Ratings 0 to 5, one menu entry each, labelled with the Alt+digit that keyPressEvent takes
    // for the same rating; value() gives an empty picture if fewer than six come back.
    const QList<QPixmap> pictures = RatingPictures();
    for (int r = 0; r <= 5; ++r) {
        QAction *a = popMyRate->addAction(QIcon(pictures.value(r)), QStringLiteral("Alt+%1").arg(r));
        a->setObjectName(QStringLiteral("MyRate%1").arg(r));
        connect(a, &QAction::triggered, this, [this, r] { SetRating(r); });
    }
    bMyRate->setMenu(popMyRate);
    // The side buttons share one minimum width so they line up in the column.
    for (QWidget *w : std::initializer_list<QWidget *>{cmdAdd, cmdEdit, cmdDelete, cmdSpr, cmdNote, bMyRate, cmdPrint}) {
        w->setMinimumWidth(120);
        side->addWidget(w);
    }
    side->addStretch();
    h->addLayout(side);
}

void TEdBookForm::buildEditionPage()
{
    TBDM *dm = G().BDM;
    auto *h = new QHBoxLayout(TabSheet2);
    auto *eg = new QGridLayout();
    int r = 0;
    // A row is label and field; with an extra widget the field keeps column 1 and the extra takes
    // column 2, otherwise the field spans both.
    auto addRow = [&](const char *lbl, const QString &text, QWidget *w, QWidget *extra = nullptr) {
        eg->addWidget(label(lbl, text, TabSheet2), r, 0);
        eg->addWidget(w, r, 1, 1, extra ? 1 : 2);
        if (extra)
            eg->addWidget(extra, r, 2);
        ++r;
    };
    DBEditEh1 = edit("DBEditEh1", QStringLiteral("Pages"), TabSheet2);
    addRow("lblPages", QStringLiteral("Страниц"), DBEditEh1);
    DBNumberEditEh2 = named(new platform::widgets::TDBNumberEdit(TabSheet2), "DBNumberEditEh2");
    DBNumberEditEh2->SetDataSource(dm->dsBook);
    DBNumberEditEh2->SetDataField(QStringLiteral("Circulation"));
    DBNumberEditEh2->Decimals = 0;
    addRow("lblCirculation", QStringLiteral("Тираж"), DBNumberEditEh2);
    cnbFormats = lookup("cnbFormats", QStringLiteral("Format"), dm->dsFormats, QStringLiteral("Name"), TabSheet2);
    addRow("lblFormat", QStringLiteral("Формат"), cnbFormats);
    cmbBinding = lookup("cmbBinding", QStringLiteral("Binding"), dm->dsBinding, QStringLiteral("Name"), TabSheet2);
    addRow("lblBinding", QStringLiteral("Переплёт"), cmbBinding);
    cmbCondition = lookup("cmbCondition", QStringLiteral("Condition"), dm->dsCondition, QStringLiteral("Name"), TabSheet2);
    // Shows the Number of the chosen condition, filled by showConditionNumber.
    DBText1 = named(new QLabel(TabSheet2), "DBText1");
    DBText1->setMinimumWidth(30);
    addRow("lblCondition", QStringLiteral("Сохранность"), cmbCondition, DBText1);
    cmbPubPlace = lookup("cmbPubPlace", QStringLiteral("PubPlace"), dm->dsPubPlace, QStringLiteral("Name"), TabSheet2);
    addRow("lblPubPlace", QStringLiteral("Место издания"), cmbPubPlace);
    cmbPubOrg = lookup("cmbPubOrg", QStringLiteral("PubOrg"), dm->dsPubOrg, QStringLiteral("Name"), TabSheet2);
    addRow("lblPubOrg", QStringLiteral("Типография"), cmbPubOrg);
    DBEditEh2 = edit("DBEditEh2", QStringLiteral("UDK"), TabSheet2);
    addRow("lblUDK", QStringLiteral("УДК"), DBEditEh2);
    cmbLanguages = lookup("cmbLanguages", QStringLiteral("Language"), dm->dsLanguages, QStringLiteral("Name"), TabSheet2);
    addRow("lblLanguage", QStringLiteral("Язык"), cmbLanguages);
    eg->setRowStretch(r, 1);
    eg->setColumnStretch(1, 1);
    h->addLayout(eg, 3);
    // The cover picture of the book's Image field; the filter text is read through Msg each time a
    // file is chosen, and the box is given the card's Preview pointer for its viewing window.
    Cover = new kit::TPictureBox({.Source = dm->dsBook, .Field = QStringLiteral("Image"), .LoadText = QStringLiteral("Загрузить"),
                                  .ClearText = QStringLiteral("Очистить"), .ViewText = QStringLiteral("Просмотр"),
                                  .Filter = [this] { return Msg(QStringLiteral("JPGFilter")); },
                                  .FolderSetting = QStringLiteral("LastPathImage"), .Preview = &Preview,
                                  .ViewOnDoubleClick = true},
                                 TabSheet2);
    Cover->Image->setMinimumSize(140, 160);
    Cover->Image->setFrameShape(QFrame::StyledPanel);
    h->addWidget(Cover, 2);
    // The condition number follows each change of the condition combo.
    connect(cmbCondition, &QComboBox::currentIndexChanged, this, [this] { showConditionNumber(); });
}

void TEdBookForm::buildPlacePage()
{
    TBDM *dm = G().BDM;
    auto *v = new QVBoxLayout(TabSheet3);
    grpPlace = named(new QGroupBox(QStringLiteral("Экземпляр"), TabSheet3), "grpPlace");
    auto *rb = new QHBoxLayout(grpPlace);
    rbPaper = named(new QRadioButton(QStringLiteral("Бумажный"), grpPlace), "rbPaper");
    rbElectronic = named(new QRadioButton(QStringLiteral("Электронный"), grpPlace), "rbElectronic");
    rbBoth = named(new QRadioButton(QStringLiteral("Оба"), grpPlace), "rbBoth");
    rb->addWidget(rbPaper);
    rb->addWidget(rbElectronic);
    rb->addWidget(rbBoth);
    rb->addStretch();
    v->addWidget(grpPlace);
    // Radio buttons to Type values: 0 paper only, 1 electronic only, 2 both.
    const std::pair<QRadioButton *, int> types[] = {{rbPaper, 0}, {rbElectronic, 1}, {rbBoth, 2}};
    for (const auto &[b, t] : types) {
        // Copied out of the structured binding, which the lambda could not capture.
        const int type = t;
        connect(b, &QRadioButton::clicked, this, [this, type] { guarded([&] { grpPlaceChange(type); }); });
    }
    // The storage places of the paper copy, editable in place.
    DBPlace = named(new TDBGrid(TabSheet3), "DBPlace");
    DBPlace->SetDataSource(dm->dsPlaces);
    DBPlace->SetReadOnly(false);
    DBPlace->MultiSelect = false;
    DBPlace->TitleSortMarking = false;
    v->addWidget(DBPlace, 1);
    grpPath = named(new QGroupBox(QStringLiteral("Файл электронной копии"), TabSheet3), "grpPath");
    auto *ph = new QHBoxLayout(grpPath);
    // The path of the electronic copy, from the paths table, not from the book row.
    dbPath = named(new platform::widgets::TDBEdit(grpPath), "dbPath");
    dbPath->SetDataSource(dm->dsPath);
    dbPath->SetDataField(QStringLiteral("Path"));
    cmdSelect = button("cmdSelect", QStringLiteral("Выбрать..."), grpPath, [this] { cmdSelectClick(); });
    cmdStart = button("cmdStart", QStringLiteral("Открыть"), grpPath, [this] { cmdStartClick(); });
    ph->addWidget(dbPath, 1);
    ph->addWidget(cmdSelect);
    ph->addWidget(cmdStart);
    v->addWidget(grpPath);
}

void TEdBookForm::buildMorePage()
{
    TBDM *dm = G().BDM;
    auto *v = new QVBoxLayout(TabSheet4);
    grdMoreInfo = named(new TDBGrid(TabSheet4), "grdMoreInfo");
    grdMoreInfo->SetDataSource(dm->dsCrParams);
    grdMoreInfo->SetReadOnly(false);
    grdMoreInfo->MultiSelect = false;
    grdMoreInfo->TitleSortMarking = false;
    // The card watches this grid's focus, to mark the parameter grid active and refresh its pick
    // list.
    grdMoreInfo->installEventFilter(this);
    // Each cell click offers the values known for the clicked parameter's type.
    grdMoreInfo->OnCellClick = [this](TDBGrid &, const QModelIndex &) { grdMoreInfoPickList(); };
    v->addWidget(grdMoreInfo, 1);
    auto *h = new QHBoxLayout();
    bImport = named(new QToolButton(TabSheet4), "bImport");
    bImport->setText(QStringLiteral("Импорт"));
    bImport->setPopupMode(QToolButton::InstantPopup);
    bImport->setMenu(named(new QMenu(bImport), "ImportMenu"));
    bExport = named(new QToolButton(TabSheet4), "bExport");
    bExport->setText(QStringLiteral("Экспорт"));
    bExport->setPopupMode(QToolButton::InstantPopup);
    bExport->setMenu(named(new QMenu(bExport), "ExportMenu"));
    h->addWidget(bImport);
    h->addWidget(bExport);
    // Import lists import and lookup converters, export only export ones; an import saves first
    // and then reloads the book (ImportMenuClick).
    const QList<TConverter> converters = ConvertersOf(G().Plugs);
    FillConverterMenu(bImport->menu(), converters, {kConvKindImport, kConvKindLookup},
                      [this](int index) { guarded([&] { ImportMenuClick(index); }); });
    FillConverterMenu(bExport->menu(), converters, {kConvKindExport},
                      [this](int index) {
                          // The book is written as the card shows it.
                          guarded([&] {
                              if (TrySaveBook())
                                  ExportForEditor(this, index, *Language);
                          });
                      });
    // Each button is enabled exactly as its menu was left after filling.
    bImport->setEnabled(bImport->menu()->isEnabled());
    bExport->setEnabled(bExport->menu()->isEnabled());
    h->addStretch();
    v->addLayout(h);
}

void TEdBookForm::buildBottomBar(QVBoxLayout *root)
{
    // Bottom bar.
    auto *bottom = new QHBoxLayout();
    cmdPrev = button("cmdPrev", QStringLiteral("< Предыдущая"), this, [this] { cmdPrevClick(); });
    cmdNext = button("cmdNext", QStringLiteral("Следующая >"), this, [this] { cmdNextClick(); });
    chkRememberBook = named(new QCheckBox(QStringLiteral("Запомнить книгу"), this), "chkRememberBook");
    // Three states, read by saveLayout: checked stores this book's ID to reopen, partly checked
    // stores 0, unchecked leaves the stored value alone.
    chkRememberBook->setTristate(true);
    Panel2 = label("Panel2", QString(), this);
    // Exit only calls close(); saving and leaving follow from that.
    cmdExit = button("cmdExit", QStringLiteral("Выход"), this, [this] { close(); });
    // Not an auto-default, and NoDefaultButtons below covers the rest, so Enter in a field does
    // not press a button.
    cmdExit->setAutoDefault(false);
    bottom->addWidget(cmdPrev);
    bottom->addWidget(cmdNext);
    bottom->addSpacing(12);
    bottom->addWidget(chkRememberBook);
    bottom->addStretch();
    bottom->addWidget(Panel2);
    bottom->addStretch();
    bottom->addWidget(cmdExit);
    root->addLayout(bottom);
    kit::NoDefaultButtons(this);
}

void TEdBookForm::connectEvents()
{
    TBDM *dm = G().BDM;
    // Events.
    bName->OnChange = [this](platform::widgets::TDBEdit &) { refreshCaption(false); };
    // The ISBN is checked on leaving the field; a bad one only brings a notice (eISBNExit).
    eISBN->OnExit = [this](platform::widgets::TDBEdit &) { guarded([&] { eISBNExit(); }); };
    cmbState->OnChange = [this](TDBLookupComboBox &) { guarded([&] { cmbStateChange(); }); };
    cmbSeries->OnExit = [this](TDBLookupComboBox &) { guarded([&] { cmbSeriesExit(); }); };
    DBGridEh1->installEventFilter(this);
    // Watches the book's Type field, so the radio buttons and enabled groups follow the record as
    // it changes.
    m_bookLink = std::make_unique<platform::widgets::TFieldDataLink>();
    m_bookLink->FieldName = QStringLiteral("Type");
    m_bookLink->onShow = [this] { showPlaceType(); };
    m_bookLink->SetDataSource(dm->dsBook);
}

// --- loading and saving ----------------------------------------------------------------------

void TEdBookForm::buildGenreTree()
{
    // Rebuilds the tree from tblGenre. Rows are grouped by ParentID, a null parent counting as 0,
    // then the levels are added recursively from 0. Example: rows (1, null, Prose), (2, 1, Novel)
    // and (3, 7, Poem) with no genre 7 give Prose with Novel beneath it, and Poem is never placed.
    TTable *genre = G().BDM->tblGenre;
    // Repainting and sorting stay off while the items are added, so each insert does not re-sort
    // the tree.
    GenreTree->setUpdatesEnabled(false);
    GenreTree->setSortingEnabled(false);
    GenreTree->clear();
    // Rows in the list's order, grouped under their parents; a genre that names no existing
    // parent (or itself) is not reachable and stays out, as a cycle would.
    QHash<qint64, QList<QPair<qint64, QString>>> children;
    if (genre->Active()) {
        TField *id = genre->FieldByName(QStringLiteral("ID"));
        TField *parent = genre->FieldByName(QStringLiteral("ParentID"));
        TField *name = genre->FieldByName(QStringLiteral("Name"));
        for (int r = 0; r < genre->RecordCount(); ++r) {
            const QVariant p = genre->valueAt(r, parent);
            children[p.isNull() ? 0 : p.toLongLong()].append({genre->valueAt(r, id).toLongLong(),
                                                              genre->valueAt(r, name).toString()});
        }
    }
    std::set<qint64> seen;
    std::function<void(QTreeWidgetItem *, qint64)> addLevel = [&](QTreeWidgetItem *parentNode, qint64 parentId) {
        for (const auto &[id, name] : children.value(parentId)) {
            // An ID of 0 would be the root key again, and an ID seen before would be a second copy
            // or a loop, so both are skipped.
            if (id == 0 || !seen.insert(id).second)
                continue;
            trees::TSelectableNode *node = GenreTree->AddNode(parentNode, name);
            // Every node keeps its genre ID in UserRole; markGenres, SaveBook and GenreStr read it
            // from there.
            node->setData(0, Qt::UserRole, id);
            addLevel(node, id);
        }
    };
    addLevel(nullptr, 0);
    GenreTree->setSortingEnabled(true);
    GenreTree->sortByColumn(0, Qt::AscendingOrder);
    GenreTree->setUpdatesEnabled(true);
}

void TEdBookForm::markGenres()
{
    TBDM *dm = G().BDM;
    // All marks are cleared first, so a book without a row, or with no links, shows an empty tree.
    GenreTree->UnSelectAll();
    if (!dm->tblBooks->Active() || dm->tblBooks->IsEmpty())
        return;
    // Each linked genre is set fully marked (state 2); what its parents and children then show is
    // left to the tree.
    const std::set<qint64> linked = BookGenres(*dm->Sess_book, dm->tblBooks->FieldValue(QStringLiteral("ID")).toLongLong());
    // A linked genre is fully marked, sub-genres included; parents show what their children say.
    for (QTreeWidgetItem *n : trees::AllNodes(GenreTree))
        if (linked.count(n->data(0, Qt::UserRole).toLongLong()))
            GenreTree->SetNodeSelection(n, 2);
    // Snapshot taken after marking, so SaveBook can tell the user's changes from what was loaded.
    rememberGenreMarks();
}

void TEdBookForm::rememberGenreMarks()
{
    // A map from node to mark state; the nodes belong to the current tree, and every rebuild is
    // followed by markGenres, which renews this map.
    m_loadedGenreMarks.clear();
    for (QTreeWidgetItem *n : trees::AllNodes(GenreTree))
        m_loadedGenreMarks.insert(n, GenreTree->GetNodeSelection(n));
}

void TEdBookForm::LoadBook(bool rebuild)
{
    TBDM *dm = G().BDM;
    // Rekeyed first, so the deletion guard follows the book now current.
    if (m_record)
        m_record->Rekey();
    // The wait cursor is restored on both the normal and the exception path, and the exception is
    // rethrown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The tree is rebuilt when asked, or when it is empty; the marks are always read again.
        if (rebuild || GenreTree->topLevelItemCount() == 0)
            buildGenreTree();
        markGenres();
        GenreTree->expandAll();

        // Loads parameter type IDs with their known values, used by grdMoreInfoPickList.
        kit::LoadParamValueLists(*dm->Sess_book, ParamIDs, ParamValueLists);
        // Collects the Value column of a list table, or nothing when the table is closed.
        auto values = [](TTable *t) {
            QStringList out;
            if (t->Active()) {
                TField *f = t->FieldByName(QStringLiteral("Value"));
                for (int r = 0; r < t->RecordCount(); ++r)
                    out << t->valueAt(r, f).toString();
            }
            return out;
        };
        DBPlace->Column(QStringLiteral("Place")).PickList = values(dm->tblVPlace);
        DBPlace->Column(QStringLiteral("Position")).PickList = values(dm->tblVPos);
        ApplyWorksAuthorRule();
        // A missing book or a null rating shows as 0.
        const QVariant rating = dm->tblBooks->Active() && !dm->tblBooks->IsEmpty()
                                    ? dm->tblBooks->FieldValue(QStringLiteral("Rating"))
                                    : QVariant();
        SetRating(rating.isNull() ? 0 : rating.toInt());
        // The place type and condition number are shown for the book now current.
        showPlaceType();
        showConditionNumber();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TEdBookForm::SaveBook()
{
    TBDM *dm = G().BDM;
    TTable *books = dm->tblBooks;
    // Nothing to save when there is no current book.
    if (!books->Active() || books->IsEmpty())
        return;
    // Any text from StoppingBox stops the save as a database error, which TrySaveBook shows to the
    // user.
    if (const QString stop = kit::StoppingBox(this, Language); !stop.isEmpty())
        throw EDatabaseError(stop);
    // Pending edits of the grids belong to the book too; an author row left without an author
    // is dropped rather than stored.
    if (kit::IsEditing(dm->tblBAName) && dm->tblBAName->FieldByName(QStringLiteral("AuthorID"))->IsNull())
        dm->tblBAName->Cancel();
    // A grid row that cannot be saved asks whether to drop it or go back to it.
    for (TDBGrid *grid : findChildren<TDBGrid *>())
        if (!grid->LeaveRow())
            throw EAbort();
    // The detail tables' pending rows are posted before anything is compared or written.
    for (TDataSet *ds : {static_cast<TDataSet *>(dm->tblBAName), static_cast<TDataSet *>(dm->tblPlaces),
                         static_cast<TDataSet *>(dm->tblCrParams), static_cast<TDataSet *>(dm->tblPaths)})
        kit::PostIfEditing(ds);
    // Pushes what the bound controls hold into the book record before its fields are read.
    books->UpdateRecord();
    const qint64 bookId = books->FieldValue(QStringLiteral("ID")).toLongLong();

    QList<TBookAuthorRow> rows;
    if (dm->tblBAName->Active()) {
        TField *name = dm->tblBAName->FieldByName(QStringLiteral("AuthorName"));
        TField *main = dm->tblBAName->FieldByName(QStringLiteral("Main"));
        for (int r = 0; r < dm->tblBAName->RecordCount(); ++r)
            rows.append({dm->tblBAName->valueAt(r, name).toString(), dm->tblBAName->valueAt(r, main).toBool()});
    }
    const TBookSettings &s = G().Settings;
    // With no value, the main-author field is neither compared nor written.
    const std::optional<QString> mainAuthor =
        MainAuthorText(rows, s.BookCollectAuthors, bName->text(), cmbSeries->currentText(), s.BookCollectAuthorStr);

    // What the user changed: genre marks and the book's own fields.
    QList<QTreeWidgetItem *> marked;
    // Nodes missing from the snapshot count as -1, so any node added since loading counts as
    // changed.
    for (QTreeWidgetItem *n : trees::AllNodes(GenreTree))
        if (m_loadedGenreMarks.value(n, -1) != GenreTree->GetNodeSelection(n))
            marked << n;
    TField *rating = books->FieldByName(QStringLiteral("Rating"));
    // A null rating counts as 0. Example: stored rating null and m_rating 0 count as unchanged;
    // stored 3 and m_rating 4 count as changed.
    const bool bookChanged = kit::IsEditing(books)
                             || (mainAuthor && books->FieldByName(QStringLiteral("MainAuthor"))->AsString() != *mainAuthor)
                             || (rating->IsNull() ? 0 : rating->AsInteger()) != m_rating;
    // A card saved unchanged writes nothing and reads nothing again.
    if (marked.isEmpty() && !bookChanged)
        return;
    // The writes below go through this transaction and are committed together at the end.
    TTransaction t(*dm->Sess_book);
    // The state and due date as stored, for the lending history of what the card changed.
    const QList<QVariantList> loan = dm->Sess_book->SelectRows(
        QStringLiteral("SELECT StateID, DateReturn FROM Books WHERE ID = ?"), {bookId});
    const std::set<qint64> stored = BookGenres(*dm->Sess_book, bookId);
    // The links are made to show what the tree shows. A fully marked genre keeps its link and
    // gets one when the user changed its mark; marks left as loaded add nothing (a linked genre
    // shows its sub-genres marked without links of their own). A marked genre that no link
    // covers any more (a linked genre above it was unticked in part) then gets a link of its
    // own, at the highest genre still fully marked.
    std::set<qint64> links, inTree;
    auto idOf = [](QTreeWidgetItem *n) { return n->data(0, Qt::UserRole).toLongLong(); };
    auto full = [this](QTreeWidgetItem *n) { return GenreTree->GetNodeSelection(n) == 2; };
    for (QTreeWidgetItem *n : trees::AllNodes(GenreTree)) {
        const qint64 genreId = idOf(n);
        inTree.insert(genreId);
        // A stored link is kept while its genre is fully marked; a genre not loaded fully marked
        // is linked once the user marks it fully.
        if (full(n) && (stored.count(genreId) || m_loadedGenreMarks.value(n, -1) != 2))
            links.insert(genreId);
    }
    // True when a fully marked leaf under n has no link on its path from the node where the search
    // started. A link on n covers everything below it.
    std::function<bool(QTreeWidgetItem *, bool)> uncoveredLeaf = [&](QTreeWidgetItem *n, bool covered) {
        covered = covered || links.count(idOf(n));
        if (n->childCount() == 0)
            return full(n) && !covered;
        for (int i = 0; i < n->childCount(); ++i)
            if (uncoveredLeaf(n->child(i), covered))
                return true;
        return false;
    };
    // Top down, it stops at any linked genre. A fully marked genre with an uncovered full leaf is
    // linked and its subtree skipped. Otherwise it goes down. Example: Fiction (1) over Novel (2)
    // and Story (3), link {1}; Story unticked leaves Fiction not full, so pass one links nothing;
    // cover links Novel, giving {2}.
    std::function<void(QTreeWidgetItem *)> cover = [&](QTreeWidgetItem *n) {
        if (links.count(idOf(n)))
            return;
        if (full(n) && uncoveredLeaf(n, false)) {
            links.insert(idOf(n));
            return;
        }
        for (int i = 0; i < n->childCount(); ++i)
            cover(n->child(i));
    };
    for (int i = 0; i < GenreTree->topLevelItemCount(); ++i)
        cover(GenreTree->topLevelItem(i));
    // Gets the stored links, every genre ID in the tree, and the links wanted.
    WriteBookGenres(*dm->Sess_book, bookId, stored, inTree, links);
    if (bookChanged) {
        if (!kit::IsEditing(books))
            books->Edit();
        if (mainAuthor)
            books->FieldByName(QStringLiteral("MainAuthor"))->AsString = *mainAuthor;
        // Rating and main author go into the same post as the user's field edits.
        books->FieldByName(QStringLiteral("Rating"))->AsInteger = m_rating;
        books->Post();
        // No stored row means no lending history; otherwise state and return date before and after
        // the post are compared with today's date.
        if (!loan.isEmpty())
            WriteLoanHistory(*dm->Sess_book, G().Settings.DefaultBookState, bookId, LoanState(loan[0].value(0)),
                             LoanDate(loan[0].value(1)), LoanState(books->FieldValue(QStringLiteral("StateID"))),
                             LoanDate(books->FieldValue(QStringLiteral("DateReturn"))), QDate::currentDate());
    }
    t.Commit();
    // Tables are refreshed only after the commit, and only those the save touched: history when
    // the book row changed, genres when marks changed.
    if (bookChanged && dm->tblHistory->Active())
        dm->tblHistory->Refresh();
    // The new snapshot makes a second save with no further changes write nothing.
    rememberGenreMarks();
    if (!marked.isEmpty() && dm->tblCrGenre->Active())
        dm->tblCrGenre->Refresh();
}

// Saves and reports success. An abort returns false quietly, database and standard exceptions are
// shown and return false, and any other exception goes on to the caller.
bool TEdBookForm::TrySaveBook()
{
    try {
        SaveBook();
        return true;
    } catch (const EAbort &) {
        // The user went back to what he was typing.
    } catch (const EDatabaseError &e) {
        platform::ui().error(this, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
    return false;
}

void TEdBookForm::SetRating(int rating)
{
    // Kept within 0 to 5: 7 becomes 5, -1 becomes 0.
    m_rating = std::clamp(rating, 0, 5);
    // The pictures are read once and shared by every card afterwards.
    static const QList<QPixmap> pictures = RatingPictures();
    bMyRate->setIcon(QIcon(pictures.value(m_rating)));
}

// Names of fully marked leaves only, comma-joined. A fully marked genre with children contributes
// its children's names, not its own.
QString TEdBookForm::GenreStr() const
{
    QStringList names;
    for (QTreeWidgetItem *n : trees::AllNodes(GenreTree))
        if (n->childCount() == 0 && GenreTree->GetNodeSelection(n) == 2)
            names << n->text(0).trimmed();
    return names.join(QStringLiteral(", "));
}

QVariant TEdBookForm::CardValue(const QString &name) const
{
    // Report captions come first; GenreStr is computed; any other name yields an invalid value,
    // left to the report.
    const QVariant caption = BookReportCaption(TBookReportKind::Card, name, *Language);
    if (caption.isValid())
        return caption;
    if (name == QLatin1String("GenreStr"))
        return GenreStr();
    return QVariant();
}

bool TEdBookForm::PrepareCard(platform::report::TReport &report)
{
    TBDM *dm = G().BDM;
    // False when the card template cannot be loaded; cmdPrintClick then returns without a message.
    if (!LoadBookReport(report, QStringLiteral("bookcard.frf"), nullptr))
        return false;
    report.SetTexts([this](const QString &id) { return Msg(id); });
    // The book's authors (at most five) and the book itself with the texts of its lookups.
    auto authors = std::make_shared<platform::report::TListRowSource>();
    {
        QList<QVariantList> rows;
        TTable *t = dm->tblBAName;
        TField *name = t->FieldByName(QStringLiteral("AuthorName"));
        TField *main = t->FieldByName(QStringLiteral("Main"));
        // The card lists at most the first five authors.
        for (int r = 0; r < t->RecordCount() && r < 5; ++r)
            rows.append({t->valueAt(r, name), t->valueAt(r, main)});
        authors->SetRows({QStringLiteral("AuthorName"), QStringLiteral("Main")}, rows);
    }
    auto book = std::make_shared<platform::report::TListRowSource>();
    {
        QStringList names;
        QVariantList values;
        // One row of display texts; blob and picture fields are left out.
        for (TField *f : dm->tblBooks->Fields()) {
            if (f->DataType() == ftBlob || f->DataType() == ftGraphic)
                continue;
            names << f->FieldName();
            values << f->DisplayText();
        }
        names << QStringLiteral("SeriesName") << QStringLiteral("PubName") << QStringLiteral("StateName");
        // Series, publisher and state are given as the combos show them, not as their key values.
        values << cmbSeries->currentText() << cmbPublish->currentText() << cmbState->currentText();
        book->SetRows(names, {values});
    }
    // The report gets raw pointers to these sources; holding the shared pointers in the card keeps
    // them valid while the report uses them.
    m_cardRows = {authors, book};
    report.SetDataSet(QStringLiteral("frDBBAN"), authors.get());
    report.SetDataSet(QStringLiteral("frDBBook"), book.get());
    report.OnGetValue = [this](const QString &name) { return CardValue(name); };
    return true;
}

// --- works ------------------------------------------------------------------------------------

void TEdBookForm::ApplyWorksAuthorRule()
{
    TBDM *dm = G().BDM;
    // Does nothing without a ShortName column or with the authors table closed.
    const int col = DBContent->ColumnOf(QStringLiteral("ShortName"));
    if (col < 0 || !dm->tblBAName->Active())
        return;
    // A book of exactly one author hides the works' author column, where every row would repeat
    // that author.
    const bool single = dm->tblBAName->RecordCount() == 1;
    // As in the main window: the column is hidden, never narrowed to a stub, and a stub width
    // (the least the header allows, or less) is not worth remembering.
    const int least = std::max(DBContent->charsToPixels(2), DBContent->horizontalHeader()->minimumSectionSize() + 1);
    if (single) {
        // The width is remembered only from a visible column of real size, before it is hidden.
        if (!DBContent->isColumnHidden(col) && DBContent->columnWidth(col) >= least)
            G().ContentAuthorWidth = DBContent->columnWidth(col);
        DBContent->setColumnHidden(col, true);
        return;
    }
    if (DBContent->isColumnHidden(col))
        DBContent->setColumnHidden(col, false);
    if (G().ContentAuthorWidth < least)
        G().ContentAuthorWidth = DBContent->charsToPixels(kContentAuthorChars);
    if (DBContent->columnWidth(col) != G().ContentAuthorWidth)
        DBContent->setColumnWidth(col, G().ContentAuthorWidth);
}

QString TEdBookForm::WorksHint() const
{
    TBDM *dm = G().BDM;
    TQuery *q = dm->ContQuery;
    // No tooltip when the works query is closed or empty, or when the work is not found among the
    // works.
    if (!q->Active() || q->IsEmpty())
        return QString();
    if (!dm->Works()->Locate(QStringLiteral("ID"), q->FieldValue(QStringLiteral("ID"))))
        return QString();
    auto label = [&](const char *key) {
        return Language->GetSectionText(QStringLiteral("DMBooks"),
                                        QStringLiteral("bdm.ContQuery%1.DisplayLabel").arg(QLatin1String(key)));
    };
    QStringList lines;
    // The work's authors are listed under this caption, each indented, as tblCAName holds them
    // after the Locate.
    lines << label("ShortName") + QStringLiteral(" :");
    TTable *ca = dm->tblCAName;
    if (ca->Active()) {
        TField *name = ca->FieldByName(QStringLiteral("AuthorName"));
        for (int r = 0; r < ca->RecordCount(); ++r)
            lines << QStringLiteral("    ") + ca->valueAt(r, name).toString();
    }
    lines << label("Name") + QStringLiteral(" : ") + q->FieldValue(QStringLiteral("Name")).toString() + QStringLiteral(" (")
                 + q->FieldByName(QStringLiteral("TypeName"))->DisplayText() + QLatin1Char(')');
    // Only the part of the position caption before the first '|' is used.
    lines << label("Pos_Start").section(QLatin1Char('|'), 0, 0) + QStringLiteral(" : ")
                 + q->FieldByName(QStringLiteral("Pos_Start"))->DisplayText() + QLatin1Char('-')
                 + q->FieldByName(QStringLiteral("Pos_End"))->DisplayText();
    return lines.join(QLatin1Char('\n'));
}

void TEdBookForm::refreshCount()
{
    TQuery *q = G().BDM->ContQuery;
    // A closed works query counts 0 works.
    Panel2->setText(Msg(QStringLiteral("CCntPos")) + QLatin1Char(' ') + QString::number(q->Active() ? q->RecordCount() : 0));
}

void TEdBookForm::refreshCaption(bool count)
{
    FormCaption1->SetCaption(bName->text());
    // The window is titled with the book's title; a book without one with the card's caption.
    kit::ShowRecordCaption(this, bName->text(),
                           Language->GetSectionText(QStringLiteral("BookEdit"), QStringLiteral("EdBookForm.Caption")));
    // The count is refreshed only when asked, so typing the title does not reread it.
    if (count)
        refreshCount();
}

void TEdBookForm::cmdAddClick()
{
    TBDM *dm = G().BDM;
    // Marks that the work editors open from this card, not from the lists.
    G().FromLists = false;
    TNewUnitForm adder(this);
    adder.setFont(font());
    // The work editor opens on a chosen work, so it is made after the first choice.
    std::unique_ptr<TEdPosForm> editor;
    // Keeps the works query from repainting while the loop runs; the destructor turns it back on
    // however the method ends.
    struct Controls {
        TQuery *q;
        explicit Controls(TQuery *query) : q(query) { q->DisableControls(); }
        ~Controls() { q->EnableControls(); }
    } controls(dm->ContQuery);
    // One round per accepted choice, until the adder is cancelled; the query's current row is then
    // the chosen work.
    while (adder.exec() == QDialog::Accepted) {
        const int workId = dm->ContQuery->FieldValue(QStringLiteral("ID")).toInt();
        TTable *books = dm->tblBooks;
        if (!kit::IsEditing(books))
            books->Edit();
        const QString work = dm->ContQuery->FieldValue(QStringLiteral("Name")).toString();
        TField *title = books->FieldByName(QStringLiteral("Title"));
        // An empty title takes the work's name without asking when AddEmpty is set. Otherwise the
        // user is asked, and the name is appended after a slash. Example: title "Poems" and work
        // "Ode" give "Poems/Ode".
        if (bName->text().isEmpty() && G().Settings.AddEmpty) {
            title->AsString = work;
        } else if (kit::TfrmAddName::Ask(
                       {QStringLiteral("lblWork"), QStringLiteral("Добавить выбранное произведение в название книги ?")},
                       kit::TAddNameOption::PaintedCaption, G().Settings.AddQuery, this)) {
            title->AsString = bName->text().isEmpty() ? work : title->AsString().trimmed() + QLatin1Char('/') + work;
        }
        // One work editor serves the whole loop; later choices load into it.
        if (editor) {
            editor->LoadWork(workId);
        } else {
            editor = std::make_unique<TEdPosForm>(workId, this);
            editor->setFont(font());
        }
        editor->exec();
        // The adder is reset for the next choice before it opens again.
        adder.Restart();
    }
    // Adding works may change what the works grid shows, so the author column and the count are
    // redone.
    ApplyWorksAuthorRule();
    refreshCount();
}

void TEdBookForm::cmdEditClick()
{
    TBDM *dm = G().BDM;
    // Nothing to edit with no current work.
    if (!dm->ContQuery->Active() || dm->ContQuery->IsEmpty())
        return;
    const int workId = dm->ContQuery->FieldValue(QStringLiteral("ID")).toInt();
    G().FromLists = false;
    // Repainting returns on both the normal and the exception path; the exception is rethrown.
    dm->ContQuery->DisableControls();
    try {
        TEdPosForm editor(workId, this);
        editor.setFont(font());
        editor.exec();
    } catch (...) {
        dm->ContQuery->EnableControls();
        throw;
    }
    dm->ContQuery->EnableControls();
    ApplyWorksAuthorRule();
    refreshCount();
}

void TEdBookForm::cmdDeleteClick()
{
    TBDM *dm = G().BDM;
    TQuery *q = dm->ContQuery;
    if (q->Active() && !q->IsEmpty()) {
        const QString name = q->FieldValue(QStringLiteral("Name")).toString();
        const unsigned answer =
            platform::ui().message(this, Msg(QStringLiteral("DelWork1")) + QStringLiteral(" '") + name + QLatin1Char('\''),
                                   platform::MsgIcon::Question, platform::BtnOk | platform::BtnCancel,
                                   Msg(QStringLiteral("DelWork2")));
        // Anything but OK leaves the work linked; the count is refreshed either way.
        if (answer == platform::BtnOk) {
            // Only the link goes; the work stays in the list of works.
            RemoveWorkFromBook(*dm->Sess_book, q->FieldValue(QStringLiteral("ID")), dm->tblBooks->FieldValue(QStringLiteral("ID")));
            // The query is reopened so the removed work leaves the grid; the contents table is
            // refreshed only if open.
            q->Close();
            q->Open();
            if (dm->tblCrCont->Active())
                dm->tblCrCont->Refresh();
        }
    }
    refreshCount();
}

void TEdBookForm::ImportMenuClick(int index)
{
    // The import reads the card as saved, and the book is reloaded with a full genre rebuild
    // afterwards.
    if (!TrySaveBook())
        return;
    TTable *books = G().BDM->tblBooks;
    // The ISBN is passed only when there is a current book, otherwise an empty text.
    const QString isbn = books->Active() && !books->IsEmpty() ? books->FieldValue(QStringLiteral("ISBN")).toString() : QString();
    ImportForEditor(this, index, isbn, G().Settings.BookFiles, *Language);
    LoadBook(true);
}

void TEdBookForm::cmdSprClick()
{
    // The card is saved before the reference lists open, because they may change or delete what it
    // shows.
    if (!TrySaveBook())
        return;
    RunSprModal(this);
    if (m_record->Gone())
        return; // the card has closed
    LoadBook(true);
}

void TEdBookForm::cmdNoteClick()
{
    TBDM *dm = G().BDM;
    TTable *books = dm->tblBooks;
    TTable *info = dm->tblInfo;
    QVariant infoId = books->FieldValue(QStringLiteral("InfoID"));
    // A null or zero InfoID means the book has no note row yet.
    if (infoId.isNull() || infoId.toLongLong() == 0) {
        // A note row first, made with the info table off its master and put back on every way out.
        TDataSource *master = info->MasterSource();
        const QString masterFields = info->MasterFields();
        struct Restore {
            TTable *t;
            TDataSource *m;
            QString f;
            ~Restore()
            {
                t->SetMasterSource(m);
                t->MasterFields = f;
            }
        } restore{info, master, masterFields};
        // Off its master, the info table accepts a new row not tied to the book row being edited.
        info->SetMasterSource(nullptr);
        info->MasterFields = QString();
        if (!info->Active())
            info->Open();
        // The new note row and the book's InfoID are committed together.
        TTransaction t(*dm->Sess_book);
        info->Append();
        info->Post();
        infoId = info->FieldValue(QStringLiteral("ID"));
        if (!kit::IsEditing(books))
            books->Edit();
        books->FieldByName(QStringLiteral("InfoID"))->SetValue(infoId);
        books->Post();
        t.Commit();
    }
    // The info table's master is back by now. When there is none, the table is not following the
    // book, so it is positioned on the note's ID.
    if (!info->MasterSource())
        info->Locate(QStringLiteral("ID"), infoId);
    kit::TNoteForm note(this);
    note.setFont(font());
    note.Editor->setFont(font());
    // The note editor edits the info table's current row.
    note.Editor->SetDataSource(dm->dsInfo);
    note.exec();
}

void TEdBookForm::cmdPrintClick()
{
    platform::report::TReport report;
    if (!PrepareCard(report))
        return; // a missing card template is not the editor's to report
    // The preview opens only if the report was prepared.
    if (report.PrepareReport())
        report.ShowPreview(this, Language->GetSectionText(QStringLiteral("BookReport"), QStringLiteral("Label")));
}

// --- authors ----------------------------------------------------------------------------------

void TEdBookForm::cmdEdAuthorClick()
{
    TBDM *dm = G().BDM;
    // Tells the authors dialog it edits a book's authors, not a work's.
    dm->AuthorsOfBook = true;
    TEdAuthorForm dlg(dm->tblBooks->FieldValue(QStringLiteral("ID")).toInt(), this);
    dlg.setFont(font());
    dlg.exec();
    // The number of authors may have changed, which decides whether the works' author column
    // shows.
    ApplyWorksAuthorRule();
}

void TEdBookForm::chkSetClearClick()
{
    TTable *t = G().BDM->tblBAName;
    const bool on = chkSetClear->isChecked();
    // A pending author row is posted first, so the loop starts from stored rows.
    kit::PostIfEditing(t);
    const TBookmark bm = t->GetBookmark();
    // Repainting returns on both paths; the cursor goes back to the row it was on, if that row
    // still exists.
    t->DisableControls();
    try {
        for (t->First(); !t->Eof(); t->Next()) {
            t->Edit();
            t->FieldByName(QStringLiteral("Main"))->AsBoolean = on;
            t->Post();
        }
        if (t->BookmarkValid(bm))
            t->GotoBookmark(bm);
    } catch (...) {
        t->EnableControls();
        throw;
    }
    t->EnableControls();
    // The checkbox for new authors and the shared flag follow the value just applied to every row.
    chkMainDefault->setChecked(on);
    G().MainDefault = on;
}

// --- lookups ----------------------------------------------------------------------------------

void TEdBookForm::cmdXSerieClick()
{
    // Clears the series on the book row, opening an edit first if none is under way.
    TTable *b = G().BDM->tblBooks;
    if (!kit::IsEditing(b))
        b->Edit();
    b->FieldByName(QStringLiteral("SerieID"))->Clear();
}

void TEdBookForm::cmdXPublishClick()
{
    TTable *b = G().BDM->tblBooks;
    if (!kit::IsEditing(b))
        b->Edit();
    b->FieldByName(QStringLiteral("PublisherID"))->Clear();
}

void TEdBookForm::cmdXStateClick()
{
    TTable *b = G().BDM->tblBooks;
    if (!kit::IsEditing(b))
        b->Edit();
    // Resetting the state means the default state from the settings, not an empty one.
    b->FieldByName(QStringLiteral("StateID"))->AsInteger = G().Settings.DefaultBookState;
    // Back home, as when the default state is chosen in the box: no due date.
    cmbStateChange();
}

void TEdBookForm::cmbStateChange()
{
    TTable *b = G().BDM->tblBooks;
    // Only an edit under way gets a return date set; a record not in edit is left alone.
    if (!kit::IsEditing(b))
        return;
    b->FieldByName(QStringLiteral("DateReturn"))
        ->SetValue(kit::ReturnDateForState(b->FieldValue(QStringLiteral("StateID")), G().Settings.DefaultBookState,
                                           QDate::currentDate()));
}

void TEdBookForm::cmbSeriesExit()
{
    TBDM *dm = G().BDM;
    TTable *b = dm->tblBooks;
    const QVariant serie = b->FieldValue(QStringLiteral("SerieID"));
    // The publisher is filled only when a series is set and the publisher is empty, so a chosen
    // publisher is never replaced.
    if (serie.isNull() || !b->FieldValue(QStringLiteral("PublisherID")).isNull())
        return;
    const QVariant publisher = dm->tblSeries->Lookup(QStringLiteral("ID"), serie, QStringLiteral("PublishID"));
    // A series with no publisher of its own changes nothing.
    if (publisher.isNull())
        return;
    if (!kit::IsEditing(b))
        b->Edit();
    b->FieldByName(QStringLiteral("PublisherID"))->SetValue(publisher);
}

void TEdBookForm::eISBNExit()
{
    // An unacceptable ISBN brings a notice but stays in the field.
    if (!ISBNAcceptable(eISBN->text()))
        platform::ui().info(this, Msg(QStringLiteral("ISBNErr")));
}

void TEdBookForm::showConditionNumber()
{
    TBDM *dm = G().BDM;
    const QVariant key = cmbCondition->KeyValue();
    // The Number of the chosen condition, or empty when none is chosen.
    DBText1->setText(key.isNull() ? QString()
                                  : dm->tblCondition->Lookup(QStringLiteral("ID"), key, QStringLiteral("Number")).toString());
}

// --- location ---------------------------------------------------------------------------------

void TEdBookForm::showPlaceType()
{
    TTable *b = G().BDM->tblBooks;
    // Type is stored as text; a null or missing value counts as 0.
    const QVariant v = b->Active() && !b->IsEmpty() ? b->FieldValue(QStringLiteral("Type")) : QVariant();
    const int type = v.isNull() ? 0 : v.toString().toInt();
    // 1 selects electronic, 2 both, and any other number paper. Example: "2" checks Both and
    // enables the places grid and the file group.
    QRadioButton *rb = type == 1 ? rbElectronic : (type == 2 ? rbBoth : rbPaper);
    rb->setChecked(true);
    // Places are for a paper copy and the file group for an electronic one, so each is enabled
    // only when its copy exists.
    DBPlace->setEnabled(type != 1);
    grpPath->setEnabled(type != 0);
}

void TEdBookForm::grpPlaceChange(int type)
{
    TTable *b = G().BDM->tblBooks;
    if (!kit::IsEditing(b))
        b->Edit();
    // Written as text, matching how showPlaceType reads it.
    b->FieldByName(QStringLiteral("Type"))->AsString = QString::number(type);
    DBPlace->setEnabled(type != 1);
    grpPath->setEnabled(type != 0);
}

void TEdBookForm::cmdSelectClick()
{
    TBDM *dm = G().BDM;
    const TBookSettings &s = G().Settings;
    const QString file = platform::ui().openFile(this, QString(), s.BookFiles, Msg(QStringLiteral("AllFilter")));
    // A cancelled file dialog changes nothing.
    if (file.isEmpty())
        return;
    TTable *paths = dm->tblPaths;
    // A book without a path row gets one tied to its ID; otherwise the row is edited.
    if (paths->IsEmpty()) {
        paths->Append();
        paths->FieldByName(QStringLiteral("BookID"))->SetValue(dm->tblBooks->FieldValue(QStringLiteral("ID")));
    } else if (!kit::IsEditing(paths)) {
        paths->Edit();
    }
    // The path is stored as StoredBookPath gives it for the book-files folder setting.
    paths->FieldByName(QStringLiteral("Path"))->AsString = StoredBookPath(file, s.BookFiles);
    paths->Post();
    // A converter for the file's extension may fill the card from the file.
    if (FindImportConverter(ConvertersOf(G().Plugs), file) >= 0 && TrySaveBook()) {
        ImportFileForEditor(this, file, *Language);
        LoadBook(true);
    }
}

void TEdBookForm::cmdStartClick()
{
    OpenBookFile(dbPath->text(), G().Settings.BookFiles, G().Settings.BookReader);
}

// --- additional parameters --------------------------------------------------------------------

void TEdBookForm::grdMoreInfoPickList()
{
    TBDM *dm = G().BDM;
    QStringList list;
    TTable *cr = dm->tblCrParams;
    // Without parameter lists, an empty table or no match, the pick list is cleared.
    if (!ParamIDs.isEmpty() && cr->Active() && !cr->IsEmpty()) {
        const QVariant type = cr->FieldValue(QStringLiteral("TypeID"));
        // The row's trimmed TypeID text is searched in ParamIDs, and the match at index k selects
        // ParamValueLists[k].
        const int k = type.isNull() ? -1 : int(ParamIDs.indexOf(type.toString().trimmed()));
        if (k >= 0)
            list = ParamValueLists.value(k);
    }
    grdMoreInfo->Column(QStringLiteral("ParamValue")).PickList = list;
}

// --- genre tree -------------------------------------------------------------------------------

void TEdBookForm::GenreTreeSpace()
{
    // No current genre, nothing to toggle.
    QTreeWidgetItem *n = GenreTree->currentItem();
    if (!n)
        return;
    // Like a click on the mark: none and full swap, a partly marked genre stays.
    const int st = GenreTree->GetNodeSelection(n);
    // None becomes full and full becomes none; any other state is left.
    if (st == 0)
        GenreTree->SetNodeSelection(n, 2);
    else if (st == 2)
        GenreTree->SetNodeSelection(n, 0);
}

// --- browsing, keys and closing ---------------------------------------------------------------

void TEdBookForm::browse(int step)
{
    // A new book is not in the list, so browsing does nothing.
    if (G().NewBookMode)
        return;
    TBDM *dm = G().BDM;
    // The book is saved before moving; a failed save keeps the card on it.
    if (!TrySaveBook())
        return;
    TDataSet *list = dm->dsQuery->DataSet();
    // Moving the list's dataset, which the book table follows, changes the book; the card then
    // reloads it.
    if (list && list->Active()) {
        if (step < 0)
            list->Prior();
        else
            list->Next();
    }
    LoadBook(true);
    refreshCaption();
}

void TEdBookForm::cmdPrevClick() { browse(-1); }
void TEdBookForm::cmdNextClick() { browse(1); }

void TEdBookForm::keyPressEvent(QKeyEvent *e)
{
    // Only Ctrl, Alt and Shift are compared, so other modifiers such as the keypad flag do not
    // stop a match.
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (mods == Qt::ControlModifier && e->key() == Qt::Key_Q) {
        close();
        return;
    }
    if (mods == Qt::ControlModifier && (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown)) {
        guarded([&] { browse(e->key() == Qt::Key_PageUp ? -1 : 1); });
        return;
    }
    // Alt with a digit 0 to 5 sets that rating: Alt+3 gives 3.
    if (mods == Qt::AltModifier && e->key() >= Qt::Key_0 && e->key() <= Qt::Key_5) {
        SetRating(e->key() - Qt::Key_0);
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TEdBookForm::eventFilter(QObject *watched, QEvent *event)
{
    // A bare Space on the genre tree toggles the current genre and goes no further.
    if (event->type() == QEvent::KeyPress && watched == GenreTree) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Space && (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) == 0) {
            GenreTreeSpace();
            return true;
        }
    }
    if (event->type() == QEvent::Resize && watched == DBGridEh1)
        FitAuthorColumn(DBGridEh1, static_cast<QResizeEvent *>(event)->size().width());
    // Entering the parameter grid marks it active, runs the data module's after-scroll step and
    // refreshes the pick list.
    if (event->type() == QEvent::FocusIn && watched == grdMoreInfo) {
        TBDM *dm = G().BDM;
        dm->ParamGridActive = true;
        guarded([&] { dm->tblCrParamsAfterScroll(); });
        grdMoreInfoPickList();
    }
    // A grid left for another control of the card posts its row; its own cell editor, a pop-up
    // or a window over the card (the question whether to add a typed name) is no leaving.
    if (event->type() == QEvent::FocusOut && watched->isWidgetType()) {
        if (kit::LeftForItsWindow(static_cast<QWidget *>(watched), event)) {
            if (watched == grdMoreInfo) {
                // The grid posts its row itself, once, when it is left for another control.
                G().BDM->ParamGridActive = false;
            } else if (watched == DBGridEh1) {
                // The authors grid posts its pending row here, which may change the number of
                // authors, so the works' author column follows.
                guarded([&] { kit::PostIfEditing(G().BDM->tblBAName); });
                ApplyWorksAuthorRule();
            }
        }
    }
    // Every event, handled above or not, still goes on to the base filter.
    return QDialog::eventFilter(watched, event);
}

bool TEdBookForm::previewKey(QKeyEvent *k)
{
    const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // The same keys keyPressEvent handles; the two lists must match.
    const bool ours = (mods == Qt::ControlModifier
                       && (k->key() == Qt::Key_Q || k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown))
                      || (mods == Qt::AltModifier && k->key() >= Qt::Key_0 && k->key() <= Qt::Key_5);
    // Only the key press itself is acted on. For the shortcut override, returning true gets it
    // accepted, so the press then reaches here instead of the focused control.
    if (ours && k->type() == QEvent::KeyPress)
        keyPressEvent(k);
    return ours;
}

void TEdBookForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The caption and works count are shown once the window appears.
    refreshCaption();
}

void TEdBookForm::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // Back in the editor: the picture window shows this book again.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && Preview)
        Preview->Bind(G().BDM->dsBook);
}

void TEdBookForm::saveLayout()
{
    platform::Settings st;
    // Column 1 is stored as the remembered author width, since the column itself may be hidden.
    for (int i = 0; i < kWorksColumns && i < DBContent->ColumnCount(); ++i)
        st.WriteInteger(QStringLiteral("DBContentCol%1").arg(i),
                        i == 1 ? G().ContentAuthorWidth : DBContent->columnWidth(i));
    const Qt::CheckState remember = chkRememberBook->checkState();
    if (remember == Qt::Checked)
        st.WriteInteger(QStringLiteral("RememberBook"), G().BDM->tblBooks->FieldValue(QStringLiteral("ID")).toInt());
    else if (remember == Qt::PartiallyChecked)
        st.WriteInteger(QStringLiteral("RememberBook"), 0);
}

void TEdBookForm::reopenList()
{
    TBDM *dm = G().BDM;
    const QVariant id = dm->tblBooks->Active() && !dm->tblBooks->IsEmpty() ? dm->tblBooks->FieldValue(QStringLiteral("ID"))
                                                                          : QVariant();
    TQuery *list = dm->BookQuery;
    // Nothing to reopen when the book list is closed.
    if (!list->Active())
        return;
    // The list is parked while it reopens, so the book table does not read every book; it follows
    // the list again afterwards whatever happens.
    list->DisableControls();
    try {
        kit::ReopenParked(*dm->dsQuery, *list, QStringLiteral("ID"), [&] {
            list->Close();
            list->Open();
            // The list goes back to the book the card was on; with no book, it stays where it
            // opens.
            if (!id.isNull())
                list->Locate(QStringLiteral("ID"), id);
        });
    } catch (...) {
        // Repainting returns on both paths; the exception is rethrown.
        list->EnableControls();
        throw;
    }
    list->EnableControls();
}

bool TEdBookForm::finishEditing()
{
    // Runs once; later calls report done without doing anything.
    if (m_closed)
        return true;
    if (m_record->Gone()) {
        // Nothing to save: the book was deleted elsewhere.
        m_closed = true;
        // The book list is reread without its deleted book, and nothing is saved.
        guarded([&] { reopenList(); });
        return true;
    }
    if (!TrySaveBook())
        return false; // the editor stays open on the typed values
    m_closed = true;
    // The layout is saved only after a successful save.
    guarded([&] { saveLayout(); });
    // The list is read again only when the card changed something.
    if (platform::db::rowsChanged(G().BDM->Sess_book->database()) != m_changesAtOpen)
        guarded([&] { reopenList(); });
    if (Preview)
        Preview->close();
    return true;
}

} // namespace leaf
