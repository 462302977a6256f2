// Column layout records: the 260-byte form, the defaults message, loading and saving through the
// registry store, and the setup dialog's all-or-nothing save.
#include "kit/grid/GridLayout.h"
#include "kit/grid/SortGrid.h"
#include "kit/grid/UGridSetup.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace kit;

namespace {

// A list layout of seven records, as a plug-in names it.
const TGridLayoutNames kNames{QStringLiteral("VGridFld"), 7, QStringLiteral("VideoGridAutoFit"),
                              QStringLiteral("VideoGridRowHeight"), QStringLiteral("VideoGS"),
                              QStringLiteral("VideoQuery"), true};

// There are seven "Field=Caption" pairs, matching the seven records in kNames. Missing has no
// field in videoFields.
const QString kVideoDefaults = QStringLiteral(
    "Number=No.,Name=Name,Genre=Genre,State=State,DateReturn=Return,Place=Place,Missing=Not in query");

// The values are positional, as defaultRecord's expectations show: sort rank, width, shown, and a
// position stored plus one. Place's 258 and 300 keep only their low bytes, 2 and 44. The
// lower-case "genre" shows that the field match ignores case.
QList<TLayoutField> videoFields()
{
    return {{QStringLiteral("Number"), 1, 6, true, 0},      {QStringLiteral("Name"), 2, 40, true, 1},
            {QStringLiteral("genre"), 0, 20, false, 2},      {QStringLiteral("State"), 0, 10, true, 3},
            {QStringLiteral("DateReturn"), -1, 10, true, 4}, {QStringLiteral("Place"), 258, 300, true, 5}};
}

// This writes a language file with the grid's cell titles, the bad-value message and the dialog
// captions. The expected message shows how the fields are filled: %1 is the row's caption, %2 the
// column title, %3 the value, and %4..%5 the range.
void writeLanguage(const QString &path)
{
    QFile f(path);
    // QVERIFY here returns only from this helper. That is why the callers check
    // QTest::currentTestFailed afterwards.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[General]\nCharset=0\n\n[Messages]\n"
            "sGridCell0=Field\nsGridCell1=Shown\nsGridCell2=Position\nsGridCell3=Sort\nsGridCell4=Width\n"
            "sGridBadValue=Bad \"%3\" in %1 / %2 (%4..%5)\n\n"
            "[BSGrid]\nfrmGridSetup.Caption=Column setup\nfrmGridSetup.bOk.Caption=Save\n");
}

} // namespace

