#pragma once
// The sortable string grid without any widget: cells (row 0 is the header), the current cell,
// the multi-row selection, the filter's hidden rows, sorting and in-place validation.
// TSortGrid (SortGrid.h) is the thin Qt view over it; tests drive this class directly.
#include "kit/controls/Alignment.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kit {

enum TCellBevelStyle { cbNone, cbRaised, cbLowered };

enum TSortStyle { ssAutomatic, ssNormal, ssNumeric, ssNumericExtended, ssDateTime, ssTime, ssCustom };
enum TSortDirection { sdAscending, sdDescending };

// Grid options that the grid's own rules switch on and off.
enum TGridOption : unsigned {
    goFixedVertLine = 0x1,
    goFixedHorzLine = 0x2,
    goRangeSelect = 0x4,
    goRowSelect = 0x8,
    goEditing = 0x10,
    goAlwaysShowEditor = 0x20,
    goColMoving = 0x40,
    goColSizing = 0x80,
};

struct TGridDrawState {
    bool Selected = false;
    bool Focused = false;
    bool Fixed = false;
};

// Prepared anew for every OnGetCellFormat call.
struct TFormatOptions {
    QColor Brush;
    QFont Font;
    QColor FontColor;
    TAlignment AlignmentHorz = taLeftJustify;
    TVertAlignment AlignmentVert = taTopJustify;
    TCellBevelStyle BevelStyle = cbNone;
    QColor BevelLightColor;
    QColor BevelShadowColor;
    bool SuppressText = false;
};

struct TCellKind {
    bool CheckBox = false;
    bool Combobox = false;
    bool Ellipsis = false;
};

using TCompareFunc = std::function<int(const QString &, const QString &)>;

struct TSortOptions {
    QString SecondaryIndex;   // column numbers, comma separated, most significant first
    bool CanSort = true;
    TSortStyle SortStyle = ssNormal;
    bool SortCaseSensitive = false;
    int SortCol = 0;
    TSortDirection SortDirection = sdAscending;
    TCompareFunc CompareFunc; // for ssCustom; cleared after every sort
    bool UpdateOnSizeChange = false;
};

// Print settings kept with a grid for the forms that set them; the grid itself does not print.
enum TMyPrintRange { prAll, prSelected };
struct TPrintOptions {
    QString JobTitle;
    QString PageTitle;
    unsigned Copies = 1;
    unsigned FromRow = 0;
    unsigned ToRow = 0;
    unsigned PreviewPage = 0;
    TMyPrintRange PrintRange = prAll;
};

struct TSortEntry {
    QString Key;
    int Index = 0;
};

// Width of a text in a font; the view passes QFontMetrics, tests a fake.
using TMeasureFunc = std::function<int(const QFont &, const QString &)>;

// Header text cut to fit: ".." replaces the tail while the text is too wide.
QString TruncateHeaderText(const QString &text, int available, const std::function<int(const QString &)> &width);

// Column width from the measured header and widest data text.
int AutoSizeWidth(int headerWidth, int widestData, bool sortedColumn, int widthX, int widthXX);

// Direction after a header click.
TSortDirection NextSortDirection(TSortDirection current, bool isSortColumn, bool rightButton);

// TopRow after one wheel notch (down: +1, up: -3).
int WheelTopRow(int topRow, int rowCount, int visibleRows, bool down);

// Width the last column takes to fill the grid when it is in view; 0 = leave it.
int FillLastColumnWidth(int gridWidth, const std::vector<int> &widthsBeforeLast, int visibleColumns);

// Extended comparison of two texts ("Disk 9" before "Disk 10"); empty texts first.
int CompareExtended(const QString &a, const QString &b);
// Byte-wise comparison of texts (code units).
int CompareOrdinal(const QString &a, const QString &b);

class TSortGridModel;

// Begins the update bracket unless one is running and ends it on scope exit, also on exceptions.
class TUpdateGuard {
public:
    explicit TUpdateGuard(TSortGridModel &grid);
    ~TUpdateGuard();
    TUpdateGuard(const TUpdateGuard &) = delete;
    TUpdateGuard &operator=(const TUpdateGuard &) = delete;
    bool owns() const { return m_owns; }

private:
    TSortGridModel &m_grid;
    bool m_owns = false;
};

// What the view needs to hear about.
class TSortGridListener {
public:
    virtual ~TSortGridListener() = default;
    virtual void gridReset() {}                  // counts or many cells changed
    virtual void cellChanged(int, int) {}        // col, row
    virtual void rowRepaint(int) {}
    virtual void currentChanged() {}
    virtual void updateBracket(bool) {}          // true on begin, false on end
    virtual void columnMoved(int, int) {}
};

class TSortGridModel {
public:
    TSortGridModel();

    // --- counts and cells ---
    int ColCount() const { return m_colCount; }
    int RowCount() const { return int(m_rows.size()); }
    void SetColCount(int n);
    void SetRowCount(int n); // at least 2: the header and one data row
    static constexpr int FixedRows = 1;
    int FixedCols = 0;

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    QStringList Rows(int row) const;
    void SetRows(int row, const QStringList &cells);
    bool RowEmpty(int row) const;

    // Text typed into the in-place editor: the cell changes and the grid becomes modified.
    void SetEditText(int col, int row, const QString &text);

