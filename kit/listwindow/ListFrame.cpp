/*
 * Builds and runs a catalogue's list window from a setup record. BuildFrame lays out an optional
 * side part, letter tabs, the grid with its pages, a button column and a status line. It also
 * creates the actions, the popup menu and the links between them, and the TListLayout that reopens
 * the list whenever the order changes. ReopenList reopens the list query while keeping the current
 * record by key, and falls back to no order when the stored one fails; RefreshCount then updates
 * the count label. Edit, add, state, delete and print go through callbacks of the setup, and
 * closing saves the grid layout.
 */
#include "kit/listwindow/ListFrame.h"

#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/listwindow/ListLayout.h"
#include "kit/listwindow/ListReopen.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/listwindow/ListWindow.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace kit {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

// More rows than the tallest window shows.
constexpr int kFirstRows = 500;

// What separates the items of one text of the window's language file.
QString textSeparator() { return QStringLiteral(","); }

// The list's statement with the filter's condition and, when given, an order.
void setListStatement(const TListFrameSetup &s, const TSqlPart &where, const QString *order)
{
    // A screenful of rows is read before the window paints, the rest right after.
    s.List->SetFirstRead(kFirstRows);
    s.Statement.Put(*s.List, where, order);
}

} // namespace

// The constructor only copies the setup; the widget pointers are set by BuildFrame.
TListFrame::TListFrame(QWidget *parent, const TListFrameSetup &setup) : QWidget(parent), m_setup(setup) {}

void TListFrame::SetFirstListStatement(const TListFrameSetup &s, bool outFirst)
{
    // Does nothing when there is no list, when the list is already open, or when layout names or
    // order fields are missing, so a list that is already running is never restarted.
    if (!s.List || s.List->Active() || !s.LayoutNames || !s.OrderFields)
        return;
    try {
        // The layout's defaults as the window reads them: its language file, its separator.
        TLanguage texts(nullptr);
        texts.setLanguageFile(s.LanguageFile());
        texts.setSeparator(textSeparator());
        const std::optional<QString> order = StoredListOrder(*s.List, *s.LayoutNames, s.OrderFields,
                                                             texts.GetMessageText(s.LayoutKey), texts.Separator(),
                                                             outFirst, !s.NoRanksUnsorted);
        // With no stored order (nullopt), a null order pointer is passed, and only the base
        // condition applies.
        setListStatement(s, s.Statement.BaseWhere(), order ? &*order : nullptr);
        s.List->ReadAhead();
    } catch (const std::exception &) {
        // The catalogue still opens: the window applies its layout itself and says what is wrong.
    }
}

// Reads the overdue-first setting, passing true as the value to use when none is stored.
bool TListFrame::StoredOutFirst() { return platform::Settings().ReadBool(QStringLiteral("OutFirst"), true); }

TListFrame::~TListFrame() { delete Preview; }

