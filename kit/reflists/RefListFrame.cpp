/*
 * Turns a TRefListSetup into a working reference-list window: tabs of lists at the bottom, and a
 * bar holding a count, a name box, Add and Exit in the order the setup gives. The frame is a
 * QObject child of the window. It filters the whole application's key events so that it sees the
 * window's keys before the focused control, and it removes the filter in its destructor. Typing in
 * the name box moves to the first matching row of the current page, and Add hands the name to that
 * page's Add callback. Ctrl+Delete in a list deletes a row after the in-use rules and cascades
 * have had their say. Database errors from searching and adding are raised again, prefixed with
 * the tab's name. The free functions build the page and in-use descriptions the setup is made of.
 */
#include "kit/reflists/RefListFrame.h"

#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/editors/EditRules.h"
#include "kit/editors/PostEdits.h"
#include "kit/reflists/RefListParts.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/db/DataSet.h"
#include "platform/db/Session.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/WidgetTexts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kit {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

// Only Ctrl alone makes a chord. Ctrl+Shift+Delete gives Ctrl|Shift and does not count. The keypad
// modifier is not in the mask, so Ctrl with the keypad's Delete still counts.
constexpr Qt::KeyboardModifiers kChordKeys = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

bool isCtrlDelete(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Delete && (e->modifiers() & kChordKeys) == Qt::ControlModifier;
}

} // namespace

// Builds an in-use rule that counts the rows of table whose column holds the row's key. For
// example, "Books" and "AuthorID" give Select Count(*) From "Books" Where "AuthorID" = ?. The key
// is bound as a parameter, and a null key counts as 0 without a query.
TRefListInUse UsedBy(std::function<TDataSet *()> list, std::function<TSession *()> session, const QString &keyField,
                     const QString &table, const QString &column, const QString &messageKey)
{
    const QString sql = QStringLiteral("Select Count(*) From \"%1\" Where \"%2\" = ?").arg(table, column);
    return {std::move(list),
            [session = std::move(session), sql, keyField](TDataSet &row) {
                const QVariant key = row.FieldValue(keyField);
                return key.isNull() ? 0 : session()->SelectValue(sql, {key}).toLongLong();
            },
            messageKey};
}

// The dataset is looked up each time the callback runs, so a table that does not exist yet makes
// Add do nothing. A pending edit is posted before the new name is appended.
void AddsInto(TRefListPage &page, std::function<TDataSet *()> table, const QString &field)
{
    page.Add = [table, field](const QString &name) {
        TDataSet *ds = table();
        if (!ds)
            return;
        PostIfEditing(ds);
        AppendText(*ds, field, name);
    };
    page.NameField = [table, field]() -> const TField * {
        TDataSet *ds = table();
        return ds ? ds->FindField(field) : nullptr;
    };
}

// The page's rows and search field come from the grid at call time. The search field is the grid's
// first column. With no grid or no columns there is no field, and typing does not search.
TRefListPage GridPage(const char *name, const QString &caption, std::function<TDBGrid *()> list)
{
    TRefListPage page;
    page.Name = name;
    page.Caption = caption;
    page.Rows = [list]() -> TDataSet * {
        TDBGrid *g = list();
        return g ? g->DataSet() : nullptr;
    };
    page.FindField = [list]() -> const TField * {
        TDBGrid *g = list();
        return g && g->ColumnCount() > 0 ? g->ColumnField(0) : nullptr;
    };
    return page;
}