    // --- properties ---
    TSortOptions SortOptions;
    TPrintOptions PrintOptions;
    unsigned Options = goFixedVertLine | goFixedHorzLine | goColSizing;
    bool HideRows = false;
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on);
    bool ExtendedKeys = false;
    TAlignment AlignmentHorz = taLeftJustify;
    TVertAlignment AlignmentVert = taTopJustify;
    TCellBevelStyle BevelStyle = cbNone;
    QStringList UserSettings() const { return m_userSettings; }
    void SetUserSettings(const QStringList &s);
    QLocale Locale = QLocale::system(); // number and date conversions of the sort

    bool Modified() const { return m_modified; }
    void SetModified(bool m);

    bool Editing = false; // the in-place editor is showing (set by the view)

    // --- update bracket ---
    bool NowUpdating() const { return m_updating; }
    void BeginUpdate();
    void EndUpdate();

    // --- current cell and selection ---
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    void SetCurrent(int col, int row); // plain move: the selection rectangle collapses to it
    void ExtendTo(int col, int row);   // move keeping the rectangle's anchor (Shift with range select)
    int RangeAnchorRow() const { return m_rangeAnchor; }
    QList<int> SelectedRows() const { return m_selected; }
    QList<int> Anchors() const { return m_anchors; } // -1 stands for an empty entry
    bool IsRowSelected(int row) const { return m_selected.contains(row); }
    bool InSelectedRect(int row) const;
    void ClearSelection();
    void SelectOnly(int row); // current row, only selected row and anchor
    // The select rule; true when the move was made. extend keeps the rectangle's anchor.
    bool SelectCell(int col, int row, bool extend = false);

    // Multi-selection key and mouse protocol (MultiSelect on, not editing).
    enum Key { kOther, kShift, kCtrl, kHome, kEnd, kPageUp, kPageDown, kUp, kDown, kLeft, kRight, kSpace,
               kInsert, kDelete, kEnter, kTab, kEscape };
    void MultiKeyDown(Key key, bool shift);
    void MultiKeyUp(Key key, bool shift);
    bool MouseDown(int row, bool left, bool shift, bool ctrl); // true: let the ordinary press run
    void MouseUp(int row, bool left, bool shift, bool ctrl);
    bool KeySequenceRunning() const { return m_keySequence; }

    // --- cell kinds ---
    TFormatOptions CellFormat(int col, int row, const TGridDrawState &state, TCellKind *kind,
                              const TFormatOptions &base = TFormatOptions()) const;
    TCellKind CellKind(int col, int row) const;
    bool GetCellChecked(int col, int row) const;
    void SetCellChecked(int col, int row, bool state);
    void ToggleChecked(int col, int row);

    // --- rows and columns ---
    void InsertRow(int row);
    void InsertColumn(int col);
    void DeleteRow(int row);
    void DeleteColumn(int col);
    void MoveColumn(int from, int to);
    // Keyboard row and column commands of ExtendedKeys; true when handled.
    bool ExtendedKey(Key key, bool ctrl, bool shift);

    // --- search, sizing ---
    int SearchKey(QChar key) const; // row whose sort-column text starts with key, or -1
    int AutoSizeColumn(int col, bool force, int currentWidth, const TMeasureFunc &measure) const;

    // --- validation ---
    void RememberCell();
    void ValidateCell();

    // --- sorting and filtering ---
    void SortByColumn(int col);
    TSortStyle DetectSortStyle(int col) const;
    int CompareSortEntries(const TSortEntry &e1, const TSortEntry &e2) const;
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool on);
    int HiddenCount() const { return int(m_hidden.size()); }

    // --- events ---
    std::function<void(int col, int row, const TGridDrawState &, TFormatOptions &, bool &check, bool &combo,
                       bool &ellipsis)> OnGetCellFormat;
    std::function<void(const QStringList &row, bool &accept)> OnSetFilter;
    std::function<void()> OnModified;
    std::function<void()> OnRowSelected;
    std::function<void(int)> OnRowInsert, OnRowDelete, OnColumnInsert, OnColumnDelete;
    std::function<void()> OnBeginUpdate, OnEndUpdate;
    std::function<void(int col, TSortStyle &)> OnGetSortStyle;
    std::function<void(int col, int row, const QString &oldValue, QString &newValue, bool &valid)> OnCellValidate;
    std::function<void(int col, int row, bool state)> OnSetChecked;
    std::function<void(int col, int row, bool &canSelect)> OnSelectCell;
    std::function<void(int &col)> OnBeforeSort;
    std::function<void(int col)> OnAfterSort;

    void SetListener(TSortGridListener *l) { m_listener = l; }

private:
    void clampCurrent();
    void notifyReset();
    void rowRepaint(int row);
    void fireRowSelected();
    QList<int> rectRows() const;
    bool convertDouble(const QString &s, double &v) const;
    bool convertDateTime(const QString &s, double &v) const;
    bool convertTime(const QString &s, double &v) const;
    void sortEntries(std::vector<TSortEntry> &entries) const;

    int m_colCount = 5;
    std::vector<QStringList> m_rows;
    std::vector<QStringList> m_hidden; // rows the filter rejected, in their former order
    bool m_placeholderRow = false;     // the empty row shown while every row is filtered out
    bool m_filtered = false;
    bool m_multiSelect = false;
    bool m_modified = false;
    bool m_updating = false;
    bool m_savedUpdateOnSize = false;
    QStringList m_userSettings;

    int m_col = 0;
    int m_row = 1;
    int m_rangeAnchor = 1;
    QList<int> m_selected{1};
    QList<int> m_anchors{1};
    bool m_keySequence = false;

    struct Remembered {
        bool valid = false;
        int col = 0, row = 0;
        QString text;
        bool modified = false;
    } m_remembered;

    TSortGridListener *m_listener = nullptr;
};

} // namespace kit