QString TListFrame::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TListFrame::BuildFrame()
{
    const TListFrameSetup &s = m_setup;
    const TListActionNames &n = s.Actions;
    setObjectName(s.ObjectName);
    setWindowTitle(s.Title);
    setMinimumSize(640, 480);
    resize(900, 640);
    // The window's own separator is passed, so split texts read the same as in
    // SetFirstListStatement.
    const TFormTexts texts = AttachFormTexts(this, {s.Section, s.LanguageFile(), textSeparator(), s.PaintedCaption});
    Language = texts.Language;
    FormCaption1 = texts.Caption;
    // The user's font before the list: a font set after the rows lays every row out again.
    if (s.Font)
        setFont(s.Font(font()));

    auto *outer = new QVBoxLayout(this);
    auto *root = new QHBoxLayout();
    outer->addLayout(root, 1);
    auto *left = new QVBoxLayout();
    // BuildSide may return null. With a side part, the list column goes into the right pane of a
    // splitter stretched 1:3; without one, the column fills the row.
    if (QWidget *side = BuildSide()) {
        auto *split = new QSplitter(Qt::Horizontal, this);
        split->addWidget(side);
        auto *listBox = new QWidget(split);
        listBox->setLayout(left);
        left->setContentsMargins(0, 0, 0, 0);
        split->addWidget(listBox);
        split->setStretchFactor(0, 1);
        split->setStretchFactor(1, 3);
        root->addWidget(split, 1);
    } else {
        root->addLayout(left, 1);
    }

    if (s.LetterTabs) {
        TabControl1 = NewLetterTabs(this);
        left->addWidget(TabControl1);
    }
    // The grid and pages come from one area, whose Split widget is what the column holds.
    const TListArea area = NewListArea(this, s.GridName, s.PagesName, s.ListSource);
    DBGrid1 = area.Grid;
    PageControl1 = area.Pages;
    // The count waits for the rows the list reads after its first paint.
    connect(s.List, &TDataSet::readingEnded, this, [this](bool complete) {
        if (complete)
            RefreshCount();
    });
    left->addWidget(area.Split, 1);
    BuildPages();

    // The button column.
    auto *buttons = new QVBoxLayout();
    // With a positive width, the buttons sit in a fixed-width named widget, and ColumnButton
    // parents them to it; otherwise their layout goes straight into the row.
    if (s.ButtonColumnWidth > 0) {
        m_buttonColumn = new QWidget(this);
        m_buttonColumn->setObjectName(QStringLiteral("ButtonColumn"));
        m_buttonColumn->setFixedWidth(s.ButtonColumnWidth);
        m_buttonColumn->setLayout(buttons);
        buttons->setContentsMargins(0, 0, 0, 0);
        root->addWidget(m_buttonColumn);
    } else {
        root->addLayout(buttons);
    }
    EditAction = NewFormAction(this, n.Edit, QStringLiteral("Редактировать"), QKeySequence(Qt::Key_F4));
    NewAction = NewFormAction(this, n.New, QStringLiteral("Добавить"), QKeySequence(Qt::Key_Insert));
    StateAction = NewFormAction(this, n.State, QStringLiteral("Состояние"), QKeySequence(Qt::Key_F6));
    DeleteAction = NewFormAction(this, n.Delete, QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Without FilterAndReport, PrintAction and FilterAction stay null; no button is made for them
    // either, so the link table below never connects to a null action.
    if (s.FilterAndReport) {
        PrintAction = NewFormAction(this, n.Print, QStringLiteral("Печать"));
        FilterAction = NewFormAction(this, n.Filter, QStringLiteral("Фильтр"));
    }
    ExitAction = NewFormAction(this, n.Exit, QStringLiteral("Выход"));
    GridSetupAction = NewFormAction(this, n.GridSetup, n.GridSetupText);
    mCopy = NewFormAction(this, QStringLiteral("mCopy"), QStringLiteral("Копировать"));
    mSelectAll = NewFormAction(this, QStringLiteral("mSelectAll"), QStringLiteral("Выделить всё"));
    mSaveAs = NewFormAction(this, QStringLiteral("mSaveAs"), QStringLiteral("Сохранить как ..."));
    PrintListAction = NewFormAction(this, n.PrintList, n.PrintListText);
    auto button = [&](const QString &name, const QString &text) { return ColumnButton(buttons, name, text); };
    cmdEdit = button(QStringLiteral("cmdEdit"), QStringLiteral("Редактировать"));
    cmdAdd = button(s.AddButton, QStringLiteral("Добавить"));
    cmdState = button(QStringLiteral("cmdState"), QStringLiteral("Состояние"));
    cmdDelete = button(s.DeleteButton, QStringLiteral("Удалить"));
    // Print is placed by two switches: before the filter and above the gap, before the filter and
    // below the gap, or after the filter button. With FilterAndReport set, exactly one of the
    // three conditions holds.
    if (s.FilterAndReport && s.PrintBeforeFilter && !s.PrintBelowGap)
        PrintButton = button(s.PrintButton, QStringLiteral("Печать"));
    buttons->addSpacing(12);
    if (s.FilterAndReport && s.PrintBeforeFilter && s.PrintBelowGap)
        PrintButton = button(s.PrintButton, QStringLiteral("Печать"));
    BuildOwnButtons(buttons);
    if (s.FilterAndReport)
        cmdFilter = button(QStringLiteral("cmdFilter"), QStringLiteral("Фильтр"));
    if (s.FilterAndReport && !s.PrintBeforeFilter)
        PrintButton = button(s.PrintButton, QStringLiteral("Печать"));
    // These two buttons exist only when the setup names them; their actions are in the popup
    // regardless.
    QPushButton *setupButton = s.GridSetupButton.isEmpty() ? nullptr : button(s.GridSetupButton, n.GridSetupText);
    QPushButton *printListButton = s.PrintListButton.isEmpty() ? nullptr : button(s.PrintListButton, n.PrintListText);
    // The stretch pushes Exit to the bottom of the column.
    buttons->addStretch();
    cmdExit = button(QStringLiteral("cmdExit"), QStringLiteral("Выход"));

    // The status line goes under the list column or under the whole window, depending on
    // StatusUnderList.
    buildStatus(s.StatusUnderList ? left : outer);

    Popup = new QMenu(this);
    Popup->setObjectName(n.Popup);
    // DeleteBeforeNew wins when both order switches are set.
    if (s.DeleteBeforeNew)
        Popup->addActions({EditAction, DeleteAction, NewAction, StateAction});
    else if (s.StateBeforeDelete)
        Popup->addActions({EditAction, NewAction, StateAction, DeleteAction});
    else
        Popup->addActions({EditAction, NewAction, DeleteAction, StateAction});
    Popup->addSeparator();
    Popup->addActions({mCopy, mSelectAll, mSaveAs});
    AddOwnMenus(Popup);
    Popup->addSeparator();
    Popup->addAction(GridSetupAction);
    // Without a separator, print-list sits right beside grid setup.
    if (!s.PrintListBesideSetup)
        Popup->addSeparator();
    Popup->addAction(PrintListAction);

    // Each action's handler runs through Guarded, so its errors are handled on the frame and do
    // not leave the slot.
    auto bind = [&](QAction *a, const std::function<void()> &handler) {
        connect(a, &QAction::triggered, this, [this, handler] { Guarded(this, handler); });
    };
    bind(EditAction, [this] { cmdEditClick(); });
    bind(NewAction, [this] { cmdAddClick(); });
    bind(StateAction, [this] { cmdStateClick(); });
    bind(DeleteAction, [this] { cmdDeleteClick(); });
    if (s.FilterAndReport) {
        bind(PrintAction, [this] { cmdPrintClick(); });
        bind(FilterAction, [this] { cmdFilterClick(); });
    }
    // Closing goes through closeEvent, which saves the grid layout.
    bind(ExitAction, [this] { close(); });
    bind(GridSetupAction, [this] { GridSetupClick(); });
    bind(mCopy, [this] { mCopyClick(); });
    bind(mSelectAll, [this] { mSelectAllClick(); });
    bind(mSaveAs, [this] { mSaveAsClick(); });
    bind(PrintListAction, [this] { PrintListClick(); });
    // Buttons only trigger their actions, so a click and the menu entry or shortcut run the same
    // guarded code. A null button (not built) is skipped.
    const std::pair<QPushButton *, QAction *> links[] = {{cmdEdit, EditAction},     {cmdAdd, NewAction},
                                                         {cmdState, StateAction},   {cmdDelete, DeleteAction},
                                                         {PrintButton, PrintAction}, {cmdFilter, FilterAction},
                                                         {setupButton, GridSetupAction},
                                                         {printListButton, PrintListAction},
                                                         {cmdExit, ExitAction}};
    for (const auto &[b, a] : links)
        if (b)
            connect(b, &QPushButton::clicked, a, &QAction::trigger);

    // The letter tabs exist only with LetterTabs set.
    if (TabControl1)
        connect(TabControl1, &QTabBar::currentChanged, this,
                [this](int i) { Guarded(this, [&] { TabControl1Change(i); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { Guarded(this, [&] { PageControl1Change(); }); });
    // The grid's context-menu position is in viewport coordinates, hence the mapping from the
    // viewport.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { Guarded(this, [&] { ListPopup(DBGrid1->viewport()->mapToGlobal(p)); }); });
    DBGrid1->OnDblClick = [this](TDBGrid &) { Guarded(this, [&] { cmdEditClick(); }); };
    DBGrid1->OnSortMarkingChanged = [this](TDBGrid &) { Guarded(this, [&] { DBGrid1SortMarkingChanged(); }); };
    DBGrid1->OnColumnMoved = [this](TDBGrid &, int, int) { Guarded(this, [&] { DBGrid1ColumnMoved(); }); };
    DBGrid1->OnColWidthsChanged = [this](TDBGrid &) { Guarded(this, [&] { DBGrid1ColWidthsChanged(); }); };
    // Rows are coloured from the line colour field, with the overdue colour applied by the return
    // date.
    ColorListRows(*DBGrid1, s.LineColorField, s.OutColor, s.DateReturnField);
    if (DBJPEGImage1)
        connect(DBJPEGImage1, &platform::widgets::TDBJPEGImage::DblClick, this,
                [this] { Guarded(this, [&] { DBJPEGImage1DblClick(); }); });
    // The reopen callback records in m_sorted whether the requested order could be used;
    // ApplyGridSettings reads it after Apply.
    ListLayout = std::make_unique<TListLayout>(Layout, DBGrid1, s.List, *s.LayoutNames, s.OrderFields,
                                               [this](const QString *order) { m_sorted = ReopenList(order); });
    // Holds the negation of NoRanksUnsorted, as in StoredListOrder.
    ListLayout->KeepOrderWithoutRanks = !s.NoRanksUnsorted;
    // Points at the frame's own copy of the statement, which lives as long as the frame.
    ListLayout->Statement = &m_setup.Statement;
}

void TListFrame::buildStatus(QBoxLayout *below)
{
    const TListFrameSetup &s = m_setup;
    auto *status = new QHBoxLayout();
    lblCount = NewNamedLabel(this, QStringLiteral("lblCount"), QStringLiteral("0"));
    // This variant fills the width with three framed labels at stretch 2:1:1 and returns, so the
    // count text label is never made.
    if (s.StatusUnderList) {
        // Three framed parts sharing the width: the catalogue, the count, the filter.
        lblCatalog = NewNamedLabel(this, QStringLiteral("lblCatalog"), s.CatalogText);
        Panel5 = NewNamedLabel(this, s.FilterLabel, QStringLiteral("Фильтр выключен"));
        for (QLabel *l : {lblCatalog, lblCount, Panel5}) {
            l->setFrameShape(QFrame::StyledPanel);
            l->setFrameShadow(QFrame::Sunken);
            l->setMargin(2);
        }
        status->addWidget(lblCatalog, 2);
        status->addWidget(lblCount, 1);
        status->addWidget(Panel5, 1);
        below->addLayout(status);
        return;
    }
    // The catalogue and filter panels come before the count only when StatusPanels is set.
    if (s.StatusPanels) {
        lblCatalog = NewNamedLabel(this, QStringLiteral("lblCatalog"), s.CatalogText);
        Panel5 = NewNamedLabel(this, s.FilterLabel, QStringLiteral("Фильтр выключен"));
        for (QLabel *l : {lblCatalog, Panel5}) {
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            status->addWidget(l);
        }
        status->addSpacing(16);
    }
    lblCountText = NewNamedLabel(this, QStringLiteral("lblCountText"), s.CountText);
    status->addWidget(lblCountText);
    status->addWidget(lblCount);
    status->addStretch();
    // The count can move under the grid only when the grid's parent is a splitter; otherwise the
    // status line goes below.
    auto *split = qobject_cast<QSplitter *>(DBGrid1->parentWidget());
    if (s.CountUnderList && split) {
        // The grid and its count share the splitter's upper part, above the pages.
        auto *listPart = new QWidget(this);
        auto *listBox = new QVBoxLayout(listPart);
        listBox->setContentsMargins(0, 0, 0, 0);
        // The grid goes from the splitter straight into its part: taken out with replaceWidget it
        // would have no parent for a moment, and each change of its font lays every row out again.
        split->insertWidget(split->indexOf(DBGrid1), listPart);
        listBox->addWidget(DBGrid1, 1);
        listBox->addLayout(status);
        return;
    }
    below->addLayout(status);
}

void TListFrame::ListPopup(const QPoint &globalPos) { Popup->popup(globalPos); }

// Buttons are parented to the button column when one exists, else to the frame; minimum sizes
// apply only when positive.
QPushButton *TListFrame::ColumnButton(QVBoxLayout *column, const QString &name, const QString &text)
{
    QPushButton *b = NewColumnButton(m_buttonColumn ? m_buttonColumn : this, column, name, text);
    if (m_setup.ButtonWidth > 0)
        b->setMinimumWidth(m_setup.ButtonWidth);
    if (m_setup.ButtonHeight > 0)
        b->setMinimumHeight(m_setup.ButtonHeight);
    return b;
}

void TListFrame::TranslateFrame()
{
    // The setup's font function, when present, makes the user font from the current font;
    // otherwise no font is passed.
    TranslateForm(this, Language, m_setup.Font ? std::optional<QFont>(m_setup.Font(font())) : std::nullopt);
}

// True only for an open list with at least one row.
bool TListFrame::hasRows() const { return m_setup.List->Active() && !m_setup.List->IsEmpty(); }

// The filter's condition on top of the statement's base; any tells whether a filter condition is
// active.
TSqlPart TListFrame::where(bool *any) const { return m_setup.Filter.Where(m_setup.Statement.Base(), any); }

void TListFrame::RefreshCount()
{
    TQuery *q = m_setup.List;
    // The page tabs are disabled while the list has no rows.
    if (m_setup.PagesNeedRows)
        PageControl1->tabBar()->setEnabled(hasRows());
    // While the rows are still being read the count would be partial; readingEnded calls back
    // later.
    if (q->ReadingRows())
        return; // told when the rest of the rows is read
    const int count = q->Active() ? q->RecordCount() : 0;
    // Example: 42 rows and an empty CountKey show "42"; otherwise the key's text gets 42 in place
    // of its first placeholder.
    lblCount->setText(m_setup.CountKey.isEmpty() ? QString::number(count) : Msg(m_setup.CountKey).arg(count));
}

bool TListFrame::ReopenList(const QString *order, const TSqlPart *filter)
{
    // The grid's columns are made again; that is no move or resize by the user.
    platform::widgets::ColumnEventsDetached detach(*DBGrid1);
    TQuery *q = m_setup.List;
    // The key is read before closing, so the same record can be found after reopening.
    const QVariant id = hasRows() ? q->FieldValue(m_setup.KeyField) : QVariant();
    // An explicit filter takes the place of a second computation of the current one.
    const TSqlPart condition = filter ? *filter : where();
    // The list is closed, given the new condition and order, and opened again inside ReopenParked.
    auto reopen = [&](const QString *orderLine) {
        ReopenParked(*m_setup.ListSource, *q, m_setup.KeyField, [&] {
            q->Close();
            setListStatement(m_setup, condition, orderLine);
            q->Open();
        });
    };
    bool sorted = true;
    try {
        reopen(order);
    } catch (const EDatabaseError &e) {
        // An order the list cannot run (a stored layout naming a column the query cannot sort by)
        // must not keep the list closed: it opens unsorted and says why.
        if (m_setup.SortFailedKey.isEmpty() || m_setup.Statement.Order(*q).trimmed().isEmpty())
            throw;
        // An empty order, passed by address, reopens the list without sorting.
        const QString unsorted;
        reopen(&unsorted);
        // The grid's markers are cleared to match the unsorted list.
        DBGrid1->SetSortMarks({});
        platform::ui().error(this, Msg(m_setup.SortFailedKey) + QLatin1Char('\n') + e.message());
        sorted = false;
    }
    // The list's own reopening may have found the record already: a second search of the same
    // field would index every row.
    if (!id.isNull() && !(hasRows() && q->FieldValue(m_setup.KeyField) == id))
        q->Locate(m_setup.KeyField, id);
    // False tells the TListLayout callback that the order fell back to none.
    return sorted;
}

void TListFrame::ReopenAndCount()
{
    // The count is refreshed on both paths; the rethrow lets Guarded show the error.
    Guarded(this, [&] {
        try {
            ReopenList();
        } catch (...) {
            RefreshCount();
            throw;
        }
        RefreshCount();
    });
}

void TListFrame::ApplyFilter()
{
    platform::widgets::ColumnEventsDetached detach(*DBGrid1);
    bool any = false;
    const TSqlPart condition = where(&any);
    // Panel5 exists only in the status variants that build it.
    if (Panel5)
        Panel5->setText(Msg(any ? QStringLiteral("MFltOn") : QStringLiteral("MFltOff")));
    ShowFilterOnTabs(any);
    try {
        // The condition computed above is passed, so the filter is not evaluated twice.
        ReopenList(nullptr, &condition);
    } catch (...) {
        RefreshCount();
        throw;
    }
    RefreshCount();
}

void TListFrame::ShowFilterOnTabs(bool any)
{
    // With no filter, the letter tabs go back to the first tab, with signals blocked so the
    // tab-change handler does not reopen the list again.
    if (!any && TabControl1) {
        const QSignalBlocker block(TabControl1);
        TabControl1->setCurrentIndex(0);
    }
}

// The layout text comes from the window's language file, split by its separator.
void TListFrame::LoadGridSettings() { ListLayout->Load(Msg(m_setup.LayoutKey), Language->Separator()); }

void TListFrame::SaveGridSettings() { ListLayout->Save(); }

// Gives the layout the setup's current overdue-first value.
void TListFrame::PutOverdueFirst() { ListLayout->PutOverdueFirst(m_setup.OutFirst()); }

void TListFrame::ApplyGridSettings()
{
    // Reset before Apply; only the reopen callback can set it to false.
    m_sorted = true;
    ListLayout->Apply();
    // The order fell back to none: no column shows a sort marker.
    if (!m_sorted)
        DBGrid1->SetSortMarks({});
    RefreshCount();
}

void TListFrame::DBGrid1SortMarkingChanged()
{
    // Without SortErrorKey, errors go to the caller, which is the Guarded wrapper of the grid
    // event.
    if (m_setup.SortErrorKey.isEmpty()) {
        ListLayout->SortMarkingChanged();
        return;
    }
    try {
        ListLayout->SortMarkingChanged();
    } catch (const EDatabaseError &) {
        RefreshCount();
        platform::ui().error(this, Msg(m_setup.SortErrorKey));
    }
}

void TListFrame::DBGrid1ColumnMoved() { ListLayout->ColumnMoved(this); }

void TListFrame::DBGrid1ColWidthsChanged() { ListLayout->ColWidthsChanged(this); }

void TListFrame::GridSetupClick() { ListLayout->Setup(this, m_setup.LanguageFile(), m_setup.OutFirst()); }

// contentsAfter decides whether contents follow the editor when the setup has a contents switch.
void TListFrame::runEditor(bool contentsAfter)
{
    // The not-yet message is read only when a key is configured; otherwise it is empty.
    const QString notYet = m_setup.NotYetKey.isEmpty() ? QString() : Msg(m_setup.NotYetKey);
    if (m_setup.ContentsActive) {
        EditWithContents(this, m_setup.Editor(), *m_setup.ContentsActive, contentsAfter, m_setup.LoadContents, notYet);
        return;
    }
    // An empty editor function means no editor exists, and the not-yet notice is shown instead.
    if (const auto editor = m_setup.Editor())
        editor(this);
    else
        platform::ui().info(this, notYet);
}

void TListFrame::cmdAddClick()
{
    bool contents = false;
    // The contents switch is read and turned off for the new item; its old value is passed on to
    // the editor.
    if (m_setup.ContentsActive)
        contents = std::exchange(*m_setup.ContentsActive, false);
    QVariantMap values = m_setup.NewValues();
    // A composed value (the next number) that its field cannot hold is not cut: the new item
    // gets none, and the user is told to type it.
    for (auto it = values.begin(); it != values.end();) {
        const TField *f = m_setup.ItemTable->FindField(it.key());
        const QString text = it.value().toString();
        // Example: a string field of size 10 and a composed text of 12 characters gives a warning,
        // and the value is dropped. A size of 0 or a non-string field skips the check.
        if (f && f->DataType() == ftString && f->Size() > 0 && text.size() > f->Size()) {
            platform::ui().warning(this, Msg(QStringLiteral("NextTooLong")).arg(text.trimmed()).arg(f->Size()));
            it = values.erase(it);
        } else {
            ++it;
        }
    }
    // Whatever happens in the editor, the catalogue hears that the new item is done with.
    struct NewItemScope {
        const std::function<void(bool)> &tell;
        explicit NewItemScope(const std::function<void(bool)> &t) : tell(t)
        {
            if (tell)
                tell(true);
        }
        ~NewItemScope()
        {
            if (tell)
                tell(false);
        }
    } scope(m_setup.NewItemMode);
    // The editor works on the new item even when the filter or letter tab hides it.
    AddThroughDetachedTable(
        m_setup.ItemTable, m_setup.List, m_setup.KeyField,
        [&](TTable &t) {
            for (auto it = values.begin(); it != values.end(); ++it)
                t.FieldByName(it.key())->SetValue(it.value());
        },
        [&] { runEditor(contents); }, [this] { ReopenList(); });
    // Refreshed because the new item may have changed the row count.
    RefreshCount();
}

void TListFrame::cmdEditClick()
{
    // Without an open, non-empty list there is no record to act on.
    if (!hasRows())
        return;
    runEditor(m_setup.ContentsActive && *m_setup.ContentsActive);
    // Reopening after the edit is optional per catalogue.
    if (m_setup.ReopenAfterEdit)
        ReopenAndCount();
}

void TListFrame::cmdStateClick()
{
    if (!hasRows())
        return;
    m_setup.Lending(this);
    // A state filter may have let the item go.
    RefreshCount();
}

void TListFrame::cmdDeleteClick()
{
    TQuery *q = m_setup.List;
    if (!hasRows())
        return;
    // The name is read before the question, while the list still stands on the record.
    const QString name = q->FieldValue(m_setup.NameField).toString();
    // The whole question comes from the language file ("%1" the name); a text without the
    // place of the name is followed by it.
    const QString text = Msg(m_setup.DeleteQuestionKey);
    // Example: a text "X %1?" becomes "X Name?"; a text "X" without the placeholder becomes "X
    // 'Name" followed by DeleteQuestionEnd.
    const QString question = m_setup.DeleteQuestionNames || text.contains(QLatin1String("%1"))
                                 ? text.arg(name)
                                 : text + QStringLiteral(" '") + name + m_setup.DeleteQuestionEnd;
    const unsigned answer = platform::ui().message(
        this, question, platform::MsgIcon::Question, platform::BtnOk | platform::BtnCancel,
        m_setup.DeleteTitleKey.isEmpty() ? QString() : Msg(m_setup.DeleteTitleKey));
    // Anything but OK, including closing the box, cancels.
    if (answer != platform::BtnOk)
        return;
    platform::widgets::ColumnEventsDetached detach(*DBGrid1);
    // With no info field, 0 is passed in its place.
    m_setup.DeleteItem(q->FieldValue(m_setup.KeyField).toLongLong(),
                       m_setup.InfoField.isEmpty() ? 0 : q->FieldValue(m_setup.InfoField).toLongLong());
    // The deleted record leaves the list, so it is reopened and counted.
    ReopenAndCount();
}

void TListFrame::cmdPrintClick()
{
    // The grid is disabled while the report runs and re-enabled on both the normal and the
    // throwing path.
    DBGrid1->setEnabled(false);
    try {
        m_setup.Report(this, [this](const QString &n) { return frReport1GetValue(n); });
    } catch (...) {
        DBGrid1->setEnabled(true);
        throw;
    }
    DBGrid1->setEnabled(true);
}

QVariant TListFrame::frReport1GetValue(const QString &name) const
{
    // Only names listed in ReportNames are answered; any other name gets a null value.
    if (!m_setup.ReportNames.contains(name))
        return QVariant();
    return Language->GetSectionText(m_setup.ReportSection, name);
}

void TListFrame::DBJPEGImage1DblClick()
{
    // With PreviewToggles, a second double-click hides a visible preview instead of showing it
    // again.
    if (m_setup.PreviewToggles && Preview && Preview->isVisible()) {
        Preview->hide();
        return;
    }
    // The preview uses the window's language file only when PreviewInLanguage is set.
    TfrmPreview::ShowPicture(Preview, m_setup.PreviewOptions, this, m_setup.PictureSource, m_setup.PictureField,
                             m_setup.PreviewInLanguage ? m_setup.LanguageFile() : QString());
}

void TListFrame::mCopyClick() { CopyFocused(this, DBGrid1); }

void TListFrame::mSelectAllClick() { SelectAllFocused(this, DBGrid1); }

void TListFrame::mSaveAsClick() { SaveFocusedAs(this, DBGrid1, m_setup.SaveAsName); }

void TListFrame::PrintListClick() { PrintListGrid(DBGrid1, windowTitle(), Msg(m_setup.PrintFooterKey), this); }

void TListFrame::closeEvent(QCloseEvent *event)
{
    // Saving is guarded, so a failing save still lets the window close.
    Guarded(this, [&] { SaveGridSettings(); });
    if (Preview)
        Preview->close();
    // The close is always accepted.
    event->accept();
}

void TListFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The preview is rebound to the picture source each time the frame is shown.
    if (Preview)
        Preview->Bind(m_setup.PictureSource, m_setup.PictureField);
}

} // namespace kit