class TestGridSetup : public QObject {
    Q_OBJECT
private slots:
    void recordBytes_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("rank");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("head");
        // Byte 0 holds the title's UTF-8 length, here 10 for "Name=Title", and the title bytes
        // follow.
        QTest::newRow("plain") << "Name=Title" << true << 2 << 1 << 40 << QByteArray("\x0aName=Title");
        // The literal is split so that \x03 does not swallow the hex digit "A" into the escape.
        QTest::newRow("descending") << "A=B" << false << 1 << -2 << 255 << QByteArray("\x03" "A=B");
        QTest::newRow("no sort mark") << "A=B" << true << 7 << -127 << 0 << QByteArray("\x03" "A=B");
        // "Имя" takes six UTF-8 bytes, so the length byte is 5 + 6 = 11.
        QTest::newRow("cyrillic caption") << QString::fromUtf8("Name=Имя") << true << 1 << 0 << 10
                                          << QByteArray("\x0b") + QString::fromUtf8("Name=Имя").toUtf8();
    }
    void recordBytes()
    {
        QFETCH(QString, title);
        QFETCH(bool, visible);
        QFETCH(int, index);
        QFETCH(int, rank);
        QFETCH(int, width);
        QFETCH(QByteArray, head);
        TGridFldRec r;
        r.FieldTitle = title;
        r.ColVisible = visible;
        r.ColIndex = qint8(index);
        r.SortRank = qint8(rank);
        r.ColWidth = quint8(width);
        const QByteArray b = r.toBytes();
        // The size is fixed at 260: a length byte, 255 title bytes, then four single bytes.
        QCOMPARE(b.size(), 260);
        QCOMPARE(b.left(head.size()), head);
        QCOMPARE(quint8(b[256]), quint8(visible ? 1 : 0));
        QCOMPARE(qint8(b[257]), qint8(index));
        // The rank is stored as a two's-complement byte, so -2 reads back as 0xFE.
        QCOMPARE(quint8(b[258]), quint8(rank & 0xFF));
        QCOMPARE(quint8(b[259]), quint8(width));
        const std::optional<TGridFldRec> back = TGridFldRec::fromBytes(b);
        QVERIFY(back);
        // Reading back gives a record equal to the one written, field by field.
        QCOMPARE(*back, r);
    }

    void recordTitleCut()
    {
        TGridFldRec r;
        // 300 letters of two bytes each cannot fit the 255 title bytes.
        r.FieldTitle = QStringLiteral("F=") + QString(300, QChar(0x0416)); // two bytes each
        const QByteArray b = r.toBytes();
        // 2 + 126×2 = 254. A 127th letter would need 256 bytes, so the cut stops at a letter
        // boundary instead of splitting one.
        QCOMPARE(quint8(b[0]), quint8(254)); // "F=" + 126 letters: no letter split
        const TGridFldRec back = *TGridFldRec::fromBytes(b);
        // The caption is the part after "=", and the field name is the part before it.
        QCOMPARE(back.Caption(), QString(126, QChar(0x0416)));
        QCOMPARE(back.FieldName(), QStringLiteral("F"));
    }

    void recordOfWrongSizeRefused()
    {
        // Only exactly 260 bytes is accepted. One byte too few or too many gives no record.
        QVERIFY(!TGridFldRec::fromBytes(QByteArray(259, '\0')));
        QVERIFY(!TGridFldRec::fromBytes(QByteArray(261, '\0')));
        QVERIFY(TGridFldRec::fromBytes(QByteArray(260, '\0')));
    }

    void defaultsMessage()
    {
        const QStringList titles{"Number=No.", "Name=Name", "Genre=Genre"};
        // The titles are joined with the separator, and SplitDefaults gives the same list back.
        const QString msg = BuildDefaultsMessage(titles, QStringLiteral(","));
        QCOMPARE(msg, QStringLiteral("Number=No.,Name=Name,Genre=Genre"));
        QCOMPARE(SplitDefaults(msg, QStringLiteral(",")), titles);
        // Line breaks divide too.
        QCOMPARE(SplitDefaults(QStringLiteral("A=a,B=b\nC=c"), QStringLiteral(",")),
                 (QStringList{"A=a", "B=b", "C=c"}));
    }

    void defaultRecord_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("rank");
        QTest::addColumn<int>("width");
        // A found field gives its shown flag, its position plus one, its rank and its width.
        QTest::newRow("field found") << "Name=Name" << true << 2 << 2 << 40;
        QTest::newRow("name without case") << "Genre=Genre" << false << 3 << 0 << 20;
        QTest::newRow("descending tag") << "DateReturn=Return" << true << 5 << -1 << 10;
        QTest::newRow("low bytes only") << "Place=Place" << true << 6 << 2 << 44;
        // A field that is not in the list gives a hidden record with zero position, rank and
        // width.
        QTest::newRow("field missing") << "Missing=Gone" << false << 0 << 0 << 0;
    }
    void defaultRecord()
    {
        QFETCH(QString, title);
        QFETCH(bool, visible);
        QFETCH(int, index);
        QFETCH(int, rank);
        QFETCH(int, width);
        const TGridFldRec r = BuildDefaultRecord(title, videoFields());
        QCOMPARE(r.FieldTitle, title);
        QCOMPARE(r.ColVisible, visible);
        QCOMPARE(int(r.ColIndex), index);
        QCOMPARE(int(r.SortRank), rank);
        QCOMPARE(int(r.ColWidth), width);
    }

    void loadAndSave()
    {
        QTemporaryDir dir;
        // The store is a file in a fresh temporary folder, so each run starts empty.
        platform::RegistryStore store(dir.filePath(QStringLiteral("registry.reg")));
        const TGridLayoutNames &names = kNames;

        // First start: everything from the defaults.
        TGridLayout l = LoadLayout(store, names, kVideoDefaults, QStringLiteral(","), videoFields());
        QCOMPARE(l.Records.size(), 7);
        QCOMPARE(l.AutoFit, false);
        QCOMPARE(l.RowHeight, 15);
        QCOMPARE(l.Records[6].FieldTitle, QStringLiteral("Missing=Not in query"));
        QCOMPARE(l.Records[6].ColVisible, false);

        // Saved whole and read back as stored, caption included.
        l.Records[1].FieldTitle = QStringLiteral("Name=Stored caption");
        l.Records[1].SortRank = kSortRankNone;
        l.AutoFit = true;
        l.RowHeight = 22;
        SaveLayout(store, names, l);
        // Each record is kept as a Binary value of the full 260 bytes.
        QCOMPARE(store.valueType(GridLayoutKey(), QStringLiteral("VGridFld1")), platform::RegType::Binary);
        QCOMPARE(store.readBinary(GridLayoutKey(), QStringLiteral("VGridFld1")).size(), 260);
        // AutoFit is stored as the string "1" under its own key path, while the row height is a
        // Dword under the layout key.
        QCOMPARE(store.readString(QStringLiteral("SOFTWARE\\Varnel\\Catalog"), names.AutoFitName),
                 QStringLiteral("1"));
        QCOMPARE(store.valueType(GridLayoutKey(), names.RowHeightName), platform::RegType::Dword);
        // No fields are passed this time, so equal records prove they were read from the store and
        // not rebuilt.
        const TGridLayout again = LoadLayout(store, names, kVideoDefaults, QStringLiteral(","), {});
        QCOMPARE(again.Records, l.Records);
        QCOMPARE(again.AutoFit, true);
        QCOMPARE(again.RowHeight, 22);
    }

    void damagedRecordRebuilt_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("string value") << 0;
        QTest::newRow("short binary") << 1;
        QTest::newRow("long binary") << 2;
        QTest::newRow("dword") << 3;
    }
    void damagedRecordRebuilt()
    {
        QFETCH(int, kind);
        QTemporaryDir dir;
        platform::RegistryStore store(dir.filePath(QStringLiteral("registry.reg")));
        const QString name = QStringLiteral("VGridFld1");
        switch (kind) {
        case 0: store.writeString(GridLayoutKey(), name, QStringLiteral("junk")); break;
        case 1: store.writeBinary(GridLayoutKey(), name, QByteArray(12, '\x01')); break;
        case 2: store.writeBinary(GridLayoutKey(), name, QByteArray(300, '\x01')); break;
        case 3: store.writeDword(GridLayoutKey(), name, 5); break;
        }
        // A value of the wrong type or size is not used. That record is rebuilt from its defaults
        // entry, while the other values, which are missing, also come from the defaults.
        const TGridLayout l = LoadLayout(store, kNames, kVideoDefaults, QStringLiteral(","), videoFields());
        QCOMPARE(l.Records[1], BuildDefaultRecord(QStringLiteral("Name=Name"), videoFields()));
        QVERIFY(l.Records[1].ColVisible);
    }

    void setupRowTexts()
    {
        TGridFldRec r;
        r.FieldTitle = QStringLiteral("Name=A caption longer than twenty");
        r.ColVisible = true;
        r.ColIndex = 3;
        r.SortRank = kSortRankNone;
        r.ColWidth = 200;
        // The caption is cut to 20 characters. The empty sort cell stands for kSortRankNone, and
        // position and width are shown as numbers.
        QCOMPARE(SetupRowTexts(r), (QStringList{"A caption longer tha", "true", "3", "", "200"}));
        r.SortRank = 0;
        r.FieldTitle = QStringLiteral("NoEquals");
        // A title with no "=" is shown whole, and a rank of 0 is shown as "0" rather than blank.
        QCOMPARE(SetupRowTexts(r).value(0), QStringLiteral("NoEquals"));
        QCOMPARE(SetupRowTexts(r).value(3), QStringLiteral("0"));
    }

    void applyRows_data()
    {
        QTest::addColumn<QString>("pos");
        QTest::addColumn<QString>("rank");
        QTest::addColumn<QString>("width");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("badCol");
        QTest::newRow("all fine") << "2" << "-2" << "30" << true << -1;
        // An empty sort cell stores the no-sort rank, -127.
        QTest::newRow("empty sort stores -127") << "2" << "" << "30" << true << -1;
        // An empty position or width keeps the record's existing value, 5 and 7 here.
        QTest::newRow("empty position and width keep theirs") << "" << "1" << "" << true << -1;
        // Sort and position must fit a signed byte, -128..127, and width an unsigned byte, 0..255.
        // The bad column is the one that breaks its range.
        QTest::newRow("rank too large for the byte") << "2" << "200" << "30" << false << 3;
        QTest::newRow("width too large") << "2" << "1" << "256" << false << 4;
        QTest::newRow("negative width") << "2" << "1" << "-1" << false << 4;
        QTest::newRow("position not a number") << "two" << "1" << "30" << false << 2;
        QTest::newRow("position too small") << "-129" << "1" << "30" << false << 2;
    }
    void applyRows()
    {
        QFETCH(QString, pos);
        QFETCH(QString, rank);
        QFETCH(QString, width);
        QFETCH(bool, ok);
        QFETCH(int, badCol);
        QVector<TGridFldRec> recs(2);
        recs[0].ColIndex = 1;
        recs[0].ColWidth = 9;
        recs[1].ColIndex = 5;
        recs[1].ColWidth = 7;
        recs[1].SortRank = 3;
        // This copy proves that a failure anywhere leaves every record untouched, including row 0,
        // which comes first.
        const QVector<TGridFldRec> before = recs;
        // Row 0 is fine in every case, row 1 carries the case: nothing may be written on failure.
        const QVector<QStringList> rows{{"a", "", "4", "", "11"}, {"b", "true", pos, rank, width}};
        // err reports the row and column of the bad cell.
        TSetupCellError err;
        QCOMPARE(ApplySetupRows(rows, recs, &err), ok);
        if (!ok) {
            QCOMPARE(recs, before);
            QCOMPARE(err.Row, 1);
            QCOMPARE(err.Col, badCol);
            return;
        }
        // Row 0's position 4 was applied, and its empty sort gave the no-sort rank.
        QCOMPARE(int(recs[0].ColIndex), 4);
        QCOMPARE(int(recs[0].SortRank), int(kSortRankNone));
        QVERIFY(recs[1].ColVisible);
        QCOMPARE(int(recs[1].ColIndex), pos.isEmpty() ? 5 : pos.toInt());
        QCOMPARE(int(recs[1].SortRank), rank.isEmpty() ? int(kSortRankNone) : rank.toInt());
        QCOMPARE(int(recs[1].ColWidth), width.isEmpty() ? 7 : width.toInt());
        if (rank == QLatin1String("-2"))
            QCOMPARE(quint8(recs[1].toBytes()[258]), quint8(0xFE));
    }

    void editableCells()
    {
        // The caption and shown columns return no value at all.
        QVERIFY(!SetupCellEditable(0, QStringLiteral("x"), true));
        QVERIFY(!SetupCellEditable(1, QStringLiteral("-1"), true));
        // For the sort column holding "-1", the result flips with the third argument.
        QCOMPARE(SetupCellEditable(3, QStringLiteral("-1"), true), std::optional<bool>(false));
        QCOMPARE(SetupCellEditable(3, QStringLiteral("-1"), false), std::optional<bool>(true));
        QCOMPARE(SetupCellEditable(2, QStringLiteral("1"), true), std::optional<bool>(true));
    }

    void dialogSavesAllOrNothing()
    {
        QTemporaryDir dir;
        const QString lng = dir.filePath(QStringLiteral("test.lng"));
        writeLanguage(lng);
        if (QTest::currentTestFailed())
            return;
        platform::ScriptedUiService ui;
        platform::setUi(&ui);

        TGridLayout layout;
        // Three default records are used: Number, Name and Genre.
        layout.Records = {BuildDefaultRecord(QStringLiteral("Number=No."), videoFields()),
                          BuildDefaultRecord(QStringLiteral("Name=Name"), videoFields()),
                          BuildDefaultRecord(QStringLiteral("Genre=Genre"), videoFields())};
        layout.Records[2].SortRank = kSortRankNone;
        layout.RowHeight = 18;
        layout.OutFirst = true;
        const TGridLayout before = layout;

        // The dialog writes into layout, but only when a save succeeds.
        TfrmGridSetup dlg(layout, nullptr, lng);
        TSortGridModel &m = dlg.Grid->Model();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Column setup"));
        QCOMPARE(dlg.bOk->text(), QStringLiteral("Save"));
        // Grid row 0 holds the column titles from the language file, and record n sits on grid row
        // n + 1. Cells are addressed column first.
        QCOMPARE(m.Rows(0), (QStringList{"Field", "Shown", "Position", "Sort", "Width"}));
        // Genre is not shown, so its shown cell is blank. Its sort cell is blank because its rank
        // is none.
        QCOMPARE(m.Rows(3), (QStringList{"Genre", "", "3", "", "20"}));
        QVERIFY(m.GetCellChecked(1, 1));
        QCOMPARE(dlg.RowHeight->value(), 18);

        // Editing switches with the column.
        dlg.Grid->GotoCell(2, 1, false);
        QVERIFY(m.Options & goEditing);
        // The sort cell is set to "-1" before moving there, and editing is then off for that cell.
        m.SetCells(3, 2, QStringLiteral("-1"));
        dlg.Grid->GotoCell(3, 2, false);
        QVERIFY(!(m.Options & goEditing));

        // A bad cell in the last row: the message names it, nothing is written, the dialog stays.
        m.ToggleChecked(1, 1);
        m.SetCells(4, 1, QStringLiteral("33"));
        // 999 does not fit Width's 0..255, so the save must fail even though the other edits are
        // valid.
        m.SetCells(4, 3, QStringLiteral("999"));
        dlg.chkAutoFit->setChecked(true);
        dlg.bOk->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(ui.messages().size(), 1);
        QCOMPARE(ui.messages().first(), QStringLiteral("Bad \"999\" in Genre / Width (0..255)"));
        // Neither the records nor AutoFit changed, although the AutoFit box was ticked before the
        // failed save.
        QCOMPARE(layout.Records, before.Records);
        QCOMPARE(layout.AutoFit, before.AutoFit);

        // Fixed: everything goes in at once.
        m.SetCells(4, 3, QStringLiteral("25"));
        dlg.bOk->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(layout.Records[0].ColVisible, false);
        QCOMPARE(int(layout.Records[0].ColWidth), 33);
        QCOMPARE(int(layout.Records[1].SortRank), -1);
        QCOMPARE(int(layout.Records[2].ColWidth), 25);
        QCOMPARE(int(layout.Records[2].SortRank), int(kSortRankNone));
        QCOMPARE(layout.AutoFit, true);
        platform::setUi(nullptr);
    }

    // Enter in a cell edits or commits that cell; the dialog stays open. Every title fits.
    void enterStaysInTheGrid_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("typeFirst");
        QTest::newRow("position cell") << 2 << false;
        QTest::newRow("width cell, typed") << 4 << true;
        QTest::newRow("shown cell") << 1 << false;
    }
    void enterStaysInTheGrid()
    {
        QFETCH(int, col);
        QFETCH(bool, typeFirst);
        QTemporaryDir dir;
        const QString lng = dir.filePath(QStringLiteral("test.lng"));
        writeLanguage(lng);
        if (QTest::currentTestFailed())
            return;
        TGridLayout layout;
        layout.Records = {BuildDefaultRecord(QStringLiteral("Number=No."), videoFields()),
                          BuildDefaultRecord(QStringLiteral("Name=Name"), videoFields())};
        TfrmGridSetup dlg(layout, nullptr, lng);
        // The dialog is shown and exposed so that focus and key events reach the grid.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.Grid->setFocus();
        dlg.Grid->GotoCell(col, 1, false);
        if (typeFirst) {
            QTest::keyClick(dlg.Grid, Qt::Key_Return);
            // After Return opens an editor, the editor holds focus and the "7" is typed into it.
            // With no editor, the keys go to the grid.
            QApplication::focusWidget() ? QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"))
                                        : QTest::keyClicks(dlg.Grid, QStringLiteral("7"));
        }
        // Return and then keypad Enter are sent to whatever has focus. Neither may close the
        // dialog.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dlg.Grid, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dlg.Grid, Qt::Key_Enter);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), 0);
        QVERIFY(dlg.bOk->isDefault()); // Enter elsewhere still saves
        const QFontMetrics fm(dlg.Grid->font());
        // Each title column must be at least as wide as its title text plus 8 pixels.
        for (int c = 0; c < 5; ++c)
            QVERIFY2(dlg.Grid->ColWidths(c) >= fm.horizontalAdvance(dlg.Grid->Model().Cells(c, 0)) + 8,
                     qPrintable(dlg.Grid->Model().Cells(c, 0)));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    // Records built from the defaults take the width the field is shown with, never a raw 0.
    void defaultsTakeTheShownWidth()
    {
        platform::db::TSession session;
        QTemporaryDir dir;
        session.OpenFile(dir.filePath(QStringLiteral("w.db")), true);
        // The columns cover text, integer and date types, so that each kind gets its shown width.
        session.ExecSQL(QStringLiteral("CREATE TABLE t (Title VARCHAR(200), Vol VARCHAR(5), N INTEGER, D DATE)"));
        platform::db::TQuery q(&session);
        q.SQL.Add(QStringLiteral("SELECT Title, Vol, N, D FROM t"));
        // Only Title gets an explicit display width, 30. The others keep the width their type
        // gives.
        q.AddField(QStringLiteral("Title"), platform::db::ftString, 200)->DisplayWidth = 30;
        q.AddField(QStringLiteral("Vol"), platform::db::ftString, 5);
        q.AddField(QStringLiteral("N"), platform::db::ftInteger);
        q.AddField(QStringLiteral("D"), platform::db::ftDate);
        const QList<TLayoutField> fields = LayoutFieldsOf(q);
        for (const char *name : {"Title", "Vol", "N", "D"}) {
            const TGridFldRec r = BuildDefaultRecord(QLatin1String(name) + QStringLiteral("=x"), fields);
            QVERIFY2(r.ColWidth > 0, name);
            // The default record's width equals the field's display width in characters.
            QCOMPARE(int(r.ColWidth), q.FieldByName(QLatin1String(name))->displayWidthChars());
        }
    }

    void cancelChangesNothing()
    {
        TGridLayout layout;
        layout.Records = {BuildDefaultRecord(QStringLiteral("Number=No."), videoFields())};
        const TGridLayout before = layout;
        // The language path does not exist, yet the dialog still builds.
        TfrmGridSetup dlg(layout, nullptr, QStringLiteral("/nonexistent/none.lng"));
        dlg.Grid->Model().SetCells(4, 1, QStringLiteral("99"));
        dlg.bCancel->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // Cancel discards the edited width, and the layout stays as it was.
        QCOMPARE(layout.Records, before.Records);
    }
};

QTEST_MAIN(TestGridSetup)
#include "test_gridsetup.moc"
