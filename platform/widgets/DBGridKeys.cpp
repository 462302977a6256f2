// A grid's selection, mouse and keys, and the search by typing and the find dialog.
#include "platform/widgets/DBGrid.h"

#include "platform/core/UiService.h"
#include "platform/widgets/DBGridParts.h"
#include "platform/widgets/WidgetTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

using namespace platform::db;

namespace platform::widgets {

namespace {

// A pause longer than this between typed characters starts a new search: typing "a", "b" quickly
// searches "ab", but "a", a 3 s pause, then "b" searches "b" alone.
constexpr int kSearchPauseMs = 2000;

} // namespace

// Selection is kept by record bookmark ids rather than view rows, so the row is resolved to its
// bookmark and looked up in the id set; with no dataset or an empty selection nothing is selected.
bool TDBGrid::IsRowSelected(int row) const
{
    if (m_selectedIds.isEmpty() || !DataSet())
        return false;
    const TBookmark bm = DataSet()->bookmarkAt(row);
    return bm.valid && m_selectedIds.contains(bm.id);
}

// Keeps m_selectedIds (for lookups) and m_selected (bookmarks in the order chosen) in step; a row
// already in the wanted state returns without a notification, so repeated calls emit nothing.
void TDBGrid::SelectRow(int row, bool selected)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || row < 0 || row >= m_model->rowCount())
        return;
    const TBookmark bm = ds->bookmarkAt(row);
    if (!bm.valid)
        return;
    if (selected && !m_selectedIds.contains(bm.id)) {
        m_selectedIds.insert(bm.id);
        m_selected.append(bm);
    } else if (!selected && m_selectedIds.remove(bm.id)) {
        m_selected.removeIf([&](const TBookmark &b) { return b.id == bm.id; });
    } else {
        return;
    }
    selectionChangedNow();
}

void TDBGrid::ToggleRow(int row)
{
    SelectRow(row, !IsRowSelected(row));
}

// Either order works: (5, 2) is swapped and selects rows 2 to 5, with the start clamped at 0 and
// the end at the model's last row; each newly selected row notifies on its own.
void TDBGrid::SelectRange(int fromRow, int toRow)
{
    if (fromRow > toRow)
        std::swap(fromRow, toRow);
    for (int r = std::max(0, fromRow); r <= toRow && r < m_model->rowCount(); ++r)
        SelectRow(r, true);
}

// On an empty model the range is (0, -1) and nothing is selected.
void TDBGrid::SelectAll()
{
    if (!MultiSelect)
        return;
    SelectRange(0, m_model->rowCount() - 1);
}

// An empty selection returns without notifying.
void TDBGrid::ClearSelection()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    m_selectedIds.clear();
    selectionChangedNow();
}