TRefListFrame::TRefListFrame(QWidget *window, TRefListSetup setup)
    : QObject(window), m_window(window), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("RefListFrame"));
    window->setObjectName(QLatin1String(m_setup.ObjectName));
    window->setWindowTitle(m_setup.Title);
    // An empty size in the setup leaves the window's own size alone.
    if (!m_setup.MinimumSize.isEmpty())
        window->setMinimumSize(m_setup.MinimumSize);
    if (!m_setup.Size.isEmpty())
        window->resize(m_setup.Size);
    if (m_setup.Maximizable)
        window->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    Language = AttachFormTexts(window, {m_setup.Section, QString(), m_setup.Separator}).Language;

    Root = new QVBoxLayout(window);
    PageControl = new QTabWidget(window);
    PageControl->setObjectName(QStringLiteral("PageControl1"));
    PageControl->setTabPosition(QTabWidget::South);
    for (const TRefListPage &p : m_setup.Pages) {
        auto *page = new QWidget(PageControl);
        page->setObjectName(QLatin1String(p.Name));
        Pages << page;
        PageControl->addTab(page, p.Caption);
    }
    // The last page loses its tab but can still be reached with a Ctrl+digit past the visible tabs
    // (see HandleKey).
    if (m_setup.LastPageHidden && !Pages.isEmpty())
        PageControl->setTabVisible(Pages.size() - 1, false);
    Root->addWidget(PageControl, 1);

    auto *bar = new QHBoxLayout();
    // Controls the setup does not list stay null.
    for (TRefListBarItem item : m_setup.Bar) {
        switch (item) {
        case TRefListBarItem::CountCaption:
            CountCaption = new QLabel(m_setup.CountCaptionText, window);
            CountCaption->setObjectName(QLatin1String(m_setup.CountCaptionName));
            bar->addWidget(CountCaption);
            break;
        case TRefListBarItem::Count:
            Count = new QLabel(m_setup.CountText, window);
            Count->setObjectName(QLatin1String(m_setup.CountName));
            Count->setMinimumWidth(50);
            bar->addWidget(Count);
            break;
        case TRefListBarItem::NameBox:
            NameBox = new QLineEdit(window);
            NameBox->setObjectName(QStringLiteral("eName"));
            bar->addWidget(NameBox, 1);
            break;
        case TRefListBarItem::Add:
            AddButton = NewListButton(window, "cmdAdd", m_setup.AddText, [this] { Add(); });
            // Disabled until a name is typed on a page that can add (see EnableAdd).
            AddButton->setEnabled(false);
            if (m_setup.ButtonTips)
                AddButton->setToolTip(QStringLiteral("Ctrl+Enter"));
            bar->addWidget(AddButton);
            break;
        case TRefListBarItem::Exit:
            ExitButton = NewListButton(window, "cmdExit", m_setup.ExitText, [this] {
                // With ExitActivates, the window is made active before it closes.
                if (m_setup.ExitActivates)
                    QApplication::setActiveWindow(m_window);
                m_window->close();
            });
            if (m_setup.ButtonTips)
                ExitButton->setToolTip(QStringLiteral("Ctrl+Q"));
            bar->addWidget(ExitButton);
            break;
        case TRefListBarItem::Spacing:
            bar->addSpacing(16);
            break;
        }
    }
    Root->addLayout(bar);

    connect(NameBox, &QLineEdit::textChanged, this, [this] { Guarded(m_window, [this] { NameChanged(); }); });
    AddOnEnter(NameBox, [this] {
        if (AddButton->isEnabled())
            Guarded(m_window, [this] { Add(); });
    });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { Guarded(m_window, [this] { PageChange(); }); });
    // The window sees its keys before the control with the focus does.
    qApp->installEventFilter(this);
    if (m_setup.PostedOnClose)
        PostEditsOnClose(window, m_setup.PostedOnClose);
    else
        PostEditsOnClose(window);
    if (!m_setup.PlacementKey.isEmpty())
        platform::attachPlacement(window, m_setup.PlacementKey);
}

TRefListFrame::~TRefListFrame() { qApp->removeEventFilter(this); }

void TRefListFrame::Translate(const QFont &userFont)
{
    Language->setLanguageFile(m_setup.LanguageFile);
    TranslateForm(m_window, Language, userFont);
}

TDBGrid *TRefListFrame::ListGrid(QWidget *parent, const char *name, TDataSource *source, bool editable, bool gridDeletes)
{
    TDBGrid *g = NewListGrid(parent, name, source, editable);
    // With gridDeletes, the grid deletes the row itself. The handler only consumes Ctrl+Delete
    // when an in-use rule refuses the deletion. Otherwise the frame deletes the row and always
    // consumes the key. A read-only grid always gets the key.
    if (gridDeletes)
        g->OnKeyDown = [this](TDBGrid &grid, QKeyEvent *e) {
            // The grid deletes the row itself, once it is not in use.
            if (!isCtrlDelete(e) || grid.ReadOnly())
                return false;
            bool refused = false;
            Guarded(m_window, [&] { refused = refusedInUse(grid); });
            return refused;
        };
    else
        g->OnKeyDown = [this](TDBGrid &grid, QKeyEvent *e) {
            if (!isCtrlDelete(e) || grid.ReadOnly())
                return false;
            Guarded(m_window, [&] { DeleteRow(grid); });
            return true;
        };
    return g;
}

