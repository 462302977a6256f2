/*
 * Holds a sortable grid of strings as one QStringList per row, with row 0 as the header and at
 * least one data row, plus the current cell, a multi-row selection, filtered-out rows and the sort
 * settings. Every change goes through the model's own methods, which tell the attached listener
 * about single cells, rows or a full reset. Inside a BeginUpdate/EndUpdate bracket these notices
 * are held back, and EndUpdate sends a single full reset instead. Cell kinds and formats,
 * validation, sort styles and filters come from the optional std::function handlers. The free
 * helpers at the top are pure arithmetic for the view: header truncation, auto-size width, sort
 * direction, wheel scrolling and last-column fill.
 */
#include "kit/grid/SortGridModel.h"

#include "kit/controls/colorbtn.h"

#include <QDateTime>

#include <algorithm>

namespace kit {

namespace {

// Lowers only A to Z, so case-insensitive sorting leaves accented and other non-ASCII letters as
// they are.
QString asciiLower(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return r;
}

// Raises only a to z, giving SearchKey the same ASCII-only case folding as asciiLower.
QChar asciiUpper(QChar c)
{
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        return QChar(c.unicode() - 32);
    return c;
}

// Three-way compare of two converted values, used by the numeric, date-time and time sort styles.
int sign(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Only these keys end a Shift key sequence in MultiKeyDown, or commit the range in MultiKeyUp when
// Shift is up.
bool isNavigation(TSortGridModel::Key k)
{
    switch (k) {
    case TSortGridModel::kHome:
    case TSortGridModel::kEnd:
    case TSortGridModel::kPageUp:
    case TSortGridModel::kPageDown:
    case TSortGridModel::kUp:
    case TSortGridModel::kDown:
    case TSortGridModel::kLeft:
    case TSortGridModel::kRight:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pure helpers

QString TruncateHeaderText(const QString &text, int available, const std::function<int(const QString &)> &width)
{
    // Texts of 0 or 1 characters are returned as they are, because they leave no room for the two
    // dots.
    QString s = text;
    if (s.length() < 2 || width(s) <= available)
        return s;
    // Puts the dots over the last two characters, then each loop pass drops one more character
    // before them. For example "Quantity" becomes "Quanti..", then "Quant..", and so on, but never
    // shorter than three characters such as "Q..".
    s = s.left(s.length() - 2) + QStringLiteral("..");
    while (width(s) > available && s.length() > 3) {
        s.chop(1);
        s[s.length() - 2] = QLatin1Char('.');
    }
    return s;
}

int AutoSizeWidth(int headerWidth, int widestData, bool sortedColumn, int widthX, int widthXX)
{
    // An empty header over an empty column still gets the width of two characters, so the column
    // never collapses to nothing.
    if (headerWidth == 0 && widestData == 0)
        return widthXX;
    // The 12 extra pixels leave room for the sort arrow on the sorted column. Example: header 40,
    // widest data 50, sorted gives max(52, 50) = 52, plus the width of one "X".
    const int header = headerWidth + (sortedColumn ? 12 : 0);
    return std::max(header, widestData) + widthX;
}

TSortDirection NextSortDirection(TSortDirection current, bool isSortColumn, bool rightButton)
{
    // The right button always sorts descending. The left button flips a descending column to
    // ascending, and sorts the current ascending sort column descending. Any other column starts
    // ascending.
    if (rightButton)
        return sdDescending;
    if (current == sdDescending)
        return sdAscending;
    return isSortColumn ? sdDescending : sdAscending;
}

int WheelTopRow(int topRow, int rowCount, int visibleRows, bool down)
{
    // Scrolls down one row at a time but never past the point where the last row is at the bottom.
    // Example: top 5, 20 rows, 15 visible gives min(6, 5) = 5. Row 1 is the lowest top row because
    // row 0 is the header.
    if (down)
        return std::max(1, std::min(topRow + 1, rowCount - visibleRows));
    // Scrolls up three rows at a time, stopping at row 1.
    return std::max(1, topRow - 3);
}

int FillLastColumnWidth(int gridWidth, const std::vector<int> &widthsBeforeLast, int visibleColumns)
{
    // Takes one pixel per visible column plus 3 off the grid width, then subtracts the other
    // columns. Example: 500 - 4 - 3 - (100 + 120 + 80) = 93. A negative result becomes 0.
    int w = gridWidth - visibleColumns - 3;
    for (int x : widthsBeforeLast)
        w -= x;
    return w > 0 ? w : 0;
}

int CompareOrdinal(const QString &a, const QString &b)
{
    // A case-sensitive compare on UTF-16 code units, reduced to -1, 0 or 1 so callers can negate
    // it for descending order.
    const int r = QString::compare(a, b, Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CompareExtended(const QString &a, const QString &b)
{
    // Empty texts first, equal among themselves, so that the order is one a sort can rely on.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);

    // Drop the equal non-digit characters both texts share, keeping the differing parts.
    const int n = std::min(a.length(), b.length());
    // Example "file10.txt" against "file9.txt": the shared "file" is skipped. Positions 4 to 7
    // differ and are kept, and the last shared position adds the rest of each text, which gives
    // "10.txt" and "9.txt".
    QString a2, b2;
    for (int p = 0; p < n; ++p) {
        if (a[p] == b[p] && !a[p].isDigit())
            continue;
        // At the last position both texts have, the whole remainder is appended, so the extra
        // characters of the longer text are kept.
        if (p == n - 1) {
            a2 += a.mid(p);
            b2 += b.mid(p);
        } else {
            a2 += a[p];
            b2 += b[p];
        }
    }
    // Then the equal non-digit tails.
    const QString a0 = a2, b0 = b2;
    // Continuing the example, the matching ".txt" at the end is chopped off both texts, which
    // leaves "10" and "9".
    const int m = std::min(a0.length(), b0.length());
    for (int i = 0; i < m; ++i) {
        const QChar ca = a0[a0.length() - 1 - i];
        const QChar cb = b0[b0.length() - 1 - i];
        if (ca == cb && !ca.isDigit()) {
            a2.chop(1);
            b2.chop(1);
        }
    }
    // Texts that are now equal compare equal, even when the originals differ in shared parts.
    if (a2 == b2)
        return 0;
    // When both remainders are whole numbers they compare as numbers, so "10" sorts after "9".
    // Anything else falls back to the ordinal compare.
    bool okA = false, okB = false;
    const qlonglong x = a2.toLongLong(&okA);
    const qlonglong y = b2.toLongLong(&okB);
    if (okA && okB)
        return x < y ? -1 : (x > y ? 1 : 0);
    return CompareOrdinal(a2, b2);
}

// ---------------------------------------------------------------------------------------------
// Update guard

TUpdateGuard::TUpdateGuard(TSortGridModel &grid) : m_grid(grid)
{
    // Only a guard that opens the bracket closes it. A guard created inside an open bracket does
    // nothing, so nested sorts and filters don't end the caller's update early.
    if (!grid.NowUpdating()) {
        grid.BeginUpdate();
        m_owns = true;
    }
}

TUpdateGuard::~TUpdateGuard()
{
    // Skips EndUpdate when someone else has already closed the bracket.
    if (m_owns && m_grid.NowUpdating()) {
        try {
            m_grid.EndUpdate();
        } catch (...) {
            // A handler of OnEndUpdate must not turn unwinding into termination.
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Model

TSortGridModel::TSortGridModel()
{
    // Starts with the minimum shape: a header row and one data row, each holding m_colCount empty
    // cells.
    m_rows.assign(2, QStringList());
    for (auto &r : m_rows)
        r = QStringList(QList<QString>(m_colCount));
}

void TSortGridModel::SetColCount(int n)
{
    // At least one column. Hidden rows are resized as well, so they fit the grid again when
    // filtering is turned off.
    n = std::max(1, n);
    m_colCount = n;
    auto fit = [n](QStringList &r) {
        while (r.size() < n)
            r.append(QString());
        while (r.size() > n)
            r.removeLast();
    };
    for (auto &r : m_rows)
        fit(r);
    for (auto &r : m_hidden)
        fit(r);
    // Keeps FixedCols below the column count, so at least one column can scroll.
    FixedCols = std::min(FixedCols, n - 1);
    clampCurrent();
    notifyReset();
}

void TSortGridModel::SetRowCount(int n)
{
    // Two rows is the minimum: the header and one data row. Shrinking drops rows from the end, and
    // growing adds rows of empty cells.
    n = std::max(2, n);
    const int old = RowCount();
    m_rows.resize(size_t(n));
    for (int r = old; r < n; ++r)
        m_rows[size_t(r)] = QStringList(QList<QString>(m_colCount));
    clampCurrent();
    notifyReset();
}

QString TSortGridModel::Cells(int col, int row) const
{
    // Out-of-range coordinates read as an empty string rather than failing.
    if (row < 0 || row >= RowCount() || col < 0 || col >= m_colCount)
        return QString();
    return m_rows[size_t(row)][col];
}

void TSortGridModel::SetCells(int col, int row, const QString &text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= m_colCount)
        return;
    // Writing the same text is a no-op, so no cellChanged notice goes out.
    if (m_rows[size_t(row)][col] == text)
        return;
    m_rows[size_t(row)][col] = text;
    // Inside an update bracket no per-cell notice is sent, because EndUpdate resets the whole
    // view.
    if (m_listener && !m_updating)
        m_listener->cellChanged(col, row);
}

QStringList TSortGridModel::Rows(int row) const
{
    // Outside the grid, returns a row of empty cells as wide as the grid.
    if (row < 0 || row >= RowCount())
        return QStringList(QList<QString>(m_colCount));
    return m_rows[size_t(row)];
}

void TSortGridModel::SetRows(int row, const QStringList &cells)
{
    // A short list clears the remaining cells, and extra entries are ignored. Each cell goes
    // through SetCells, so each change is notified on its own.
    for (int c = 0; c < m_colCount; ++c)
        SetCells(c, row, c < cells.size() ? cells[c] : QString());
}

bool TSortGridModel::RowEmpty(int row) const
{
    const QStringList r = Rows(row);
    return std::all_of(r.begin(), r.end(), [](const QString &s) { return s.isEmpty(); });
}

void TSortGridModel::SetEditText(int col, int row, const QString &text)
{
    // Marks the grid modified even when the text was unchanged.
    SetCells(col, row, text);
    SetModified(true);
}

void TSortGridModel::SetMultiSelect(bool on)
{
    m_multiSelect = on;
    // Turning multi-select on forces row selection. Turning it off leaves goRowSelect set.
    if (on)
        Options |= goRowSelect;
}

void TSortGridModel::SetUserSettings(const QStringList &s)
{
    m_userSettings = s;
    SetModified(true);
}

void TSortGridModel::SetModified(bool m)
{
    m_modified = m;
    if (m && OnModified)
        OnModified();
}

void TSortGridModel::BeginUpdate()
{
    // Saves UpdateOnSizeChange only on the outermost begin. A nested begin would otherwise save
    // the false it set itself.
    if (!m_updating) {
        m_savedUpdateOnSize = SortOptions.UpdateOnSizeChange;
        SortOptions.UpdateOnSizeChange = false;
    }
    // The flag is not a counter, so one EndUpdate ends all nested BeginUpdate calls at once.
    m_updating = true;
    if (m_listener)
        m_listener->updateBracket(true);
    if (OnBeginUpdate)
        OnBeginUpdate();
}

void TSortGridModel::EndUpdate()
{
    // Restores the saved size option and clamps the current cell before the listener resets, so
    // the view never reads a position that is out of range.
    m_updating = false;
    SortOptions.UpdateOnSizeChange = m_savedUpdateOnSize;
    clampCurrent();
    if (m_listener) {
        m_listener->updateBracket(false);
        m_listener->gridReset();
    }
    if (OnEndUpdate)
        OnEndUpdate();
}

void TSortGridModel::clampCurrent()
{
    // Row 0 is the header, so the current row and the range anchor stay in 1 to RowCount()-1.
    // Anchors past the end become the -1 marker instead of being removed.
    m_col = std::clamp(m_col, 0, m_colCount - 1);
    m_row = std::clamp(m_row, 1, RowCount() - 1);
    m_rangeAnchor = std::clamp(m_rangeAnchor, 1, RowCount() - 1);
    m_selected.removeIf([this](int r) { return r < 1 || r >= RowCount(); });
    for (int &a : m_anchors)
        if (a >= RowCount())
            a = -1;
}

void TSortGridModel::notifyReset()
{
    if (m_listener && !m_updating)
        m_listener->gridReset();
}

void TSortGridModel::rowRepaint(int row)
{
    if (m_listener && !m_updating)
        m_listener->rowRepaint(row);
}

void TSortGridModel::fireRowSelected()
{
    if (OnRowSelected)
        OnRowSelected();
}

// --- selection ---

void TSortGridModel::SetCurrent(int col, int row)
{
    // Moving the current cell also moves the range anchor to it. ExtendTo restores the anchor
    // afterwards to keep a Shift range.
    const int old = m_row;
    m_col = std::clamp(col, 0, m_colCount - 1);
    m_row = std::clamp(row, 1, RowCount() - 1);
    m_rangeAnchor = m_row;
    rowRepaint(old);
    rowRepaint(m_row);
    if (m_listener)
        m_listener->currentChanged();
}

void TSortGridModel::ExtendTo(int col, int row)
{
    const int anchor = m_rangeAnchor;
    SetCurrent(col, row);
    m_rangeAnchor = anchor;
}

QList<int> TSortGridModel::rectRows() const
{
    QList<int> rows;
    // Without range selection only the current row counts. With it, every row between the anchor
    // and the current row counts. Example: anchor 7, current 4 gives 4, 5, 6, 7.
    if (!(Options & goRangeSelect)) {
        rows.append(m_row);
        return rows;
    }
    const int a = std::min(m_rangeAnchor, m_row), b = std::max(m_rangeAnchor, m_row);
    for (int r = a; r <= b; ++r)
        rows.append(r);
    return rows;
}

bool TSortGridModel::InSelectedRect(int row) const
{
    if (!(Options & goRangeSelect))
        return false;
    return row >= std::min(m_rangeAnchor, m_row) && row <= std::max(m_rangeAnchor, m_row);
}

void TSortGridModel::ClearSelection()
{
    // Copies the old selection first, so those rows can be repainted without their highlight.
    const QList<int> old = m_selected;
    m_selected.clear();
    for (int r : old)
        rowRepaint(r);
    // An empty selection keeps one anchor slot holding -1, which the Shift handling in
    // MultiKeyDown overwrites.
    m_anchors = QList<int>{-1};
}

void TSortGridModel::SelectOnly(int row)
{
    ClearSelection();
    m_selected = QList<int>{row};
    m_anchors = QList<int>{row};
    rowRepaint(row);
}

bool TSortGridModel::SelectCell(int col, int row, bool extend)
{
    // The header row and any cell outside the grid can't be selected.
    if (row < 1 || row >= RowCount() || col < 0 || col >= m_colCount)
        return false;
    // While editing, check and combo cells refuse selection, because those cells act on their own
    // clicks.
    if (Editing) {
        const TCellKind k = CellKind(col, row);
        if (k.CheckBox || k.Combobox)
            return false;
    }
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(col, row, canSelect);
    if (!canSelect)
        return false;
    if (extend)
        ExtendTo(col, row);
    else
        SetCurrent(col, row);
    // During a Shift key sequence the range grows without collapsing the selection. Otherwise the
    // selection becomes just the new current row and OnRowSelected fires.
    if (!m_keySequence) {
        SelectOnly(m_row);
        fireRowSelected();
    }
    return true;
}

void TSortGridModel::MultiKeyDown(Key key, bool shift)
{
    if (!m_multiSelect || Editing)
        return;
    // Pressing Shift starts a range anchored at the current row and clears the old selection.
    // m_keySequence then stops SelectCell from collapsing the range while the arrows move.
    if (key == kShift) {
        Options |= goRangeSelect;
        m_rangeAnchor = m_row;
        ClearSelection();
        m_keySequence = true;
        return;
    }
    // A key pressed with Shift held records the current row as the first anchor.
    if (shift) {
        if (m_anchors.isEmpty())
            m_anchors.append(m_row);
        else
            m_anchors[0] = m_row;
    } else if (isNavigation(key)) {
        m_keySequence = false;
    }
}

void TSortGridModel::MultiKeyUp(Key key, bool shift)
{
    if (!m_multiSelect || Editing)
        return;
    // Releasing Shift ends the sequence. If nothing is selected yet, the range becomes the
    // selection.
    if (key == kShift) {
        m_keySequence = false;
        if (m_selected.isEmpty())
            m_selected = rectRows();
    } else if (isNavigation(key) && !shift) {
        // A navigation key released without Shift commits the range as the selection and leaves
        // range mode.
        m_selected = rectRows();
        Options &= ~unsigned(goRangeSelect);
    } else {
        // Other keys return here, without any repaint and without OnRowSelected.
        return;
    }
    for (int r : m_selected)
        rowRepaint(r);
    fireRowSelected();
}

bool TSortGridModel::MouseDown(int row, bool left, bool shift, bool ctrl)
{
    row = std::clamp(row, 0, RowCount() - 1);
    if (m_multiSelect && !Editing && row >= 1) {
        // A plain left press on a row that isn't selected selects just that row at once. A press
        // on a row that is already selected waits for MouseUp, so Ctrl toggling and Shift ranges
        // are decided on release.
        if (left && !shift && !ctrl && !m_selected.contains(row)) {
            Options &= ~unsigned(goRangeSelect);
            m_keySequence = false;
            SetCurrent(m_col, row);
            SelectOnly(row);
            fireRowSelected();
        }
        // The ordinary press only extends a Shift range.
        return shift && left && (Options & goRangeSelect);
    }
    // Outside multi-select mode the press is always passed on.
    return true;
}

void TSortGridModel::MouseUp(int row, bool left, bool shift, bool ctrl)
{
    if (!m_multiSelect || Editing || !left || row < 1 || row >= RowCount())
        return;
    if (ctrl) {
        // Ctrl+click toggles the row. It is removed only while more than one row is selected, so
        // Ctrl+click never empties the selection.
        if (!m_selected.contains(row)) {
            SetCurrent(m_col, row);
            m_selected.append(row);
            m_anchors.append(row);
        } else if (m_selected.size() > 1) {
            m_selected.removeAll(row);
            m_anchors.removeAll(row);
            // After a removal the current row moves to the last real anchor, dropping -1 markers.
            // If no anchor is left, it moves to the last selected row.
            m_anchors.removeAll(-1);
            if (m_anchors.isEmpty())
                m_anchors.append(m_selected.last());
            SetCurrent(m_col, m_anchors.last());
        }
        rowRepaint(row);
        Options &= ~unsigned(goRangeSelect);
    } else if (shift) {
        // Shift+release makes the anchor-to-current range the selection.
        m_selected = rectRows();
        for (int r : m_selected)
            rowRepaint(r);
    } else {
        Options &= ~unsigned(goRangeSelect);
        SetCurrent(m_col, row);
        SelectOnly(row);
    }
    fireRowSelected();
}

// --- cell kinds ---

TFormatOptions TSortGridModel::CellFormat(int col, int row, const TGridDrawState &state, TCellKind *kind,
                                          const TFormatOptions &base) const
{
    TFormatOptions f = base;
    f.AlignmentHorz = AlignmentHorz;
    f.AlignmentVert = AlignmentVert;
    f.BevelStyle = BevelStyle;
    f.SuppressText = false;
    // Raised and lowered bevels swap the highlight and shadow colours. With no bevel both edges
    // use the window colour, so they blend in.
    switch (BevelStyle) {
    case cbRaised:
        f.BevelLightColor = ColorToQColor(clBtnHighlight);
        f.BevelShadowColor = ColorToQColor(clBtnShadow);
        break;
    case cbLowered:
        f.BevelLightColor = ColorToQColor(clBtnShadow);
        f.BevelShadowColor = ColorToQColor(clBtnHighlight);
        break;
    case cbNone:
        f.BevelLightColor = f.BevelShadowColor = ColorToQColor(clWindow);
        break;
    }
    bool check = false, combo = false, ellipsis = false;
    // The handler may change any format field and mark the cell as a check, combo or ellipsis
    // cell. With no handler, every cell is plain text.
    if (OnGetCellFormat)
        OnGetCellFormat(col, row, state, f, check, combo, ellipsis);
    if (kind) {
        kind->CheckBox = check;
        kind->Combobox = combo;
        kind->Ellipsis = ellipsis;
    }
    return f;
}

TCellKind TSortGridModel::CellKind(int col, int row) const
{
    TCellKind k;
    // Kind queries use a default-constructed draw state, so OnGetCellFormat must decide the kind
    // without relying on the drawing state.
    CellFormat(col, row, TGridDrawState(), &k);
    return k;
}

bool TSortGridModel::GetCellChecked(int col, int row) const
{
    // A cell counts as checked only if it is a check cell holding exactly "true".
    return CellKind(col, row).CheckBox && Cells(col, row) == QLatin1String("true");
}

void TSortGridModel::SetCellChecked(int col, int row, bool state)
{
    // Ignored for cells that aren't check cells. Unchecked is stored as an empty string, and
    // OnSetChecked fires even when the state didn't change.
    if (!CellKind(col, row).CheckBox)
        return;
    SetCells(col, row, state ? QStringLiteral("true") : QString());
    rowRepaint(row);
    if (OnSetChecked)
        OnSetChecked(col, row, state);
}

void TSortGridModel::ToggleChecked(int col, int row)
{
    SetCellChecked(col, row, !GetCellChecked(col, row));
}

// --- rows and columns ---

void TSortGridModel::InsertRow(int row)
{
    const int newCount = RowCount() + 1;
    // Example with a header and 4 data rows (newCount 6): row 3 inserts before old row 3, row 0
    // becomes 1, and row 4 (the last data row) appends after it at 5.
    const int at = row < newCount - 2 ? std::max(1, row) : newCount - 1;
    m_rows.insert(m_rows.begin() + at, QStringList(QList<QString>(m_colCount)));
    notifyReset();
    // The new row becomes current and is the only selected row.
    SetCurrent(m_col, at);
    SelectOnly(at);
    if (OnRowInsert)
        OnRowInsert(at);
}

void TSortGridModel::InsertColumn(int col)
{
    // A column index equal to the count appends. Hidden rows get the new column too, so filtered
    // rows stay aligned.
    col = std::clamp(col, 0, m_colCount);
    ++m_colCount;
    for (auto &r : m_rows)
        r.insert(col, QString());
    for (auto &r : m_hidden)
        r.insert(col, QString());
    notifyReset();
    SetCurrent(col, m_row);
    if (OnColumnInsert)
        OnColumnInsert(col);
}

void TSortGridModel::DeleteRow(int row)
{
    if (row < 1 || row >= RowCount())
        return;
    SetModified(true);
    // With only one data row, its cells are cleared instead of removing it, which keeps the
    // two-row minimum. OnRowDelete still gets the row index.
    if (RowCount() < 3) {
        for (int c = 0; c < m_colCount; ++c)
            SetCells(c, row, QString());
    } else {
        m_rows.erase(m_rows.begin() + row);
        clampCurrent();
        notifyReset();
        SelectOnly(m_row);
    }
    if (OnRowDelete)
        OnRowDelete(row);
}

void TSortGridModel::DeleteColumn(int col)
{
    if (col < 0 || col >= m_colCount)
        return;
    // Cells are cleared before the column is removed. When only one column is left, clearing is
    // all that happens.
    for (auto &r : m_rows)
        r[col].clear();
    if (m_colCount > 1) {
        for (auto &r : m_rows)
            r.removeAt(col);
        for (auto &r : m_hidden)
            r.removeAt(col);
        --m_colCount;
        // Keeps the sort column in range after the column count shrinks.
        if (SortOptions.SortCol >= m_colCount)
            SortOptions.SortCol = m_colCount - 1;
        clampCurrent();
    }
    notifyReset();
    if (OnColumnDelete)
        OnColumnDelete(col);
}

void TSortGridModel::MoveColumn(int from, int to)
{
    if (from < 0 || from >= m_colCount || to < 0 || to >= m_colCount || from == to)
        return;
    auto move = [from, to](QStringList &r) { r.move(from, to); };
    for (auto &r : m_rows)
        move(r);
    for (auto &r : m_hidden)
        move(r);
    int &sc = SortOptions.SortCol;
    // Keeps SortCol on the same data. Example: SortCol 2, moving column 4 to 1 shifts it to 3, and
    // moving 0 to 3 shifts it to 1.
    if (from == sc)
        sc = to;
    else if (from > sc && to <= sc)
        ++sc;
    else if (from < sc && to >= sc)
        --sc;
    SetModified(true);
    // columnMoved goes out even inside an update bracket, unlike the reset notices.
    if (m_listener)
        m_listener->columnMoved(from, to);
    notifyReset();
}

bool TSortGridModel::ExtendedKey(Key key, bool ctrl, bool shift)
{
    // Only Ctrl+Insert and Ctrl+Delete are handled, with or without Shift, and only when
    // ExtendedKeys is on and no cell is being edited.
    if (!ExtendedKeys || Editing || !ctrl || (key != kInsert && key != kDelete))
        return false;
    if (key == kInsert && !shift)
        InsertRow(m_row);
    else if (key == kDelete && !shift) {
        // Ctrl+Delete removes a row only when more than one data row exists, and Ctrl+Shift+Delete
        // removes a column only when more than one column exists. The key still counts as handled.
        if (RowCount() > 2)
            DeleteRow(m_row);
    } else if (key == kInsert && shift)
        InsertColumn(m_col);
    else if (ColCount() > 1)
        DeleteColumn(m_col);
    return true;
}

// --- search and sizing ---

int TSortGridModel::SearchKey(QChar key) const
{
    const QChar k = asciiUpper(key);
    const int col = SortOptions.SortCol;
    auto match = [&](int r) {
        const QString t = Cells(col, r);
        return !t.isEmpty() && asciiUpper(t[0]) == k;
    };
    // Searches the sort column from the row after the current one to the end, then wraps from row
    // 1 back to the current row. Example: current 5 of rows 1 to 9 checks 6 to 9, then 1 to 5.
    // Returns -1 when no cell starts with the letter.
    for (int r = m_row + 1; r < RowCount(); ++r)
        if (match(r))
            return r;
    for (int r = 1; r <= m_row && r < RowCount(); ++r)
        if (match(r))
            return r;
    return -1;
}

int TSortGridModel::AutoSizeColumn(int col, bool force, int currentWidth, const TMeasureFunc &measure) const
{
    // A width of -1 is left alone unless force is set.
    if (currentWidth == -1 && !force)
        return currentWidth;
    TGridDrawState fixed;
    fixed.Fixed = true;
    // The header is measured with the fixed-cell font that OnGetCellFormat gives row 0.
    const TFormatOptions hf = CellFormat(col, 0, fixed, nullptr);
    const int header = measure(hf.Font, Cells(col, 0));
    int widest = 0;
    QFont font;
    // Each data cell is measured with its own font. The padding of "X" and "xx" uses the font of
    // row 1, which always exists.
    for (int r = 1; r < RowCount(); ++r) {
        const TFormatOptions f = CellFormat(col, r, TGridDrawState(), nullptr);
        widest = std::max(widest, measure(f.Font, Cells(col, r)));
        if (r == 1)
            font = f.Font;
    }
    const bool sorted = SortOptions.CanSort && SortOptions.SortCol == col;
    return AutoSizeWidth(header, widest, sorted, measure(font, QStringLiteral("X")),
                         measure(font, QStringLiteral("xx")));
}

// --- validation ---

void TSortGridModel::RememberCell()
{
    // Stores a snapshot only while editing. Outside editing the snapshot is invalidated, so
    // ValidateCell has nothing to compare against.
    if (!Editing) {
        m_remembered.valid = false;
        return;
    }
    m_remembered = {true, m_col, m_row, Cells(m_col, m_row), m_modified};
}

void TSortGridModel::ValidateCell()
{
    // The bounds check covers a snapshot whose row or column was deleted since it was taken.
    if (Editing && m_remembered.valid && m_remembered.row < RowCount() && m_remembered.col < m_colCount) {
        const int c = m_remembered.col, r = m_remembered.row;
        const QString current = Cells(c, r);
        if (current != m_remembered.text) {
            bool valid = true;
            QString newValue = current;
            if (OnCellValidate)
                OnCellValidate(c, r, m_remembered.text, newValue, valid);
            // A valid answer keeps the text, or writes the handler's replacement. An invalid
            // answer writes the replacement if one was given, otherwise the old text, and restores
            // the modified flag from the snapshot.
            if (valid) {
                if (newValue != current)
                    SetCells(c, r, newValue);
            } else {
                SetCells(c, r, newValue != current ? newValue : m_remembered.text);
                m_modified = m_remembered.modified;
            }
        }
    }
    // Takes a fresh snapshot, so the next validation compares against the value that now stands.
    RememberCell();
}

// --- sorting ---

bool TSortGridModel::convertDouble(const QString &s, double &v) const
{
    const QString t = s.trimmed();
    // Empty or blank cells don't convert, so a single empty cell keeps a column from being
    // detected as numeric, date-time or time.
    if (t.isEmpty())
        return false;
    bool ok = false;
    // Parsed with the model's Locale, so decimal and group separators follow that locale.
    v = Locale.toDouble(t, &ok);
    return ok;
}

bool TSortGridModel::convertDateTime(const QString &s, double &v) const
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return false;
    // Tried in order: the locale short date-time, then the short date with the long time, then the
    // short date alone at start of day, then the ISO date-time, then the ISO date. The first valid
    // result wins, as milliseconds since the epoch.
    QDateTime dt = Locale.toDateTime(t, QLocale::ShortFormat);
    if (!dt.isValid())
        dt = Locale.toDateTime(t, Locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                                      + Locale.timeFormat(QLocale::LongFormat));
    if (!dt.isValid()) {
        const QDate d = Locale.toDate(t, QLocale::ShortFormat);
        if (d.isValid())
            dt = d.startOfDay();
    }
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    if (!dt.isValid())
        return false;
    v = double(dt.toMSecsSinceEpoch());
    return true;
}

bool TSortGridModel::convertTime(const QString &s, double &v) const
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return false;
    // Tried in order: the locale short format, then the long format, then ISO. The value is
    // milliseconds since midnight.
    QTime tm = Locale.toTime(t, QLocale::ShortFormat);
    if (!tm.isValid())
        tm = Locale.toTime(t, QLocale::LongFormat);
    if (!tm.isValid())
        tm = QTime::fromString(t, Qt::ISODate);
    if (!tm.isValid())
        return false;
    v = double(tm.msecsSinceStartOfDay());
    return true;
}

TSortStyle TSortGridModel::DetectSortStyle(int col) const
{
    bool numeric = true, dateTime = true, time = true;
    double v = 0;
    // A style survives only if every data row converts. The loop stops early once all three have
    // failed.
    for (int r = 1; r < RowCount() && (numeric || dateTime || time); ++r) {
        const QString t = Cells(col, r);
        numeric = numeric && convertDouble(t, v);
        dateTime = dateTime && convertDateTime(t, v);
        time = time && convertTime(t, v);
    }
    // Numeric wins over date-time, and date-time over time, when a column passes more than one
    // test.
    if (numeric)
        return ssNumeric;
    if (dateTime)
        return ssDateTime;
    if (time)
        return ssTime;
    return ssNormal;
}

int TSortGridModel::CompareSortEntries(const TSortEntry &e1, const TSortEntry &e2) const
{
    QString a = e1.Key, b = e2.Key;
    // Case-insensitive sorting folds only ASCII letters before comparing.
    if (!SortOptions.SortCaseSensitive) {
        a = asciiLower(a);
        b = asciiLower(b);
    }
    int r = 0;
    double x = 0, y = 0;
    switch (SortOptions.SortStyle) {
    case ssNumeric:
        // The typed styles compare converted values only when both keys convert. Otherwise they
        // fall back to the ordinal compare of the text.
        r = convertDouble(a, x) && convertDouble(b, y) ? sign(x, y) : CompareOrdinal(a, b);
        break;
    case ssDateTime:
        r = convertDateTime(a, x) && convertDateTime(b, y) ? sign(x, y) : CompareOrdinal(a, b);
        break;
    case ssTime:
        r = convertTime(a, x) && convertTime(b, y) ? sign(x, y) : CompareOrdinal(a, b);
        break;
    case ssNumericExtended:
        r = CompareExtended(a, b);
        break;
    case ssCustom:
        r = SortOptions.CompareFunc ? SortOptions.CompareFunc(a, b) : CompareOrdinal(a, b);
        break;
    case ssAutomatic:
    case ssNormal:
        r = CompareOrdinal(a, b);
        break;
    }
    // Equal keys are ordered by working position. This tie-break is applied before the direction
    // is reversed, so equal keys keep their order in descending sorts too.
    if (r == 0)
        return e1.Index < e2.Index ? -1 : (e1.Index > e2.Index ? 1 : 0);
    r = r < 0 ? -1 : 1;
    return SortOptions.SortDirection == sdDescending ? -r : r;
}

// A stable merge sort that stays within bounds whatever the comparison answers: mixed numeric and
// text keys, custom functions and the extended comparison are not always strict weak orders.
void TSortGridModel::sortEntries(std::vector<TSortEntry> &entries) const
{
    // A bottom-up merge: passes of width 1, 2, 4 and so on merge neighbouring runs into buf, then
    // swap buffers. Lists of 0 or 1 entries are not touched.
    const size_t n = entries.size();
    std::vector<TSortEntry> buf(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                buf[k++] = CompareSortEntries(entries[j], entries[i]) < 0 ? entries[j++] : entries[i++];
            while (i < mid)
                buf[k++] = entries[i++];
            while (j < hi)
                buf[k++] = entries[j++];
        }
        entries.swap(buf);
    }
}

void TSortGridModel::SortByColumn(int col)
{
    if (!SortOptions.CanSort)
        return;
    SortOptions.SortCol = col;
    // The guard brings one full reset at the end instead of a notice per row, unless the caller
    // already holds a bracket.
    TUpdateGuard guard(*this);
    if (OnBeforeSort)
        OnBeforeSort(col);

    const int dataRows = RowCount() - 1;
    QList<int> selectedBefore = m_selected;

    // Key columns: the primary first, then the secondary ones that name a real column.
    QList<int> keys{col};
    // SecondaryIndex is a comma list of column numbers. Entries that aren't numbers, are out of
    // range or repeat a column already listed are skipped. Example: col 0 with "2, 0" gives keys
    // {0, 2}.
    for (const QString &part : SortOptions.SecondaryIndex.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int k = part.trimmed().toInt(&ok);
        if (ok && k >= 0 && k < m_colCount && !keys.contains(k))
            keys.append(k);
    }

    std::vector<int> order(size_t(std::max(0, dataRows)));
    for (int i = 0; i < dataRows; ++i)
        order[size_t(i)] = i + 1; // grid row of each working position

    // Keys are sorted from last to first. Each pass keeps ties in the order the previous pass
    // left, so the primary key decides first and later keys break its ties.
    for (int ki = int(keys.size()) - 1; ki >= 0; --ki) {
        const int key = keys[ki];
        if (key < 0 || key >= m_colCount)
            continue;
        std::vector<TSortEntry> entries(order.size());
        // An entry's Index is its working position, and order maps that position back to the grid
        // row it came from.
        for (size_t i = 0; i < order.size(); ++i)
            entries[i] = {m_rows[size_t(order[i])][key], int(i)};
        // OnGetSortStyle may pick a style per key. Otherwise ssAutomatic is replaced by the
        // detected style, and that style is written back to SortOptions.
        if (OnGetSortStyle) {
            TSortStyle st = SortOptions.SortStyle;
            OnGetSortStyle(key, st);
            SortOptions.SortStyle = st;
        } else if (SortOptions.SortStyle == ssAutomatic) {
            SortOptions.SortStyle = DetectSortStyle(key);
        }
        sortEntries(entries);
        std::vector<int> next(order.size());
        for (size_t i = 0; i < entries.size(); ++i)
            next[i] = order[size_t(entries[i].Index)];
        order.swap(next);
    }

    // Row 0, the header, keeps its place. newPlace records where each old data row landed, so the
    // selection can follow its rows.
    std::vector<QStringList> rows(m_rows);
    std::vector<int> newPlace(size_t(RowCount()), 0);
    for (size_t i = 0; i < order.size(); ++i) {
        rows[i + 1] = m_rows[size_t(order[i])];
        newPlace[size_t(order[i])] = int(i) + 1;
    }
    m_rows.swap(rows);

    QList<int> selected;
    for (int r : selectedBefore)
        if (r >= 1 && r < int(newPlace.size()))
            selected.append(newPlace[size_t(r)]);
    std::sort(selected.begin(), selected.end());
    // The selection is remapped and sorted, and the current row and anchors move to its first row.
    // With no selection the current row index stays as it was.
    if (!selected.isEmpty()) {
        m_selected = selected;
        const int first = selected.first();
        m_row = first;
        m_rangeAnchor = first;
        if (!m_anchors.isEmpty())
            m_anchors[0] = first;
    }

    // A custom compare function applies to a single sort and must be set again before the next
    // one.
    SortOptions.CompareFunc = nullptr;
    if (OnAfterSort)
        OnAfterSort(col);
}

void TSortGridModel::SetFiltered(bool on)
{
    m_filtered = on;
    // When the first data row is empty, turning filtering on only sets the flag and changes no
    // rows.
    if (on && RowEmpty(1))
        return;
    if (!on && m_hidden.empty())
        return;
    // Filtering doesn't count as an edit, so the modified flag is saved here and restored at the
    // end.
    const bool modified = m_modified;
    {
        TUpdateGuard guard(*this);
        if (on) {
            std::vector<QStringList> accepted, rejected;
            for (int r = 1; r < RowCount(); ++r) {
                // A row is kept only if OnSetFilter accepts it. With no handler set, every row is
                // hidden.
                bool accept = false;
                if (OnSetFilter)
                    OnSetFilter(m_rows[size_t(r)], accept);
                (accept ? accepted : rejected).push_back(m_rows[size_t(r)]);
            }
            // Rows hidden by an earlier pass stay hidden; switching off brings all of them back.
            m_hidden.insert(m_hidden.begin(), rejected.begin(), rejected.end());
            m_rows.resize(1);
            // When every row is rejected, an empty placeholder row keeps the two-row minimum and
            // is marked, so turning filtering off can remove it.
            if (accepted.empty()) {
                m_rows.push_back(QStringList(QList<QString>(m_colCount)));
                m_placeholderRow = true;
            } else {
                m_rows.insert(m_rows.end(), accepted.begin(), accepted.end());
                clampCurrent();
                SortByColumn(SortOptions.SortCol);
            }
            clampCurrent();
            // After filtering the first cell of row 1 becomes current and is the only selection.
            SetCurrent(0, 1);
            SelectOnly(1);
        } else {
            // Only the empty row put in for a fully rejected list goes; an empty row of data stays.
            if (m_placeholderRow && RowCount() == 2 && RowEmpty(1))
                m_rows.pop_back();
            m_placeholderRow = false;
            // Hidden rows are added back at the end, then the whole list is sorted again by the
            // sort column.
            m_rows.insert(m_rows.end(), m_hidden.begin(), m_hidden.end());
            m_hidden.clear();
            clampCurrent();
            SortByColumn(SortOptions.SortCol);
        }
    }
    m_modified = modified;
}

} // namespace kit
