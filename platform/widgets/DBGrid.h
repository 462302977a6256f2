#pragma once
// The data grid: a dataset's records in rows, with its columns, editing in place, sort marks and
// search.
#include "platform/db/DataSet.h"
#include "platform/db/DatasetModel.h"
#include "platform/widgets/ExportTable.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/SortMarking.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QTableView>

#include <functional>

namespace platform::widgets {

class TDBGrid;

// Settings of the column that shows one field; kept by field name, so they survive a change of
// the field list. Pick lists and key lists may change at any time.
struct TGridColumn {
    QString FieldName;
    QStringList PickList;   // offered values of an editable column (free text still accepted)
    QStringList KeyList;    // with Images: the cell shows Images[i] when its text is KeyList[i]
    QList<QPixmap> Images;
    bool CheckBoxes = true; // Boolean fields show a check box
    // A lookup column left with a text that is not in its list. Set recheck to look the text up
    // again (after adding it to the list dataset); leave it false to drop the typed text.
    std::function<void(TDBGrid &, TGridColumn &, const QString &text, bool &recheck)> OnNotInList;
};

// What a cell is drawn with; the callback may change every member.
struct TCellParams {
    int row = -1;                        // visible row of the dataset
    platform::db::TField *field = nullptr;
    bool selected = false;               // the row is among the selected rows, or is the current
                                         // row of a read-only grid
    bool current = false;                // the dataset's current cell
    QColor background;
    QColor foreground;
    QFont font;
};

// The data grid: a QTableView on a dataset through a data source. Columns are the dataset's
// visible fields in field order with their labels; widths come from the fields' display widths
// in characters. Titles carry multi-column sort markers; rows can be selected several at a time
// (kept as bookmarks, apart from the current row); cells are coloured by a callback.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    platform::db::TDataSource *DataSource() const;
    void SetDataSource(platform::db::TDataSource *source);
    platform::db::TDataSet *DataSet() const;
    platform::db::TDatasetModel *datasetModel() const;

    // Columns.
    int ColumnCount() const;
    platform::db::TField *ColumnField(int column) const;
    int ColumnOf(const QString &fieldName) const; // -1 when not shown
    TGridColumn &Column(const QString &fieldName); // created on first use
    // Pixels of a width in characters, and back, in the grid's font.
    int charsToPixels(int chars) const;
    int pixelsToChars(int pixels) const;
    // Sets every column's width from its field's display width.
    void ApplyColumnWidths();
    // Moves a column as the user's drag does: the field takes the place of the field shown at
    // the target column; fires OnColumnMoved.
    void MoveColumn(int from, int to);

    // Options.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool MultiSelect = true;
    bool IncrementalSearch = true;
    bool TitleSortMarking = true; // title clicks set sort markers
    bool PostOnEnter = true;
    // Rows an editable grid may add (Insert, Down on the last row) and delete (Ctrl+Delete).
    bool AllowInsert = true;
    bool AllowDelete = true;
    bool ConfirmDelete = true;
    bool AutoFitColWidths() const { return m_autoFit; }
    void SetAutoFitColWidths(bool on);
    int RowHeight() const;
    void SetRowHeight(int pixels);
    int FrozenCols() const { return m_frozen; }
    void SetFrozenCols(int count); // 0 or 1
    // Keeps a frozen column where it is and no cell under it.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QColor OddRowColor;   // invalid: none
    QColor FixedColor;    // title colour; invalid: the style's

    // Sort markers.
    const TSortMarking &SortMarking() const { return m_marking; }
    // Sets markers by program; does not fire OnSortMarkingChanged.
    void SetSortMarks(const QList<TSortMark> &marks);
    // A title click as the user makes it (multi: with the multi-column key); fires the event.
    void ClickTitle(int column, bool multi);