// Bookmarks whose record is not among the current rows (rowOf below 0) are skipped; the rows are
// sorted because m_selected holds them in the order they were chosen.
QList<int> TDBGrid::SelectedVisibleRows() const
{
    QList<int> rows;
    if (!DataSet() || !DataSet()->Active())
        return rows;
    for (const TBookmark &bm : m_selected) {
        const int r = DataSet()->rowOf(bm);
        if (r >= 0)
            rows << r;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The frozen column overlay has its own viewport, so both are repainted before listeners hear of
// the change.
void TDBGrid::selectionChangedNow()
{
    viewport()->update();
    if (m_frozenView)
        m_frozenView->viewport()->update();
    emit SelectionChanged();
    if (OnSelectionChanged)
        OnSelectionChanged(*this);
}

void TDBGrid::mousePressEvent(QMouseEvent *event)
{
    // The cell is found before the base handler runs; a press outside any cell leaves the grid's
    // own selection alone.
    const QModelIndex idx = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    if (idx.isValid())
        cellPressed(idx, event->button(), event->modifiers());
}

// Any press ends a search. With MultiSelect, Ctrl toggles and moves the anchor; Shift replaces the
// selection with anchor..row and keeps the anchor (click 3, Shift-click 7 gives 3..7, then
// Shift-click 1 gives 1..3); a plain click clears and sets the anchor.
void TDBGrid::cellPressed(const QModelIndex &idx, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    ResetSearch();
    if (button == Qt::LeftButton && MultiSelect) {
        if (mods & Qt::ControlModifier) {
            ToggleRow(idx.row());
            m_anchorRow = idx.row();
        } else if ((mods & Qt::ShiftModifier) && m_anchorRow >= 0) {
            ClearSelection();
            SelectRange(m_anchorRow, idx.row());
        } else {
            ClearSelection();
            m_anchorRow = idx.row();
        }
    }
    if (OnCellClick)
        OnCellClick(*this, idx);
}

void TDBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    // An exception from the callback is shown as an error instead of leaving the Qt event handler.
    try {
        if (OnMouseUp)
            OnMouseUp(*this, event);
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex idx = indexAt(event->position().toPoint());
    // The callback gets the double click only where it would not open an editor (a read-only grid
    // or a non-editable cell); otherwise the base handler runs.
    if (idx.isValid() && OnDblClick && (m_readOnly || !(m_model->flags(idx) & Qt::ItemIsEditable))) {
        try {
            OnDblClick(*this);
        } catch (const std::exception &e) {
            platform::ui().error(this, QString::fromUtf8(e.what()));
        }
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    try {
        // Enter in a cell's editor comes here too, before the editor's text is in the field:
        // the cell's text is taken and the row posted at once (a refused text keeps the cell
        // open with its reason).
        if (state() == EditingState && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            event->accept();
            enterInCell();
            return;
        }
        TDataSet *keyDs = DataSet();
        // Taken before OnKeyDown, since a window's handler may post the row itself; Enter then
        // still counts as pressed on an edited row and opens no editor.
        const bool wasEditing = keyDs && (keyDs->State() == dsEdit || keyDs->State() == dsInsert);
        if (OnKeyDown && OnKeyDown(*this, event))
            return;
        if (rowKey(event))
            return;
        // The keypad flag is dropped so keypad keys match their main-keyboard twins.
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && state() != EditingState) {
            // Enter on a row being edited posts it (a window's own key handler may have done
            // so already); it opens no editor.
            TDataSet *ds = DataSet();
            if (PostOnEnter && wasEditing) {
                if (ds && (ds->State() == dsEdit || ds->State() == dsInsert))
                    ds->Post();
                return;
            }
            // Otherwise Enter opens the current cell's editor in an editable grid; in a read-only
            // one it falls through to the base handler.
            if (!m_readOnly && currentIndex().isValid()) {
                edit(currentIndex(), EditKeyPressed, event);
                return;
            }
        }
        if (event->matches(QKeySequence::Copy)) {
            CopyToClipboard();
            return;
        }
        if (event->matches(QKeySequence::SelectAll)) {
            SelectAll();
            return;
        }
        // Both the row left and the row reached are selected, so each Shift+Up/Down extends the
        // selection by one row; moving back does not deselect.
        if (MultiSelect && (mods & Qt::ShiftModifier) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            const int from = currentIndex().row();
            SelectRow(from, true);
            QTableView::keyPressEvent(event);
            SelectRow(currentIndex().row(), true);
            return;
        }
        // Typing searches only in a read-only grid with no editor open.
        if (IncrementalSearch && m_readOnly && state() != EditingState) {
            // Backspace drops the last character and searches again for what remains; m_searchText
            // is cleared first because SearchType prepends it to the typed text ("abc" becomes
            // "ab", searched as "" + "ab").
            if (key == Qt::Key_Backspace && !m_searchText.isEmpty()) {
                m_searchText.chop(1);
                m_searchClock.restart();
                if (!m_searchText.isEmpty()) {
                    const QString t = m_searchText;
                    m_searchText.clear();
                    SearchType(t);
                }
                return;
            }
            const QString text = event->text();
            // Shift is allowed, so capitals and shifted symbols extend the search; Ctrl or Alt
            // combinations fall through to the shortcuts.
            if (!text.isEmpty() && text[0].isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
                SearchType(text);
                return;
            }
        }
        // A modifier key pressed alone (Shift for a capital) keeps the search going.
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt)
            ResetSearch();
        QTableView::keyPressEvent(event);
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

bool TDBGrid::SearchType(const QString &typed)
{
    // A first search or one after the pause starts from empty text.
    if (!m_searchClock.isValid() || m_searchClock.elapsed() > kSearchPauseMs)
        m_searchText.clear();
    m_searchClock.restart();
    TDataSet *ds = DataSet();
    // The column the user is in.
    const int col = std::clamp(currentIndex().column(), 0, std::max(0, ColumnCount() - 1));
    TField *f = ColumnField(col);
    if (!ds || !ds->Active() || !f)
        return false;
    const QString wanted = m_searchText + typed;
    // Compare with the shown text, so numbers and dates are found as they read.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->text(r, col).startsWith(wanted, Qt::CaseInsensitive)) {
            m_searchText = wanted;
            m_model->setCurrentRow(r);
            return true;
        }
    }
    // Not found: the typed character is not added, so the next one tries again.
    QApplication::beep();
    return false;
}

// A column below 0 searches all columns. Rows are scanned in order after the current one (or from
// the top with fromStart), columns left to right, without wrapping; wholeField compares the entire
// cell, otherwise a substring, both ignoring case.
bool TDBGrid::FindNext(const QString &text, int column, bool wholeField, bool fromStart)
{
    if (text.isEmpty() || !DataSet() || !DataSet()->Active())
        return false;
    const int rows = m_model->rowCount();
    // With no current row (-1) the scan starts at row 0.
    const int start = fromStart ? 0 : m_model->currentRow() + 1;
    for (int r = std::max(0, start); r < rows; ++r) {
        for (int c = 0; c < ColumnCount(); ++c) {
            if (column >= 0 && c != column)
                continue;
            const QString cell = m_model->text(r, c);
            const bool hit = wholeField ? cell.compare(text, Qt::CaseInsensitive) == 0
                                        : cell.contains(text, Qt::CaseInsensitive);
            if (hit) {
                m_model->setCurrentRow(r);
                setCurrentIndex(m_model->index(r, c));
                return true;
            }
        }
    }
    return false;
}

// Each call opens a new modeless dialog that is deleted when closed; repeated "Find next" clicks
// go on from the row the last hit made current.
void TDBGrid::ShowFindDialog()
{
    auto *dlg = new QDialog(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setObjectName(QStringLiteral("GridFindDialog"));
    dlg->setWindowTitle(widgetText(QStringLiteral("FindCaption"), QStringLiteral("Find")));
    auto *form = new QFormLayout(dlg);
    auto *edit = new QLineEdit(dlg);
    // Entry 0 is "All columns", so the combo index minus one is the column to search, or -1 for
    // all.
    auto *where = new QComboBox(dlg);
    where->addItem(widgetText(QStringLiteral("FindAllColumns"), QStringLiteral("All columns")));
    for (int c = 0; c < ColumnCount(); ++c)
        where->addItem(ColumnField(c)->DisplayName());
    where->setCurrentIndex(0);
    auto *whole = new QCheckBox(widgetText(QStringLiteral("FindWhole"), QStringLiteral("Whole field")), dlg);
    form->addRow(widgetText(QStringLiteral("FindText"), QStringLiteral("Text:")), edit);
    form->addRow(widgetText(QStringLiteral("FindIn"), QStringLiteral("In:")), where);
    form->addRow(QString(), whole);
    auto *buttons = new QDialogButtonBox(dlg);
    auto *next = buttons->addButton(widgetText(QStringLiteral("FindNext"), QStringLiteral("Find next")),
                                    QDialogButtonBox::AcceptRole);
    buttons->addButton(widgetText(QStringLiteral("FindClose"), QStringLiteral("Close")), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    // As the default button, Enter in the text box runs the search.
    next->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::close);
    connect(next, &QPushButton::clicked, this, [this, edit, where, whole] {
        try {
            if (!FindNext(edit->text(), where->currentIndex() - 1, whole->isChecked()))
                platform::ui().info(this, widgetText(QStringLiteral("FindNotFound"), QStringLiteral("\"%1\" was not found."))
                                              .arg(edit->text()));
        } catch (const std::exception &e) {
            platform::ui().error(this, QString::fromUtf8(e.what()));
        }
    });
    dlg->show();
}

} // namespace platform::widgets
