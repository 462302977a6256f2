// Shows the column-setup dialog and a grid with check, combo and ellipsis cells side by side.
#include "kit/grid/SortGrid.h"
#include "kit/grid/UGridSetup.h"

#include <QApplication>
#include <QTimer>

using namespace kit;

// Takes an optional language file for the setup dialog and an optional number of seconds after
// which the application quits.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString lng = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int seconds = argc > 2 ? atoi(argv[2]) : 0;

    TGridLayout layout;
    // Each title is written as field=caption.
    const QStringList titles{"Number=No.", "Name=Name", "Genre=Genre", "State=State", "DateReturn=Return date",
                             "Place=Place", "Note=Note"};
    for (int i = 0; i < titles.size(); ++i) {
        TGridFldRec r;
        r.FieldTitle = titles[i];
        // The seventh field, Note, is hidden; ColIndex counts from 1, and widths grow by five from
        // 10 up to 40.
        r.ColVisible = i != 6;
        r.ColIndex = qint8(i + 1);
        // Return date (i == 4) gets rank -1 and Name (i == 1) rank 2; every other field gets
        // kSortRankNone.
        r.SortRank = i == 4 ? -1 : (i == 1 ? 2 : kSortRankNone);
        r.ColWidth = quint8(10 + 5 * i);
        layout.Records << r;
    }
    layout.OutFirst = true;
    TfrmGridSetup setup(layout, nullptr, lng);
    setup.move(40, 40);
    setup.show();

    TSortGrid grid;
    grid.setWindowTitle(QStringLiteral("TSortGrid"));
    TSortGridModel &m = grid.Model();
    m.SetColCount(5);
    m.SetRowCount(9);
    const QStringList header{"Title", "On", "Kind", "File", "A header too long for its column"};
    // Row 0 holds the header texts; data fill rows 1 to 8.
    for (int c = 0; c < 5; ++c)
        m.SetCells(c, 0, header[c]);
    const char *names[] = {"Solaris", "Stalker", "Mirror", "Andrei Rublev", "Nostalghia", "Ivan's Childhood",
                           "The Sacrifice", "Ivan"};
    const char *kinds[] = {"Drama", "Science fiction", "Drama", "History", "Drama", "War", "Drama", "Short"};
    for (int r = 1; r < 9; ++r) {
        m.SetCells(0, r, QString::fromLatin1(names[r - 1]));
        // Rows divisible by 3, that is rows 3 and 6, are left empty in the check column.
        m.SetCells(1, r, r % 3 ? QStringLiteral("true") : QString());
        m.SetCells(2, r, QString::fromLatin1(kinds[r - 1]));
        m.SetCells(3, r, QStringLiteral("cover%1.jpg").arg(r));
        // The last column holds 1960 + 3r, from 1963 on row 1 to 1984 on row 8.
        m.SetCells(4, r, QString::number(1960 + r * 3));
    }
    m.OnGetCellFormat = [](int col, int row, const TGridDrawState &, TFormatOptions &f, bool &check, bool &combo,
                           bool &ellipsis) {
        // The header row keeps the default format; column 1 draws checks, 2 combos, 3 ellipsis
        // buttons, and 4 is right-aligned.
        if (row == 0)
            return;
        check = col == 1;
        combo = col == 2;
        ellipsis = col == 3;
        if (col == 4)
            f.AlignmentHorz = taRightJustify;
    };
    grid.OnGetComboBox = [](int, int, QStringList &items, int &, int &, bool &) {
        // Every combo cell gets this same list of items.
        items << "Drama" << "History" << "Science fiction" << "Short" << "War";
    };
    m.SortOptions.SortDirection = sdAscending;
    m.SortByColumn(0);
    grid.SetColWidths(0, 130);
    grid.SetColWidths(1, 34);
    grid.SetColWidths(2, 120);
    grid.SetColWidths(3, 100);
    grid.SetColWidths(4, 70);
    grid.resize(500, 230);
    grid.move(560, 40);
    grid.show();
    grid.GotoCell(2, 3, false);

    // With no seconds argument, or zero, no quit timer is set.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