void TRefListFrame::ColorColumn(TDBGrid &grid, std::function<TDataSet *()> table, const QString &title, bool posts)
{
    PaintColorColumn(grid);
    // The table is looked up at click time. A click with no table, or one off the colour cell,
    // does nothing.
    grid.OnCellClick = [this, table = std::move(table), title, posts](TDBGrid &g, const QModelIndex &index) {
        Guarded(m_window, [&] {
            if (TDataSet *ds = table())
                ColorCellClicked(g, *ds, index, title, posts);
        });
    };
}

bool TRefListFrame::ColorCellClicked(TDBGrid &grid, TDataSet &table, const QModelIndex &index, const QString &title,
                                     bool posts)
{
    // Returns true only when a colour was chosen on a colour cell. With posts set, the choice is
    // stored at once.
    if (!IsColorCell(grid, index) || !ChooseRowColor(m_window, table, title))
        return false;
    if (posts)
        table.Post();
    return true;
}

void TRefListFrame::PageChange()
{
    // The setup's hook runs first, so Add and the count reflect whatever the hook switched to.
    if (m_setup.PageChanged)
        m_setup.PageChanged();
    EnableAdd();
    RefreshCount();
}

void TRefListFrame::EnableAdd()
{
    // Add is offered only where a typed name goes somewhere.
    const int page = PageControl->currentIndex();
    const bool adds = page >= 0 && page < m_setup.Pages.size() && m_setup.Pages[page].Add;
    AddButton->setEnabled(adds && !NameBox->text().isEmpty());
}

void TRefListFrame::RefreshCount()
{
    const int page = PageControl->currentIndex();
    if (page < 0 || page >= m_setup.Pages.size() || !Count)
        return;
    const TRefListPage &p = m_setup.Pages[page];
    TDataSet *ds = p.Rows ? p.Rows() : nullptr;
    // Without active rows, CountWithoutRows is shown when it is not null. A null string leaves the
    // previous count on screen.
    if (ds && ds->Active())
        Count->setText(QString::number(ds->RecordCount()));
    else if (!m_setup.CountWithoutRows.isNull())
        Count->setText(m_setup.CountWithoutRows);
}

void TRefListFrame::NameChanged()
{
    const QString text = NameBox->text();
    EnableAdd();
    const int page = PageControl->currentIndex();
    // Clearing the box only updates Add. There is no search without text, a page, a field or an
    // active dataset.
    if (text.isEmpty() || page < 0 || page >= m_setup.Pages.size())
        return;
    const TRefListPage &p = m_setup.Pages[page];
    TDataSet *ds = p.Rows ? p.Rows() : nullptr;
    const TField *field = ds && p.FindField ? p.FindField() : nullptr;
    if (!field || !ds->Active())
        return;
    toldWithList(page, [&] {
        // FindInMemory chooses LocatePrefix over the dataset's partial-key Locate.
        if (m_setup.FindInMemory)
            LocatePrefix(ds, field, text);
        else
            ds->Locate(field->FieldName(), text, loPartialKey);
    });
}

void TRefListFrame::toldWithList(int page, const std::function<void()> &step)
{
    try {
        step();
    } catch (const platform::db::EDatabaseError &e) {
        // Told with the list the user sees ("Authors"), not the table behind it or one that
        // hangs on it; the page's number is left out.
        static const QRegularExpression number(QStringLiteral("^\\d+\\.\\s*"));
        // For example, "&2. Authors" becomes "2. Authors" without the ampersand and then
        // "Authors". The error reads "Authors: reason" and keeps the original code and reason.
        const QString list = PageControl->tabText(page).remove(QLatin1Char('&')).remove(number).trimmed();
        throw platform::db::EDatabaseError(list + QStringLiteral(": ") + e.reason(), e.code(), e.reason());
    }
}

void TRefListFrame::Add()
{
    const int page = PageControl->currentIndex();
    if (!AddButton->isEnabled() || page < 0 || page >= m_setup.Pages.size() || !m_setup.Pages[page].Add)
        return; // nothing is added on this page
    const TRefListPage &p = m_setup.Pages[page];
    const QString name = NameToAdd(m_window, Language, NameBox->text(), p.NameField ? p.NameField() : nullptr);
    // An empty name from NameToAdd means nothing is added.
    if (name.isEmpty())
        return;
    toldWithList(page, [&] { p.Add(name); });
    // The next name is typed afresh, not onto this one.
    NameBox->clear();
    RefreshCount();
}

