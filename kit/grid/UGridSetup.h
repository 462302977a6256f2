#pragma once
// The column-setup dialog: edits a plug-in's layout records in place; "Save" writes them back
// all at once after every row has been checked.
#include "kit/grid/GridLayout.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kit {

class TLanguage;
class TMX_FormCaption;
class TSortGrid;

// A cell of the dialog that cannot be stored.
struct TSetupCellError {
    int Row = 0;    // record index
    int Col = 0;    // grid column 2..4
    QString Text;
    int Min = 0, Max = 0;
};

// The grid texts of one record: caption (at most 20 characters), "true"/"", position, sort rank
// (empty for -127), width.
QStringList SetupRowTexts(const TGridFldRec &rec);

// Writes the grid rows (columns 1..4 as the dialog shows them) into the records. Every row is
// checked first: a text that is no whole number, or a number the record's byte cannot hold,
// leaves all records unchanged and names the cell.
bool ApplySetupRows(const QVector<QStringList> &rows, QVector<TGridFldRec> &records, TSetupCellError *error);

// Whether a cell may be typed over: columns 2..4, except "-1" while overdue items sort first.
// Columns 0 and 1 keep the current switch (nullopt).
std::optional<bool> SetupCellEditable(int col, const QString &text, bool outFirst);

// How a plug-in dresses the dialog: the books and disks catalogues paint its caption with the
// caption painter, and the books one keeps the default font instead of the user font.
struct TGridSetupStyle {
    bool PaintedCaption = false;
    bool UserFont = true;
};

class TfrmGridSetup : public QDialog {
    Q_OBJECT
public:
    // Reads the layout now; writes it back only on "Save". languageFile: empty = the user's.
    explicit TfrmGridSetup(TGridLayout &layout, QWidget *parent = nullptr, const QString &languageFile = QString(),
                           TGridSetupStyle style = TGridSetupStyle());

    TSortGrid *Grid = nullptr;
    QCheckBox *chkAutoFit = nullptr;
    QLabel *Label1 = nullptr;
    QSpinBox *RowHeight = nullptr;
    QPushButton *bOk = nullptr;
    QPushButton *bCancel = nullptr;
    TLanguage *Language = nullptr;
    TMX_FormCaption *FormCaption1 = nullptr; // painted-caption style only

    void bOkClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TGridLayout &m_layout;
};

} // namespace kit
