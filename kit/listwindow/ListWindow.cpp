/*
 * Helpers a catalogue list window calls around its list query: first-letter tabs, detail pages,
 * layout records moved between fields and grid, row colours, actions on the focused grid, and two
 * guarded editing flows. Every letter function keeps tab 0 ("*", all letters) and works only on
 * the tabs after it. TakeColumnOrder and TakeColumnWidths copy the grid's state into the layout
 * records, which ApplyLayoutToFields later puts on the query's fields.
 */
#include "kit/listwindow/ListWindow.h"

#include "kit/listwindow/ListOrder.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/db/RowEncoding.h"
#include "platform/db/Statement.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridPrint.h"
#include "platform/widgets/SortMarking.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSet>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace kit {

using namespace platform::db;
using platform::widgets::TDBGrid;

QString LetterTabsSql(const QString &table, const QString &column)
{
    // FillLetterTabs reads only the first column of this statement, whatever its name.
    return firstCharacters(quoteIdent(table), quoteIdent(column), QStringLiteral("FirstLetter"));
}

void RefillLetterTabs(QTabBar *tabs, TSession &session, const QString &sql)
{
    // Tab 0 is "*", so a letter is kept only when a real letter tab was current. An empty string
    // makes ShowLetterTab fall back to tab 0.
    const QString shown = tabs->currentIndex() > 0 ? tabs->tabText(tabs->currentIndex()) : QString();
    {
        const QSignalBlocker block(tabs);
        while (tabs->count() > 1)
            tabs->removeTab(tabs->count() - 1);
    }
    TQuery letters(&session);
    FillLetterTabs(tabs, letters, sql);
    ShowLetterTab(tabs, shown);
}

void ShowLetterTab(QTabBar *tabs, const QString &letter)
{
    int index = 0;
    for (int i = 1; i < tabs->count() && !letter.isEmpty(); ++i)
        if (tabs->tabText(i).compare(letter, Qt::CaseInsensitive) == 0)
            index = i;
    const QSignalBlocker block(tabs);
    tabs->setCurrentIndex(index);
}

namespace {

// Appends the tabs of first letters given in dictionary order, without change events.
void addLetterTabs(QTabBar *tabs, const QStringList &letters)
{
    const QSignalBlocker block(tabs);
    // One tab for a letter in either case (its filter matches both), shown in capitals.
    QSet<QString> seen;
    for (const QString &letter : letters) {
        if (letter.trimmed().isEmpty())
            continue;
        const QString upper = letter.toUpper();
        const QString shown = upper.size() == letter.size() ? upper : letter;
        if (!seen.contains(shown.toCaseFolded())) {
            seen.insert(shown.toCaseFolded());
            tabs->addTab(shown);
        }
    }
}

} // namespace

void FillLetterTabs(QTabBar *tabs, TQuery &scratch, const QString &sql)
{
    scratch.Filtered = false;
    scratch.Filter = QString();
    scratch.Close();
    scratch.SQL.Clear();
    scratch.SQL.Add(sql);
    scratch.Open();
    QStringList letters;
    for (scratch.First(); !scratch.Eof(); scratch.Next())
        letters << scratch.FieldByNumber(0)->AsString();
    scratch.Close();
    addLetterTabs(tabs, letters);
}