    // Selected rows (bookmarks in order of selection), apart from the current row.
    QList<platform::db::TBookmark> SelectedRows() const { return m_selected; }
    int SelectedCount() const { return int(m_selected.size()); }
    bool IsRowSelected(int row) const;
    void SelectRow(int row, bool selected = true);
    void ToggleRow(int row);
    void SelectRange(int fromRow, int toRow);
    void SelectAll();
    void ClearSelection();
    // Visible rows of the selection in list order (rows no longer visible are left out).
    QList<int> SelectedVisibleRows() const;

    // Incremental search: the text typed so far, and one step of it (as a typed character does).
    QString SearchText() const { return m_searchText; }
    bool SearchType(const QString &typed);
    void ResetSearch() { m_searchText.clear(); }

    // Find: from the row after the current one (or the first row), in one column or all (-1);
    // moves the dataset there. Case-insensitive, partial match unless wholeField.
    bool FindNext(const QString &text, int column = -1, bool wholeField = false, bool fromStart = false);
    void ShowFindDialog();

    // Row editing as the keys do it; each shows its error and returns false when it fails or
    // the grid does not allow it (read-only grid or dataset).
    bool InsertRow(bool append);   // Insert / Down on the last row
    bool DeleteRow();              // Ctrl+Delete: asks "Delete record?" first when ConfirmDelete
    void CancelRow();              // Esc: drops the row's edit or the new row
    bool PostRow();                // leaving the row or the grid, Enter
    // A row of an editable grid is being edited, or a cell's editor is open.
    Q_INVOKABLE bool RowPending() const;
    // The row being edited, when its window or the program closes or its page is put away:
    // saved when it can be; otherwise the user is asked once whether to drop it (false: the
    // page is brought forward with the cell, for the user to mend it). Both are invokable: a
    // plug-in has its own copy of this class, which the program reaches by name only.
    Q_INVOKABLE bool LeaveRow();
    void DropRow();                // the open cell and the row's edit dropped

    // Clipboard and exports.
    QString SelectionText() const; // selected rows (or the current one), tab-separated
    void CopyToClipboard() const;
    // Selected rows, or every row when none is selected.
    ExportTable ExportData(bool allRows = false) const;
    // The same written to a file row by row, without a copy of the rows in memory.
    void ExportToFile(ExportFormat format, const QString &fileName, bool allRows = false) const;
    // Runs the save dialog through the UI service with the grids' filter and extension rule and
    // exports the selection; false when cancelled. Errors are shown, not thrown.
    bool SaveAsDialog(const QString &defaultName, const QString &title = QString());

    // Events. The column events fire for the user's moves and resizes only; callers may set them
    // to nullptr for a while (ColumnEventsDetached does so for a scope).
    std::function<void(TDBGrid &)> OnSortMarkingChanged;
    std::function<void(TDBGrid &, int fromColumn, int toColumn)> OnColumnMoved;
    std::function<void(TDBGrid &)> OnColWidthsChanged;
    std::function<void(TDBGrid &, TCellParams &)> OnGetCellParams;
    std::function<void(TDBGrid &)> OnSelectionChanged;
    std::function<void(TDBGrid &)> OnDblClick;
    // Before the grid's own handling; return true when the key is handled.
    std::function<bool(TDBGrid &, QKeyEvent *)> OnKeyDown;
    std::function<void(TDBGrid &, const QModelIndex &)> OnCellClick;
    std::function<void(TDBGrid &, QMouseEvent *)> OnMouseUp; // any button released over the rows

    // The value of a field of any visible row (for cell callbacks; the dataset does not move).
    QVariant RowValue(int row, const QString &fieldName) const;

    // Internals shared with the drawing and editing delegate.
    void paintCellParams(TCellParams &p) const { if (OnGetCellParams) OnGetCellParams(const_cast<TDBGrid &>(*this), p); }
    bool lookupCommit(platform::db::TField *field, const QString &text);
    // The text of a closing lookup cell: a listed name is taken at once; a name its column
    // offers to add waits until the cell's editor is gone (see addPendingName).
    void lookupCellText(platform::db::TField *field, const QString &text);

signals:
    void SelectionChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget *editor) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void doItemsLayout() override;