void TRefListFrame::DeleteRow(TDBGrid &grid)
{
    TDataSet *ds = grid.DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // With DropsInsertedRow, an unsaved inserted row is cancelled without any question or in-use
    // check.
    if (m_setup.DropsInsertedRow && ds->State() == dsInsert) {
        ds->Cancel(); // nothing stored yet: nothing to ask
        RefreshCount();
        return;
    }
    if (refusedInUse(grid))
        return;
    const TRefListCascade *cascade = nullptr;
    // The cascade is matched by dataset, and the last matching one wins.
    for (const TRefListCascade &c : m_setup.Cascades)
        if (c.Table && c.Table() == ds)
            cascade = &c;
    bool went = false;
    // A cascade that asks for itself replaces the confirmation. Otherwise AskDelete, or the
    // generic question, decides first.
    if (cascade && cascade->AsksItself) {
        went = cascade->Delete();
    } else {
        const bool yes = m_setup.AskDelete
                             ? m_setup.AskDelete(m_window, grid)
                             : platform::ui().confirm(m_window, platform::widgets::widgetText(QStringLiteral("NavDeleteQ"),
                                                                                              QStringLiteral("Delete record?")));
        if (yes) {
            if (cascade) {
                went = cascade->Delete();
            } else {
                ds->Delete();
                went = true;
            }
        }
    }
    // The count is refreshed even when the user declined, and RowsDeleted runs only when a row
    // actually went.
    RefreshCount();
    if (went && m_setup.RowsDeleted)
        m_setup.RowsDeleted();
}

bool TRefListFrame::refusedInUse(TDBGrid &grid)
{
    TDataSet *ds = grid.DataSet();
    // Nothing is refused on an inactive or empty list, or on an inserted row that is not stored
    // yet.
    if (!ds || !ds->Active() || ds->IsEmpty() || ds->State() == dsInsert)
        return false;
    // The first rule for this dataset decides: zero users allow the deletion, and more users show
    // the rule's message with the count put into it.
    for (const TRefListInUse &rule : m_setup.InUse) {
        if (!rule.Table || rule.Table() != ds)
            continue;
        const qint64 users = rule.Users(*ds);
        if (users <= 0)
            return false;
        platform::ui().message(m_window, Language->GetMessageText(rule.MessageKey).arg(users),
                               platform::MsgIcon::Warning);
        return true;
    }
    return false;
}

bool TRefListFrame::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & kChordKeys) != Qt::ControlModifier)
        return false;
    if (int page = DigitPage(key); page >= 0) {
        // With 4 pages and the last hidden, there are 3 visible tabs. Any digit mapping to page 3
        // or more opens the hidden page. Without a hidden page, such a digit is consumed and does
        // nothing.
        const int tabs = int(Pages.size()) - (m_setup.LastPageHidden ? 1 : 0);
        if (page >= tabs) {
            if (!m_setup.LastPageHidden)
                return true; // no such page
            page = int(Pages.size()) - 1;
        }
        if (PageControl->currentIndex() != page)
            PageControl->setCurrentIndex(page);
        else if (m_setup.SamePageRunsAgain)
            Guarded(m_window, [this] { PageChange(); });
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (AddButton->isEnabled())
            Guarded(m_window, [this] { Add(); });
        // Enter is consumed even while Add is disabled.
        return true;
    }
    if (key == Qt::Key_Q) {
        m_window->close();
        return true;
    }
    return m_setup.OwnKeys && m_setup.OwnKeys(key);
}

bool TRefListFrame::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Only key events for widgets inside this window are looked at.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != m_window)
        return false;
    auto *k = static_cast<QKeyEvent *>(event);
    switch (type) {
    case QEvent::ShortcutOverride:
        // The window's own keys are not taken by a shortcut of another window.
        if ((k->modifiers() & kChordKeys) == Qt::ControlModifier
            && (DigitPage(k->key()) >= 0 || k->key() == Qt::Key_Q || k->key() == Qt::Key_Return
                || k->key() == Qt::Key_Enter))
            event->accept();
        return false;
    case QEvent::KeyPress:
        // Keys that HandleKey took stop here.
        if (HandleKey(k->key(), k->modifiers()))
            return true;
        // Escape reaching the window does not close it by accident.
        return w == m_window && k->key() == Qt::Key_Escape && !m_setup.EscapeCloses;
    default:
        // Every key in a list shows the count again (Enter posts a row, Insert adds one).
        if (qobject_cast<TDBGrid *>(w) || qobject_cast<TDBGrid *>(w->parentWidget()))
            Guarded(m_window, [this] { RefreshCount(); });
        return false;
    }
}

} // namespace kit
