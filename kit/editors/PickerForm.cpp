/*
 * Builds and drives the shared picker dialog: an owner list filled from SQL, with each item's key
 * kept under kKeyRole, and a titles grid on the picker's own query, narrowed by a typed prefix
 * filter. Key presses in the grid reach dbTitlesKey through the event filter, which edits the
 * filter text, refilters the query and shows the filter in Label3. The filter and its column may
 * live in storage the layout supplies, but each picker clears them when it is constructed.
 * Subclasses supply the click handlers; the buttons, double-click, tab change and list-row
 * handlers all run them through guarded.
 */
#include "kit/editors/PickerForm.h"

#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/listwindow/ListWidgets.h"
#include "platform/core/WindowPlacement.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace kit {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

// The key is kept under its own role, so it stays apart from the displayed text and FindKey can
// compare it.
constexpr int kKeyRole = Qt::UserRole + 1;

} // namespace

QString TypedFilterText(const QString &filter)
{
    // Example: "ab" shows as "<ab>".
    return filter.isEmpty() ? QString() : QLatin1Char('<') + filter + QLatin1Char('>');
}

TPickerForm::TPickerForm(TSession *session, const TPickerLayout &layout, QWidget *owner)
    : QDialog(owner), m_session(session)
{
    // Without storage from the layout, m_filter and m_column keep pointing at the picker's own
    // members.
    if (layout.TypedFilter)
        m_filter = layout.TypedFilter;
    if (layout.TypedColumn)
        m_column = layout.TypedColumn;
    // Every picker starts without a typed filter.
    m_filter->clear();
    *m_column = 0;
    // build comes last because the query's filter callback it installs reads m_filter and
    // m_column.
    build(layout);
}

TPickerForm::~TPickerForm() = default;

