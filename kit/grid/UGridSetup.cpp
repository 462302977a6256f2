/*
 * Shows a grid layout's column records as rows of a five-column grid, lets the user edit
 * visibility, position, sort rank and width, and writes them back on Save. SetupRowTexts turns
 * each record into cell texts, SetupCellEditable switches editing on or off as a cell is selected,
 * and ApplySetupRows validates every numeric cell before it writes anything. bOkClick collects the
 * data rows and validates them against a copy of the records, assigning the layout only on
 * success, so a bad value leaves it untouched. Enter pressed in the grid is consumed by the filter
 * and never reaches the default button.
 */
#include "kit/grid/UGridSetup.h"
#include "kit/controls/FormTexts.h"

#include "kit/controls/FormFont.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/grid/SortGrid.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kit {

// The title after its first '=' is cut to 20 characters, so "Name=Customer" shows "Customer".
// Visibility becomes "true" or empty text, and kSortRankNone becomes an empty rank cell.
QStringList SetupRowTexts(const TGridFldRec &rec)
{
    const QString title = rec.FieldTitle;
    const int eq = title.indexOf(QLatin1Char('='));
    return {(eq < 0 ? title : title.mid(eq + 1)).left(20), rec.ColVisible ? QStringLiteral("true") : QString(),
            QString::number(rec.ColIndex), rec.SortRank == kSortRankNone ? QString() : QString::number(rec.SortRank),
            QString::number(rec.ColWidth)};
}

bool ApplySetupRows(const QVector<QStringList> &rows, QVector<TGridFldRec> &records, TSetupCellError *error)
{
    struct Range {
        int col, min, max;
    };
    // Position and rank must fit qint8 (-128..127) and width must fit quint8 (0..255), the types
    // the second pass casts to.
    static const Range ranges[] = {{2, -128, 127}, {3, -128, 127}, {4, 0, 255}};
    // Only rows that have a matching record are read; extra rows or extra records are ignored.
    const int n = std::min(rows.size(), records.size());
    for (int r = 0; r < n; ++r) {
        for (const Range &range : ranges) {
            const QString text = rows[r].value(range.col).trimmed();
            // An empty cell passes. In the second pass it keeps the old position or width, and it
            // sets the rank to none.
            if (text.isEmpty())
                continue;
            bool ok = false;
            const int v = text.toInt(&ok);
            // For example, "300" in the width column fails with min 0 and max 255. The reported
            // row is the 0-based data index, without the header.
            if (!ok || v < range.min || v > range.max) {
                if (error)
                    *error = {r, range.col, rows[r].value(range.col), range.min, range.max};
                return false;
            }
        }
    }
    // This pass runs only when every cell passed, so records are never left half written.
    for (int r = 0; r < n; ++r) {
        TGridFldRec &rec = records[r];
        const QStringList &row = rows[r];
        // Any text other than "true" in the check-box column hides the column.
        rec.ColVisible = row.value(1) == QLatin1String("true");
        const QString pos = row.value(2).trimmed(), rank = row.value(3).trimmed(), width = row.value(4).trimmed();
        if (!pos.isEmpty())
            rec.ColIndex = qint8(pos.toInt());
        rec.SortRank = rank.isEmpty() ? kSortRankNone : qint8(rank.toInt());
        if (!width.isEmpty())
            rec.ColWidth = quint8(width.toInt());
    }
    return true;
}

// Columns 0 and 1 give nullopt, and the caller then keeps goEditing as it was. Other columns are
// editable unless outFirst is set and the text is "-1", so column 2 holding "-1" with outFirst
// gives false.
std::optional<bool> SetupCellEditable(int col, const QString &text, bool outFirst)
{
    if (col < 2)
        return std::nullopt;
    return !(outFirst && text == QLatin1String("-1"));
}

