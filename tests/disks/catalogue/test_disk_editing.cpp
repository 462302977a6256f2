// The disk editor and its scan window driven through their buttons and keys: saves that land on
// the member the editor stands on, the member shown and its buttons after a scan, and keys that
// press no button the user did not pick.
#include "fixtures/DiskFixture.h"

#include "disks/DiskLogic.h"
#include "disks/UData.h"
#include "disks/UEditDisk.h"
#include "disks/UScan.h"
#include "disks/USpr.h"
#include "disks/UState.h"
#include "platform/core/Help.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBGrid.h"
#include "trees/DBTreeView.h"
#include "platform/widgets/DBControls.h"
#include "platform/core/Settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace drive;
using namespace disktest;

namespace {

// Runs f on the scan window once the editor has opened it modally.
void onScanWindow(const std::function<void(TfrmScan &)> &f, bool *ran)
{
    QTimer::singleShot(0, [f, ran] {
        auto *scan = qobject_cast<TfrmScan *>(QApplication::activeModalWidget());
        if (!scan)
            return;
        f(*scan);
        *ran = true;
        QTest::mouseClick(scan->cmdClose, Qt::LeftButton);
    });
}

// Types text as a keyboard would (QTest's key clicks know only Latin letters).
void typeText(QWidget *w, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

QString treeRootName(Catalogue &c, qint64 diskId)
{
    TFileUnit root;
    UnpackTree(c.value(QStringLiteral("select F_DISKSTRU from T_STRUCTURE where F_DISKID = ?"), {diskId}).toByteArray(),
               root);
    return root.Name;
}

} // namespace

class TestDiskEditing : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(!G().DDM); }
    void cleanup() { drive::DestroyForm(); }

    // Two scans saved from one scan window while the editor stands on member 2 of a set: both
    // land on member 2; member 1 keeps its row and tree; the editor still shows member 2.
    void secondSaveStaysOnMember()
    {
        Catalogue c;
        c.seed();
        QTemporaryDir first, second;
        makeFile(first.filePath(QStringLiteral("one.txt")));
        makeFile(second.filePath(QStringLiteral("Папка/two.txt")));
        FakeDrives drives;
        drives.add(first.path(), QStringLiteral("ext4"), QStringLiteral("FIRST"), 0x11112222, qint64(1) << 30, 1 << 20);
        drives.add(second.path(), QStringLiteral("FAT32"), QStringLiteral("SECOND"), 0x33334444, qint64(2) << 30, 1 << 20);
        platform::Settings().WriteString(QStringLiteral("ScanDisc"), first.path());
        drive::RunForm(11, nullptr);
        TDDM *dm = G().DDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("F_DISKID"), 3));
        const QStringList member1 =
            c.rows(QStringLiteral("select * from T_DISKS where F_DISKID = 3"));

        TfrmEditDisk ed;
        ed.show();
        QTest::mouseClick(ed.btnNext, Qt::LeftButton);
        QCOMPARE(dm->qChildDisk->FieldValue(QStringLiteral("F_DISKID")).toInt(), 4);
        bool ran = false;
        onScanWindow(
            [&](TfrmScan &scan) {
                QTest::mouseClick(scan.cmdScan, Qt::LeftButton);
                QTest::mouseClick(scan.cmdSave, Qt::LeftButton);
                scan.cbDrive->setCurrentIndex(scan.cbDrive->findText(second.path()));
                QTest::mouseClick(scan.cmdScan, Qt::LeftButton);
                QTest::mouseClick(scan.cmdSave, Qt::LeftButton);
            },
            &ran);
        QTest::mouseClick(ed.cmdScan, Qt::LeftButton);
        QVERIFY(ran);

        // A mount point has no drive letter.
        QCOMPARE(c.rows(QStringLiteral("select F_DISKSERIE, F_LABEL, F_DISKFS, F_DISKLETTER from T_DISKS where F_DISKID = 4")),
                 QStringList{"3333-4444|SECOND|FAT32|-"});
        QCOMPARE(treeRootName(c, 4), second.path());
        QCOMPARE(c.rows(QStringLiteral("select * from T_DISKS where F_DISKID = 3")), member1);
        QCOMPARE(treeRootName(c, 3), QStringLiteral("/media/set1"));
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_STRUCTURE where F_DISKID = 4")).toInt(), 1);

        // The editor shows member 2 with its new tree, and the buttons act from there.
        QCOMPARE(ed.edNom->text(), QStringLiteral("2"));
        QCOMPARE(ed.TreeView1->topLevelItem(0)->text(0), second.path());
        QVERIFY(ed.btnPrev->isEnabled());
        QVERIFY(ed.btnNext->isEnabled());
        QTest::mouseClick(ed.btnNext, Qt::LeftButton);
        QCOMPARE(ed.edNom->text(), QStringLiteral("3"));
        QCOMPARE(ed.TreeView1->topLevelItem(0)->text(0), QStringLiteral("/media/set3"));
        QVERIFY(!ed.btnNext->isEnabled());
        QTest::mouseClick(ed.btnPrev, Qt::LeftButton);
        QTest::mouseClick(ed.btnPrev, Qt::LeftButton);
        QCOMPARE(ed.edNom->text(), QStringLiteral("1"));
        QCOMPARE(ed.TreeView1->topLevelItem(0)->text(0), QStringLiteral("/media/set1"));
        QVERIFY(!ed.btnPrev->isEnabled());
    }

    // Enter on either page of the editor presses no button: no picture dialog, no scan window.
    void enterPressesNoButton()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(11, nullptr);
        QVERIFY(G().DDM->MainQuery->Locate(QStringLiteral("F_DISKID"), 3));
        const QByteArray picture = c.value(QStringLiteral("select F_IMAGE from T_IMAGE where F_DISKID = 3")).toByteArray();
        TfrmEditDisk ed;
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        for (QPushButton *b : ed.findChildren<QPushButton *>())
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
        c.ui.requests.clear();
        bool scanOpened = false;
        QTimer::singleShot(0, [&] {
            if (auto *scan = qobject_cast<TfrmScan *>(QApplication::activeModalWidget())) {
                scanOpened = true;
                scan->close();
            }
        });
        for (QWidget *page : {ed.tsDisk, ed.tsExtra}) {
            ed.PageControl1->setCurrentWidget(page);
            QTest::keyClick(&ed, Qt::Key_Return);
            QTest::keyClick(&ed, Qt::Key_Enter);
        }
        // The choose button given the focus and then left: still no default.
        ed.cmdChoose->setFocus();
        ed.edName->setFocus();
        QTest::keyClick(ed.edName, Qt::Key_Return);
        QVERIFY(!scanOpened);
        QCOMPARE(c.ui.requests.size(), 0);
        QVERIFY(ed.isVisible());
        QCOMPARE(c.value(QStringLiteral("select F_IMAGE from T_IMAGE where F_DISKID = 3")).toByteArray(), picture);
    }

    // A complete scan not saved is not thrown away without a word: leaving the scan window
    // (Close, the close box, Esc) asks; Yes saves the tree, No drops it, Cancel stays.
    void unsavedScanAsks_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<unsigned>("answer");
        for (const char *leave : {"Close", "close box", "Esc"}) {
            QTest::addRow("%s, Yes", leave) << QString(leave) << unsigned(platform::BtnYes);
            QTest::addRow("%s, No", leave) << QString(leave) << unsigned(platform::BtnNo);
            QTest::addRow("%s, Cancel", leave) << QString(leave) << unsigned(platform::BtnCancel);
        }
    }
    void unsavedScanAsks()
    {
        QFETCH(QString, leave);
        QFETCH(unsigned, answer);
        Catalogue c;
        c.seed();
        QTemporaryDir folder;
        makeFile(folder.filePath(QStringLiteral("Музыка 100%_/one.txt")));
        FakeDrives drives;
        drives.add(folder.path(), QStringLiteral("ext4"), QStringLiteral("MUSIC"), 0x11112222, qint64(1) << 30, 1 << 20);
        platform::Settings().WriteString(QStringLiteral("ScanDisc"), folder.path());
        drive::RunForm(11, nullptr);
        QVERIFY(G().DDM->MainQuery->Locate(QStringLiteral("F_DISKID"), 2));
        G().DDM->ReopenChildren(2);
        // Disk 2 keeps the tree of "/media/docs" until the scan is saved.
        QCOMPARE(treeRootName(c, 2), QStringLiteral("/media/docs"));
        TfrmScan scan;
        scan.show();
        scan.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&scan));
        QTest::mouseClick(scan.cmdScan, Qt::LeftButton);
        QVERIFY(scan.ScanComplete());
        QVERIFY(scan.cmdSave->isEnabled());
        auto doLeave = [&] {
            if (leave == "Close")
                QTest::mouseClick(scan.cmdClose, Qt::LeftButton);
            else if (leave == "close box")
                scan.close();
            else
                QTest::keyClick(&scan, Qt::Key_Escape);
        };
        c.ui.requests.clear();
        c.ui.pushButton(answer);
        doLeave();
        QCOMPARE(c.ui.messages(), QStringList{QStringLiteral("The folder tree scanned has not been saved. Save it now?")});
        QCOMPARE(c.ui.requests.first().buttons, unsigned(platform::BtnYes | platform::BtnNo | platform::BtnCancel));
        QCOMPARE(scan.isVisible(), answer == platform::BtnCancel);
        QCOMPARE(treeRootName(c, 2), answer == platform::BtnYes ? folder.path() : QStringLiteral("/media/docs"));
        if (answer == platform::BtnCancel) {
            // Still there to be saved; once saved, leaving asks no more.
            QTest::mouseClick(scan.cmdSave, Qt::LeftButton);
            QCOMPARE(treeRootName(c, 2), folder.path());
            c.ui.requests.clear();
            doLeave();
            QVERIFY(!scan.isVisible());
            QCOMPARE(c.ui.messages(), QStringList());
        }
        // Asked once, whichever way the window was left.
        c.ui.requests.clear();
        scan.close();
        QCOMPARE(c.ui.messages(), QStringList());
    }

    // A mask the scan refused is not stored: the next window offers the last accepted one.
    void refusedMaskNotStored_data()
    {
        QTest::addColumn<QString>("accepted"); // scanned with first; empty: no scan before
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("stored");
        QTest::newRow("refused after an accepted one") << "*.txt" << "*[abc" << "*.txt";
        QTest::newRow("refused only") << "" << "[z-a]" << "*.doc";
        QTest::newRow("emptied") << "" << "" << "*.doc";
        QTest::newRow("accepted last") << "*[abc" << "*.jpg" << "*.jpg";
    }
    void refusedMaskNotStored()
    {
        QFETCH(QString, accepted);
        QFETCH(QString, refused);
        QFETCH(QString, stored);
        Catalogue c;
        c.seed();
        QTemporaryDir tree;
        makeFile(tree.filePath(QStringLiteral("a.txt")));
        FakeDrives drives;
        drives.add(tree.path(), QStringLiteral("ext4"), QStringLiteral("X"), 1, 1 << 20, 1 << 19);
        platform::Settings().WriteString(QStringLiteral("ScanDisc"), tree.path());
        platform::Settings().WriteString(QStringLiteral("ScanMask"), QStringLiteral("*.doc"));
        drive::RunForm(11, nullptr);
        {
            TfrmScan scan;
            scan.show();
            QCOMPARE(scan.edMask->text(), QStringLiteral("*.doc"));
            for (const QString &mask : {accepted, refused}) {
                if (mask.isEmpty() && &mask == &accepted)
                    continue;
                scan.edMask->setText(mask);
                c.ui.requests.clear();
                QTest::mouseClick(scan.cmdScan, Qt::LeftButton);
            }
            // The last mask was refused with a message unless it is the one stored.
            QCOMPARE(c.ui.requests.size(), refused == stored ? 0 : 1);
            QTest::mouseClick(scan.cmdClose, Qt::LeftButton);
        }
        QCOMPARE(platform::Settings().ReadString(QStringLiteral("ScanMask"), QString()), stored);
        {
            TfrmScan scan;
            QCOMPARE(scan.edMask->text(), stored);
        }
    }

    // The delete question names how many disks lose their category; Cancel keeps everything.
    void categoryDeleteQuestion_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("question");
        QTest::newRow("S with A, B, C and D below: four disks")
            << "S" << "Delete the category \"S\" with all its sub-categories? 4 disks filed under them lose their category.";
        QTest::newRow("no disks") << "C" << "Delete the category \"C\" with all its sub-categories?";
    }
    void categoryDeleteQuestion()
    {
        QFETCH(QString, category);
        QFETCH(QString, question);
        Catalogue c;
        c.seed();
        drive::RunForm(12, nullptr);
        TSprFormData *spr = G().SprForm;
        const auto found = spr->DBTreeView1->findItems(category, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        spr->DBTreeView1->setCurrentItem(found.first());
        c.ui.pushButton(platform::BtnCancel);
        c.ui.requests.clear();
        spr->mDelete->trigger();
        QCOMPARE(c.ui.messages(), QStringList{question});
        QCOMPARE(c.count(QStringLiteral("T_CATEGORY")), 6);
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_DISKS where F_CATEGORYID is not null")).toInt(), 5);
    }

    // Under the category tree: the current category's name and image, changed there; a category
    // dragged onto another one moves under it.
    void categoryNameImageAndDrag()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(12, nullptr);
        TSprFormData *spr = G().SprForm;
        QVERIFY(QTest::qWaitForWindowExposed(spr));
        auto node = [&](const QString &text) {
            const auto found = spr->DBTreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
            return found.isEmpty() ? nullptr : found.first();
        };
        spr->DBTreeView1->setCurrentItem(node(QStringLiteral("A")));
        QCOMPARE(spr->eCatName->text(), QStringLiteral("A"));
        QVERIFY(spr->cbCatImage->count() >= 8);
        // The drop-down shows every picture whole: each at the one size its row is made for.
        spr->cbCatImage->setFocus();
        QTest::keyClick(spr->cbCatImage, Qt::Key_F4);
        QTRY_VERIFY(spr->cbCatImage->view()->isVisible());
        const QSize picture = spr->cbCatImage->iconSize();
        for (int i = 0; i < spr->cbCatImage->count(); ++i) {
            QCOMPARE(spr->cbCatImage->itemIcon(i).availableSizes(), QList<QSize>{picture});
            const QRect row = spr->cbCatImage->view()->visualRect(spr->cbCatImage->model()->index(i, 0));
            QVERIFY2(row.height() >= picture.height(), qPrintable(QString::number(i)));
        }
        QTest::keyClick(spr->cbCatImage->view(), Qt::Key_Escape);
        QTRY_VERIFY(!spr->cbCatImage->view()->isVisible());
        spr->eCatName->setFocus();
        spr->eCatName->selectAll();
        typeText(spr->eCatName, QStringLiteral("Архив 100%_"));
        spr->cbCatImage->setFocus(); // leaving the name stores it
        QCOMPARE(c.rows(QStringLiteral("select F_CATEGORYNAME from T_CATEGORY where F_CATEGORYID = 2")),
                 QStringList{"Архив 100%_"});
        spr->cbCatImage->setCurrentIndex(3);
        emit spr->cbCatImage->activated(3);
        QCOMPARE(c.rows(QStringLiteral("select F_CATIMAGEID from T_CATEGORY where F_CATEGORYID = 2")), QStringList{"3"});
        trees::TTreeNode *a = node(QStringLiteral("Архив 100%_"));
        QVERIFY(a);
        QCOMPARE(trees::NodeImageIndex(a), 3);
        // Moving between categories: the number with its own image.
        spr->DBTreeView1->setCurrentItem(node(QStringLiteral("S")));
        QCOMPARE(spr->cbCatImage->currentText(), QStringLiteral("0"));
        QCOMPARE(spr->cbCatImage->currentIndex(), 0);
        spr->DBTreeView1->setCurrentItem(a);
        QCOMPARE(spr->cbCatImage->currentText(), QStringLiteral("3"));
        QCOMPARE(spr->cbCatImage->currentIndex(), 3);

        // A (with B and C below it) dragged onto X.
        QVERIFY(spr->DBTreeView1->DropNode(node(QStringLiteral("Фильмы")), a, false));
        QCOMPARE(c.rows(QStringLiteral("select F_PARENTCATID from T_CATEGORY where F_CATEGORYID in (2, 4, 5) order by 1")),
                 (QStringList{"2", "4", "6"}));
        // Never under its own sub-category.
        QVERIFY(!spr->DBTreeView1->DropNode(node(QStringLiteral("C")), node(QStringLiteral("Архив 100%_")), false));
        QCOMPARE(c.value(QStringLiteral("select F_PARENTCATID from T_CATEGORY where F_CATEGORYID = 2")).toInt(), 6);
    }

    // The one character kept for a drive: a drive letter where the drive has one.
    void driveLetter_data()
    {
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("letter");
        QTest::newRow("letter and colon") << "c:" << "C";
        QTest::newRow("with a backslash") << "D:\\" << "D";
        QTest::newRow("with a slash") << "e:/" << "E";
        QTest::newRow("root") << "/" << "";
        QTest::newRow("mount point") << "/media/user/USB" << "";
        QTest::newRow("one-letter folder") << "/mnt/c" << "";
        QTest::newRow("empty") << "" << "";
    }
    void driveLetter()
    {
        QFETCH(QString, drive);
        QFETCH(QString, letter);
        QCOMPARE(DriveLetter(drive), letter);
    }

    // Long names in the editor's tree show their whole text as a tooltip.
    void editorTreeTooltips()
    {
        Catalogue c;
        c.seed();
        const QString longName = QStringLiteral("Очень длинное имя файла, которое не помещается в колонку дерева 100%_.txt");
        c.exec({"delete from T_STRUCTURE where F_DISKID = 1"});
        c.storeTree(1, makeTree(QStringLiteral("/media/long"), {{"Папка/", 0}, {longName.toUtf8().constData(), 5}}));
        drive::RunForm(11, nullptr);
        QVERIFY(G().DDM->MainQuery->Locate(QStringLiteral("F_DISKID"), 1));
        TfrmEditDisk ed;
        QTreeWidgetItem *top = ed.TreeView1->topLevelItem(0);
        QCOMPARE(childNames(top), (QStringList{"Папка", longName}));
        QCOMPARE(top->child(1)->toolTip(0), longName);
        QCOMPARE(top->toolTip(0), QStringLiteral("/media/long"));
    }

    // List rows are never lower than the user's font needs; the stored height stays as set.
    void listRowsGrowWithFont()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(10, nullptr);
        TDataForm *main = G().DataForm;
        QVERIFY(main);
        platform::widgets::TDBGrid *grid = main->gDiskList;
        grid->SetRowHeight(15);
        QFont f = main->font();
        f.setPointSize(12);
        main->setFont(f);
        QVERIFY(grid->verticalHeader()->defaultSectionSize() > QFontMetrics(grid->font()).height());
        QCOMPARE(grid->RowHeight(), 15);
        f.setPointSize(6);
        main->setFont(f);
        QCOMPARE(grid->verticalHeader()->defaultSectionSize(), std::max(15, QFontMetrics(grid->font()).height() + 4));
    }

    // One Esc in the lending dialog closes it as Cancel, also while a state is being typed.
    void lendingEscapeCancels()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(10, nullptr);
        QVERIFY(G().DDM->MainQuery->Locate(QStringLiteral("F_DISKID"), 1));
        const QStringList before = c.rows(QStringLiteral("select * from T_DISKS where F_DISKID = 1"));
        TStateForm dlg(G().DataForm);
        QCOMPARE(platform::helpContextOf(&dlg), 2087);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.DBLookupComboBox1->setFocus();
        typeText(dlg.DBLookupComboBox1->lineEdit(), QStringLiteral("Нов"));
        c.ui.requests.clear();
        QTest::keyClick(dlg.DBLookupComboBox1->lineEdit(), Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(c.ui.requests.size(), 0); // no question about adding the typed state
        QCOMPARE(c.rows(QStringLiteral("select * from T_DISKS where F_DISKID = 1")), before);
        QCOMPARE(c.count(QStringLiteral("STATES")), 2);
    }
};

QTEST_MAIN(TestDiskEditing)
#include "test_disk_editing.moc"