private:
    class Model;
    class Delegate;
    class Header;
    class ExportSource;
    friend class Delegate;
    friend class Header;
    friend class ExportSource;
    ExportTable exportLayout() const; // title and columns
    void modelWasReset();
    void focusMoved(QWidget *from, QWidget *to);
    bool canChangeRows() const;
    QString cellProblem() const;
    void refuseCell(const QString &problem);
    QString postQuietly(); // the cell's text taken and the row posted; the failure, if any
    // A name typed into a lookup cell that its column offers to add, asked about once the cell's
    // editor is closed (the question runs an event loop of its own, which may end an editor):
    // true when the row goes on with the name, false when the row's edit was dropped.
    bool addPendingName();
    void enterInCell(); // Enter in an open cell: its text taken and the row posted
    void BackToRow();
    void tellRefusal();
    bool cellEditorOpen() const;
    void endEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint);
    bool rowKey(QKeyEvent *event);
    void syncCurrentFromDataset(int row);
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void sectionResized(int logical, int oldSize, int newSize);
    void commitResize();
    void fitColumns();
    void selectionChangedNow();
    void updateFrozen();
    // What a press on a cell does beyond making it current: selection and OnCellClick.
    void cellPressed(const QModelIndex &idx, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void applyRowHeight();
    QString titleFieldAt(int column) const;
    void readRest();
    // Rows of the rest about to be added after the first `first`.
    void rowsReadOn(int first);
    bool m_restQueued = false;
    // The row count rows of the rest left when they were added only below the last row shown;
    // -1 when the last ones were not.
    int m_unseenRows = -1;

    Model *m_model = nullptr;
    Header *m_header = nullptr;
    QTableView *m_frozenView = nullptr;
    QHash<QString, TGridColumn> m_columns; // by lower-case field name
    TSortMarking m_marking;
    QList<platform::db::TBookmark> m_selected;
    QSet<qint64> m_selectedIds;
    int m_anchorRow = -1;
    int m_column = 0; // the current column, kept over a reset of the rows
    bool m_rowTouched = false; // the user typed into the row being edited
    // The open cell editor and its cell; a typed text its field cannot hold keeps it open.
    QPointer<QWidget> m_cellEditor;
    QPersistentModelIndex m_cellIndex;
    QPointer<QWidget> m_refusedEditor;
    bool m_telling = false; // a refusal is being told (until the event loop turns)
    QString m_untold;       // a refusal waiting for the click that left the cell to end
    QPointer<QWidget> m_endedEditor; // an editor the grid closed itself
    QPointer<QWidget> m_watchedWindow; // the window whose close asks about a refused cell
    QString m_pendingField; // a lookup cell's name waiting for its question (addPendingName)
    QString m_pendingName;
    bool m_readOnly = true;
    bool m_autoFit = false;
    bool m_applying = false;
    bool m_syncing = false;
    bool m_pendingResize = false;
    class Link;
    std::unique_ptr<Link> m_link;
    int m_frozen = 0;
    int m_rowHeight = 0; // as set; rows are never lower than the font needs
    QString m_searchText;
    QElapsedTimer m_searchClock;
};

// Detaches a grid's column-moved and width-changed handlers for a scope.
class ColumnEventsDetached {
public:
    explicit ColumnEventsDetached(TDBGrid &grid);
    ~ColumnEventsDetached();
    ColumnEventsDetached(const ColumnEventsDetached &) = delete;
    ColumnEventsDetached &operator=(const ColumnEventsDetached &) = delete;

private:
    TDBGrid &m_grid;
    decltype(TDBGrid::OnColumnMoved) m_moved;
    decltype(TDBGrid::OnColWidthsChanged) m_widths;
};

// The export column kind of a field type.
ColumnKind exportKindOf(platform::db::TFieldType type);

} // namespace platform::widgets