TfrmGridSetup::TfrmGridSetup(TGridLayout &layout, QWidget *parent, const QString &languageFile, TGridSetupStyle style)
    : QDialog(parent), m_layout(layout)
{
    setObjectName(QStringLiteral("frmGridSetup"));
    setWindowTitle(QString::fromUtf8("Настройка списка"));

    Grid = new TSortGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    chkAutoFit = new QCheckBox(QString::fromUtf8("Автоматический подбор ширины столбцов"), this);
    chkAutoFit->setObjectName(QStringLiteral("chkAutoFit"));
    Label1 = new QLabel(QString::fromUtf8("Высота строки"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    RowHeight = new QSpinBox(this);
    RowHeight->setObjectName(QStringLiteral("RowHeight"));
    RowHeight->setRange(0, 100);
    Label1->setBuddy(RowHeight);
    bOk = new QPushButton(QString::fromUtf8("Сохранить"), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setDefault(true);
    bCancel = new QPushButton(QString::fromUtf8("Отмена"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));

    auto *rowLine = new QHBoxLayout;
    rowLine->addWidget(Label1);
    rowLine->addWidget(RowHeight);
    rowLine->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Grid, 1);
    main->addWidget(chkAutoFit);
    main->addLayout(rowLine);
    main->addLayout(buttons);

    // 1. Check box and row height from the layout.
    chkAutoFit->setChecked(layout.AutoFit);
    RowHeight->setValue(layout.RowHeight);

    // 2. One header row, N data rows, five columns, sorting off.
    TSortGridModel &m = Grid->Model();
    const int n = int(layout.Records.size());
    m.SortOptions.CanSort = false;
    m.SetColCount(5);
    // Row 0 holds the headers and rows 1..n hold the records, one each.
    m.SetRowCount(n + 1);
    Grid->SetDefaultRowHeight(20);
    const int widths[] = {157, 50, 48, 50, 54};
    for (int c = 0; c < 5; ++c)
        Grid->SetColWidths(c, widths[c]);

    Language = AttachFormTexts(this, {QStringLiteral("BSGrid"), languageFile.isEmpty() ? languageFilePath() : languageFile, QStringLiteral("|")}).Language;

    // 3. Header texts; 4. a row per record.
    for (int c = 0; c < 5; ++c)
        m.SetCells(c, 0, Language->GetMessageText(QStringLiteral("sGridCell") + QString::number(c)));
    for (int r = 0; r < n; ++r)
        m.SetRows(r + 1, SetupRowTexts(layout.Records[r]));

    // Only column 1 of data rows draws as a check box, matching the "true"/empty texts
    // SetupRowTexts writes there.
    m.OnGetCellFormat = [](int col, int row, const TGridDrawState &, TFormatOptions &, bool &check, bool &, bool &) {
        check = row > 0 && col == 1;
    };
    const bool outFirst = layout.OutFirst;
    // This runs while a cell is being selected, so goEditing is already set correctly for that
    // cell.
    m.OnSelectCell = [&m, outFirst](int col, int row, bool &) {
        const std::optional<bool> editable = SetupCellEditable(col, m.Cells(col, row), outFirst);
        if (editable)
            m.Options = *editable ? (m.Options | goEditing) : (m.Options & ~unsigned(goEditing));
    };

    // 5. Translate, then the user font.
    TranslateFormShowingErrors(this, Language);
    // The caption comes after the texts: it starts as the translated title.
    if (style.PaintedCaption) {
        FormCaption1 = new TMX_FormCaption(this);
        FormCaption1->setObjectName(QStringLiteral("FormCaption1"));
        FormCaption1->Charset = Language->Charset();
    }
    if (style.UserFont)
        ApplyUserFont(this);
    // Every title fits its column ("Position" is wider than its numbers).
    for (int c = 0; c < 5; ++c)
        Grid->SetColWidths(c, std::max(Grid->ColWidths(c), Grid->fontMetrics().horizontalAdvance(m.Cells(c, 0)) + 12));
    // Enter belongs to the cell being edited, never to the dialog's default button.
    Grid->installEventFilter(this);

    connect(bOk, &QPushButton::clicked, this, [this] { bOkClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Fixed size, centred on the desktop.
    int gridWidth = 0;
    for (int c = 0; c < 5; ++c)
        gridWidth += Grid->ColWidths(c);
    // Room for every row (the plug-ins have at most ten); a longer list scrolls.
    Grid->setFixedSize(gridWidth + Grid->frameWidth() * 2 + 4, 20 * (std::min(n, 12) + 1) + Grid->frameWidth() * 2 + 1);
    adjustSize();
    setFixedSize(sizeHint());
    platform::fixedWindowFrame(this);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

bool TfrmGridSetup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The grid does with it what it does (an editor passes it on after committing its
            // cell); it goes no further.
            static_cast<QObject *>(Grid)->event(event);
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmGridSetup::bOkClick()
{
    Guarded(this, [this] {
        const TSortGridModel &m = Grid->Model();
        // Grid rows start at 1, so index r-1 of this list is record r-1, the indexing
        // ApplySetupRows expects.
        QVector<QStringList> rows;
        for (int r = 1; r < m.RowCount(); ++r)
            rows << m.Rows(r);
        // Validation and writing work on this copy; m_layout changes only after ApplySetupRows
        // returns true.
        QVector<TGridFldRec> records = m_layout.Records;
        TSetupCellError err;
        if (!ApplySetupRows(rows, records, &err)) {
            // The arguments are the record's title (err.Row+1 turns the data index back into a
            // grid row), the column header, the rejected text, then the allowed min and max.
            const QString text = Language->GetMessageText(QStringLiteral("sGridBadValue"))
                                     .arg(m.Cells(0, err.Row + 1), m.Cells(err.Col, 0), err.Text)
                                     .arg(err.Min)
                                     .arg(err.Max);
            platform::ui().error(this, text);
            // This puts the user on the offending cell so they can correct it while the dialog
            // stays open.
            Grid->GotoCell(err.Col, err.Row + 1, true);
            return;
        }
        m_layout.Records = records;
        m_layout.AutoFit = chkAutoFit->isChecked();
        m_layout.RowHeight = RowHeight->value();
        accept();
    });
}

} // namespace kit