void FillLetterTabsFromRows(QTabBar *tabs, TDataSet &list, const QString &field)
{
    // While the list is still reading rows, tabs made now would cover only part of them. Instead a
    // single-shot connection reruns this call when reading ends, and does nothing if reading ended
    // incomplete. The tab bar is the connection's context, so the lambda goes away with it; the
    // list is captured by reference.
    if (list.ReadingRows()) {
        // Made from every row, once the rest is read after the list's first paint.
        QObject::connect(
            &list, &TDataSet::readingEnded, tabs,
            [tabs, &list, field](bool complete) {
                if (complete)
                    FillLetterTabsFromRows(tabs, list, field);
            },
            Qt::SingleShotConnection);
        return;
    }
    const TField *f = list.Active() ? list.FindField(field) : nullptr;
    if (!f)
        return;
    // The first characters as the letter tabs' statement gathers them, then in its order.
    FirstCharacters firsts;
    TDataSet::StoredView v;
    for (int row = 0, rows = list.RecordCount(); row < rows; ++row) {
        if (!list.storedViewAt(row, f, v) || v.tag == rowcode::tagNull)
            continue;
        if (v.tag == rowcode::tagText || v.tag == rowcode::tagBlob) {
            firsts.add(v.text.data(), int(v.text.size()));
        } else {
            const QByteArray number = list.valueAt(row, f).toString().toUtf8();
            firsts.add(number.constData(), int(number.size()));
        }
    }
    std::vector<std::string> sorted = firsts.letters();
    std::sort(sorted.begin(), sorted.end(), [](const std::string &a, const std::string &b) {
        return dictionaryCompare(a.data(), int(a.size()), b.data(), int(b.size())) < 0;
    });
    QStringList letters;
    for (const std::string &first : sorted)
        letters << QString::fromStdString(first);
    addLetterTabs(tabs, letters);
}

void SetupDetailPages(QTabWidget *pages, const QList<bool> &shown, int emptyPage)
{
    // first starts at emptyPage and takes the first shown index. With nothing shown, emptyPage
    // becomes current even though its tab is hidden. Example: shown {false, true, true} with
    // emptyPage 3 gives first 1.
    int first = emptyPage;
    for (int i = 0; i < shown.size(); ++i) {
        pages->setTabVisible(i, shown[i]);
        if (shown[i] && first == emptyPage)
            first = i;
    }
    pages->setTabVisible(emptyPage, false);
    pages->setCurrentIndex(first);
}

QStringList DataFieldNames(const TDataSet &list)
{
    QStringList names;
    for (TField *f : list.Fields())
        if (f->FieldKind() == fkData)
            names << f->FieldName();
    return names;
}

void ApplyLayoutToFields(const TGridLayout &layout, TDataSet &q)
{
    q.DisableControls();
    for (const TGridFldRec &r : layout.Records) {
        TField *f = q.FindField(r.FieldName());
        if (!f)
            continue;
        if (r.ColIndex > 0)
            f->Index = std::min(int(r.ColIndex) - 1, q.FieldCount() - 1);
        if (r.ColWidth > 0)
            f->DisplayWidth = r.ColWidth;
        f->Visible = r.ColVisible;
        if (!r.Caption().isEmpty())
            f->DisplayLabel = r.Caption();
    }
    q.EnableControls();
}

void ShowLayoutSortMarks(TDBGrid &grid, const TGridLayout &layout)
{
    QStringList names;
    QList<int> ranks;
    for (const TGridFldRec &r : layout.Records) {
        names << r.FieldName();
        ranks << (r.SortRank == kSortRankNone ? 0 : int(r.SortRank));
    }
    grid.SetSortMarks(platform::widgets::TSortMarking::fromRanks(names, ranks).marks());
}

void TakeColumnOrder(const TDBGrid &grid, QVector<TGridFldRec> &records)
{
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        TField *f = grid.ColumnField(c);
        for (TGridFldRec &r : records)
            if (f && r.FieldName().compare(f->FieldName(), Qt::CaseInsensitive) == 0)
                r.ColIndex = qint8(c + 1);
    }
    // Hidden records are numbered after the grid's columns, in record order, capped at 127 to fit
    // qint8. With 5 columns, two hidden records get 6 and 7.
    int next = grid.ColumnCount();
    for (TGridFldRec &r : records)
        if (!r.ColVisible)
            r.ColIndex = qint8(std::min(++next, 127));
}

void TakeColumnWidths(const TDBGrid &grid, QVector<TGridFldRec> &records)
{
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        TField *f = grid.ColumnField(c);
        for (TGridFldRec &r : records)
            if (f && r.FieldName().compare(f->FieldName(), Qt::CaseInsensitive) == 0)
                r.ColWidth = quint8(std::clamp(f->DisplayWidth(), 0, 255));
    }
}

