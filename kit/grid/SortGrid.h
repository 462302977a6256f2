#pragma once
// The sortable string grid as a widget: a thin view over TSortGridModel that draws the header
// (cut with "..", sort arrow), check, combo and ellipsis cells and bevels, edits in place,
// searches by key, sizes columns and passes mouse and keys to the model's rules.
#include "kit/grid/GridBase.h"
#include "kit/grid/SortGridModel.h"

#include <QPointer>

#include <functional>

class QListWidget;
class QMenu;
class QPainter;

namespace kit {

class TSortGridAdapter;
class TSortGridHeader;

// Our own artwork for the cells (drawn, not loaded).
void DrawCheckImage(QPainter &p, const QRect &r, bool checked);   // 10 x 10 box
void DrawComboImage(QPainter &p, const QRect &r);                 // button with a down arrow
void DrawEllipsisImage(QPainter &p, const QRect &r);              // button with three dots
void DrawSortArrow(QPainter &p, const QRect &r, bool ascending);  // 8 x 7 triangle

class TSortGrid : public TMyCustomGrid, private TSortGridListener {
    Q_OBJECT
public:
    explicit TSortGrid(QWidget *parent = nullptr);
    ~TSortGrid() override;

    TSortGridModel &Model() { return m_model; }
    const TSortGridModel &Model() const { return m_model; }

    // Convenience forwards.
    QString Cells(int col, int row) const { return m_model.Cells(col, row); }
    void SetCells(int col, int row, const QString &text) { m_model.SetCells(col, row, text); }
    int ColCount() const { return m_model.ColCount(); }
    int RowCount() const { return m_model.RowCount(); }
    void SetColCount(int n) { m_model.SetColCount(n); }
    void SetRowCount(int n) { m_model.SetRowCount(n); }
    TSortOptions &SortOptions() { return m_model.SortOptions; }
    void SortByColumn(int col) { m_model.SortByColumn(col); }
    void SetFiltered(bool on) { m_model.SetFiltered(on); }

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int h);
    int TopRow() const;
    int VisibleRowCount() const;

    void BeginUpdate() override { m_model.BeginUpdate(); }
    void EndUpdate() override { m_model.EndUpdate(); }

    void AutoSizeColumn(int col, bool force);
    void GotoCell(int col, int row, bool scroll);
    void ScrollToCell(int col, int row);
    bool ShowComboList(int col, int row);
    bool ComboListVisible() const;
    void HideComboList();

    QPointer<QMenu> PopupMenu;

    // Events of the view (the model carries the rest).
    std::function<void(int col, int row, QStringList &items, int &width, int &height, bool &sorted)> OnGetComboBox;
    std::function<void(int col, int row, const QString &text)> OnSetComboBox;
    std::function<void(int col, int row)> OnSetEllipsis;
    std::function<void()> OnColumnWidthsChanged, OnRowHeightsChanged, OnDblClick;
    std::function<void(QPainter &, int col, int row, const QRect &)> OnDrawCell;

    // The cell rectangle in viewport coordinates (row 0 = header, in header coordinates).
    QRect CellRect(int col, int row) const;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TSortGridDelegate;
    friend class TSortGridHeader;

    // TSortGridListener
    void gridReset() override;
    void cellChanged(int col, int row) override;
    void rowRepaint(int row) override;
    void currentChanged() override;
    void updateBracket(bool begin) override;

    void syncCurrent();
    void pickCombo();
    void headerClicked(int col, Qt::MouseButton button);
    void fillLastColumn();
    void cellAction(int col, int row, bool byKey, int x);
    static TSortGridModel::Key mapKey(int key);

    TSortGridModel m_model;
    TSortGridAdapter *m_adapter = nullptr;
    TSortGridHeader *m_header = nullptr;
    QListWidget *m_combo = nullptr;
    int m_comboCol = -1, m_comboRow = -1;
    bool m_syncing = false;
    bool m_editing = false;
    QString m_editOriginal;
    int m_downCol = -1, m_downRow = -1;
    QPoint m_dragStart;
    bool m_dragArmed = false;
};

} // namespace kit