void TPickerForm::build(const TPickerLayout &layout)
{
    setObjectName(QStringLiteral("NewUnitForm"));
    setWindowTitle(layout.Caption);
    resize(760, 460);
    // Each picker keeps its place, under the name of its language section.
    platform::attachPlacement(this, layout.Section);
    Language = new TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(layout.Section);
    Language->setSeparator(layout.Separator);
    auto named = [](auto *w, const QString &name) {
        w->setObjectName(name);
        return w;
    };
    // autoDefault is off so that Enter in the name box or the grid does not press the button.
    auto button = [&](const char *name, const QString &text, auto f) {
        auto *b = named(new QPushButton(text, this), QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, f] { guarded([&] { (this->*f)(); }); });
        return b;
    };

    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout();
    left->addWidget(named(new QLabel(layout.ListLabel, this), layout.ListLabelName));
    lstAuthors = named(new QListWidget(this), QStringLiteral("lstAuthors"));
    lstAuthors->setSortingEnabled(true);
    left->addWidget(lstAuthors, 1);
    eName = named(new QLineEdit(this), QStringLiteral("eName"));
    left->addWidget(eName);
    auto *adds = new QHBoxLayout();
    cmdAddAuthor = button("cmdAddAuthor", QStringLiteral("Добавить"), &TPickerForm::cmdAddAuthorClick);
    cmdAddTitle = button("cmdAddTitle", QStringLiteral("Добавить"), &TPickerForm::cmdAddTitleClick);
    // Both add buttons stay disabled until enableAdds runs, which only a text change or an owner
    // change triggers.
    cmdAddAuthor->setEnabled(false);
    cmdAddTitle->setEnabled(false);
    adds->addWidget(cmdAddAuthor);
    adds->addWidget(cmdAddTitle);
    left->addLayout(adds);
    root->addLayout(left, 2);

    auto *right = new QVBoxLayout();
    if (!layout.TitlesLabelName.isEmpty())
        right->addWidget(named(new QLabel(layout.TitlesLabel, this), layout.TitlesLabelName));
    if (!layout.Tabs.isEmpty()) {
        TabControl1 = named(new QTabBar(this), QStringLiteral("TabControl1"));
        for (const QString &t : layout.Tabs)
            TabControl1->addTab(t);
        TabControl1->setDrawBase(false);
        TabControl1->setExpanding(false);
        right->addWidget(TabControl1);
        connect(TabControl1, &QTabBar::currentChanged, this, [this] { guarded([&] { TabControl1Change(); }); });
    }
    TMPQuery = new TQuery(m_session, this);
    TMPQuery->setObjectName(QStringLiteral("TMPQuery"));
    // The typed text is compared here, never put into an expression: quotes, % and _ are
    // ordinary characters.
    TMPQuery->OnFilterRecord = [this](TDataSet &) {
        if (m_filter->isEmpty())
            return true;
        // The filter callback is only called once the query is opened, and dbTitles exists by
        // then. An unknown column lets every row through. Example: filter "ab" keeps "Abbey Road"
        // because letter case is ignored.
        TField *f = dbTitles->ColumnField(*m_column);
        return !f || f->Text().startsWith(*m_filter, Qt::CaseInsensitive); // as LIKE compares
    };
    TMPQuery->Filtered = true;
    dsTMP = new TDataSource(this);
    dsTMP->setObjectName(QStringLiteral("dsTMP"));
    dsTMP->SetDataSet(TMPQuery);
    dbTitles = named(new TDBGrid(this), QStringLiteral("dbTitles"));
    dbTitles->SetDataSource(dsTMP);
    dbTitles->MultiSelect = false;
    dbTitles->TitleSortMarking = false;
    dbTitles->IncrementalSearch = false;
    dbTitles->OnDblClick = [this](TDBGrid &) { guarded([&] { cmdSelectClick(); }); };
    // The filter sees the grid's key presses before the grid does, so typed characters become the
    // title filter.
    dbTitles->installEventFilter(this);
    right->addWidget(dbTitles, 1);
    auto *bottom = new QHBoxLayout();
    bottom->addWidget(named(new QLabel(layout.FilterLabel, this), layout.FilterLabelName));
    // Shows the typed filter as <text>; nothing while none is typed.
    Label3 = named(new QLabel(this), QStringLiteral("Label3"));
    bottom->addWidget(Label3, 1);
    cmdSelect = button("cmdSelect", QStringLiteral("Выбрать"), &TPickerForm::cmdSelectClick);
    cmdExit = named(new QPushButton(QStringLiteral("Выход"), this), QStringLiteral("cmdExit"));
    cmdExit->setAutoDefault(false);
    connect(cmdExit, &QPushButton::clicked, this, [this] { guarded([&] { reject(); }); });
    bottom->addWidget(cmdSelect);
    bottom->addWidget(cmdExit);
    right->addLayout(bottom);
    root->addLayout(right, 3);

    // A click that makes a row current is one choice: the row change has read its titles, the
    // click itself does not read them again (nor tell a failure twice).
    connect(lstAuthors, &QListWidget::itemClicked, this, [this] {
        if (lstAuthors->currentRow() != m_rowRead)
            guarded([&] { lstAuthorsClick(); });
        m_rowRead = -1;
    });
    connect(lstAuthors, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row change while the list has no focus, such as FillList or code setting the row,
        // reads no titles.
        if (!lstAuthors->hasFocus())
            return;
        m_rowRead = row;
        guarded([&] { lstAuthorsClick(); });
    });
    // A title is added to the chosen author, company or band: its button waits for one.
    auto enableAdds = [this] {
        cmdAddAuthor->setEnabled(!eName->text().isEmpty());
        // Adding a title needs both a typed name and a current owner.
        cmdAddTitle->setEnabled(!eName->text().isEmpty() && lstAuthors->currentItem());
    };
    connect(eName, &QLineEdit::textChanged, this, enableAdds);
    connect(lstAuthors, &QListWidget::currentItemChanged, this, enableAdds);
}

void TPickerForm::Translate(const QString &languageFile, const QFont &font)
{
    Language->setLanguageFile(languageFile);
    Language->Translate();
    setFont(font);
}

void TPickerForm::AddTitleField(const QString &name, int type, int size, bool visible, int width, const QString &label)
{
    // The field is named "TMPQuery" plus its name so the language file can reach it.
    TField *f = TMPQuery->AddField(name, TFieldType(type), size);
    f->setObjectName(QStringLiteral("TMPQuery") + name);
    f->Visible = visible;
    f->DisplayWidth = width;
    f->DisplayLabel = label;
}

QListWidgetItem *TPickerForm::AddListItem(const QString &name, const QVariant &key)
{
    auto *item = new TDictionaryItem(name);
    item->setData(kKeyRole, key);
    lstAuthors->addItem(item);
    return item;
}