void ColorListRows(TDBGrid &grid, const QString &lineColorField, std::function<int()> outColor,
                   const QString &dateReturnField)
{
    grid.OnGetCellParams = [lineColorField, outColor, dateReturnField](TDBGrid &g, platform::widgets::TCellParams &p) {
        const auto c = ListRowColor(g.RowValue(p.row, lineColorField), g.RowValue(p.row, dateReturnField),
                                    QDate::currentDate(), p.selected, outColor());
        if (c) {
            p.background = *c;
            // Text is white on darker backgrounds (lightness below 110 of 255) and black
            // otherwise, so it stays readable.
            p.foreground = c->lightness() < 110 ? QColor(Qt::white) : QColor(Qt::black);
        }
    };
}

TDBGrid *FocusedGrid(QWidget *form, TDBGrid *fallback)
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        // Walks up from the focused widget to the nearest grid. A grid outside form, such as one
        // in another window, gives fallback without searching further.
        if (auto *g = qobject_cast<TDBGrid *>(w))
            return form->isAncestorOf(g) ? g : fallback;
    }
    return fallback;
}

void CopyFocused(QWidget *form, TDBGrid *fallback) { FocusedGrid(form, fallback)->CopyToClipboard(); }

void SelectAllFocused(QWidget *form, TDBGrid *fallback)
{
    TDBGrid *g = FocusedGrid(form, fallback);
    if (g->MultiSelect)
        g->SelectAll();
}

void SaveFocusedAs(QWidget *form, TDBGrid *fallback, const QString &defaultName)
{
    FocusedGrid(form, fallback)->SaveAsDialog(defaultName);
}

void PrintListGrid(TDBGrid *grid, const QString &title, const QString &footer, QWidget *parent)
{
    platform::widgets::TPrintDBGrid print;
    print.DBGrid = grid;
    print.Title = title;
    print.PageFooterText = footer;
    print.Preview(parent);
}

void EditWithContents(QWidget *owner, const std::function<void(QWidget *)> &editor, bool &contentsActive, bool restoreTo,
                      const std::function<void()> &load, const QString &notYetText)
{
    // load() runs only when the contents were inactive. Afterwards the flag is set to restoreTo,
    // so a caller can pass the flag's earlier value to end the loaded state.
    if (!contentsActive) {
        contentsActive = true;
        load();
    }
    try {
        if (editor)
            editor(owner);
        else
            platform::ui().info(owner, notYetText);
    } catch (...) {
        contentsActive = restoreTo;
        throw;
    }
    contentsActive = restoreTo;
}

void AddThroughDetachedTable(platform::db::TTable *table, platform::db::TDataSet *list, const QString &keyField,
                             const std::function<void(platform::db::TTable &)> &fill,
                             const std::function<void()> &edit, const std::function<void()> &reopen)
{
    using namespace platform::db;
    const QVariant before = list->Active() && !list->IsEmpty() ? list->FieldValue(keyField) : QVariant();
    TDataSource *master = table->MasterSource();
    const QString masterFields = table->MasterFields;
    QVariant added;
    auto attachAgain = [&] {
        if (table->State() == dsEdit || table->State() == dsInsert)
            table->Cancel();
        table->SetMasterSource(master);
        table->MasterFields = masterFields;
    };
    try {
        table->SetMasterSource(nullptr);
        table->MasterFields = QString();
        table->Append();
        fill(*table);
        table->Post();
        added = table->PostedValue(table->FieldByName(keyField));
        if (!table->Locate(keyField, added))
            throw EDatabaseError(QStringLiteral("The new record cannot be found"));
        edit();
    } catch (...) {
        // On failure, reattaching and reopening are attempted, but their own errors are swallowed,
        // so the first exception is the one rethrown.
        try {
            attachAgain();
            reopen();
        } catch (...) {
        }
        throw;
    }
    attachAgain();
    reopen();
    // If no key was posted, or the reopened list filters the new record out, the list goes back to
    // its earlier row; without one, it stays where reopen left it.
    if (added.isNull() || !list->Locate(keyField, added)) {
        if (!before.isNull())
            list->Locate(keyField, before);
    }
}

} // namespace kit