void TPickerForm::FillList(const QString &sql)
{
    // Column 0 of each row is the name and column 1 the key; a missing column gives a null
    // QVariant.
    lstAuthors->clear();
    for (const QVariantList &row : m_session->SelectRows(sql))
        AddListItem(row.value(0).toString(), row.value(1));
    lstAuthors->sortItems();
}

QListWidgetItem *TPickerForm::FindKey(const QVariant &key) const
{
    // A null key finds nothing, even an item whose key is null; otherwise the first item in list
    // order with an equal key is returned.
    if (key.isNull())
        return nullptr;
    for (int i = 0; i < lstAuthors->count(); ++i)
        if (lstAuthors->item(i)->data(kKeyRole) == key)
            return lstAuthors->item(i);
    return nullptr;
}

QVariant TPickerForm::CurrentKey() const
{
    QListWidgetItem *item = lstAuthors->currentItem();
    return item ? item->data(kKeyRole) : QVariant();
}

QString TPickerForm::CurrentName() const
{
    QListWidgetItem *item = lstAuthors->currentItem();
    return item ? item->text() : QString();
}

void TPickerForm::ReopenTitles(const QString &sql, const QVariantMap &params, const QString &locateField,
                               const QVariant &locateValue)
{
    // The query is closed before its SQL changes, and the parameters are set after the new SQL so
    // that their names exist.
    TMPQuery->Close();
    TMPQuery->SQL.Clear();
    TMPQuery->SQL.Add(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        TMPQuery->ParamByName(it.key()).SetValue(it.value());
    TMPQuery->Open();
    // No locate field or a null value leaves the row where Open put it; a successful Locate also
    // ends the call here.
    if (locateField.isEmpty() || locateValue.isNull() || TMPQuery->Locate(locateField, locateValue))
        return;
    // A typed filter that hides the row asked for (a title just added) is dropped: a Select
    // must not take whatever row the filter left current.
    if (!m_filter->isEmpty()) {
        ClearTypedFilter();
        TMPQuery->Locate(locateField, locateValue);
    }
}

bool TPickerForm::TitleListed(const QString &field, const QString &name) const
{
    if (!TMPQuery->Active())
        return false;
    TField *f = TMPQuery->FieldByName(field);
    // The names are compared ignoring letter case; a closed query lists nothing.
    for (int r = 0; r < TMPQuery->RecordCount(); ++r)
        if (TMPQuery->valueAt(r, f).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TPickerForm::ClearTypedFilter()
{
    m_filter->clear();
    // Refiltering a closed query is skipped; Label3 is cleared either way.
    if (TMPQuery->Active())
        TMPQuery->Refilter();
    Label3->clear();
}

bool TPickerForm::dbTitlesKey(QKeyEvent *e)
{
    // Moving to another column starts a new filter. Example: "ab" typed in column 0, then "c"
    // typed in column 1, leaves the filter as "c".
    const int col = dbTitles->currentIndex().isValid() ? dbTitles->currentIndex().column() : 0;
    if (col != *m_column) {
        *m_column = col;
        m_filter->clear();
    }
    switch (e->key()) {
    case Qt::Key_Delete:
        m_filter->clear();
        break;
    case Qt::Key_Backspace:
        m_filter->chop(1);
        break;
    default:
        // Keys with no text, control characters below 32 (Enter, Tab, Escape) and Ctrl or Alt
        // combinations go on to the grid unconsumed.
        if (e->text().isEmpty() || e->text().at(0).unicode() < 32 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        *m_filter += e->text();
    }
    if (TMPQuery->Active())
        TMPQuery->Refilter();
    // The grid stays in the column typed in.
    if (dbTitles->model() && dbTitles->model()->rowCount() > 0)
        dbTitles->setCurrentIndex(dbTitles->model()->index(std::max(0, TMPQuery->RecNo() - 1), *m_column));
    Label3->setText(TypedFilterText(*m_filter));
    return true;
}

bool TPickerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dbTitles && event->type() == QEvent::KeyPress) {
        bool handled = false;
        // If dbTitlesKey fails partway, handled stays false and the grid still gets the key.
        guarded([&] { handled = dbTitlesKey(static_cast<QKeyEvent *>(event)); });
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kit
