// The disk catalogue's windows on a fixture catalogue: the scan window on a temporary folder
// tree and with the volume data of a FAT image, the disk editor with its members and stored
// trees, the reference lists and the lending dialog.
#include "disks/DiskLogic.h"
#include "fixtures/DiskFixture.h"
#include "fixtures/StatementCount.h"

#include "disks/DiskInfo.h"
#include "disks/UData.h"
#include "disks/UEditDisk.h"
#include "disks/UScan.h"
#include "disks/USpr.h"
#include "disks/UState.h"
#include "platform/core/Settings.h"
#include "platform/system/Volumes.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "trees/DBTreeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace drive;
using namespace disktest;

class TestDiskWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(!G().DDM); }
    void cleanup() { drive::DestroyForm(); }

    // Opening the window runs the list statement once and reads no child table whole: each
    // is read for the current record only.
    void openingReadsTheListOnce()
    {
        Catalogue c;
        c.seed();
        cataloguetest::StatementCount run;
        drive::RunForm(10, nullptr);
        QVERIFY(G().DataForm);
        const QString fault = run.openingFault(DiskListStatement().Select(), {"T_STRUCTURE", "T_IMAGE", "CROSSPARAM"});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void scanFolderAndSave()
    {
        Catalogue c;
        c.seed();
        QTemporaryDir tree;
        makeFile(tree.filePath(QStringLiteral("Фото/отпуск.jpg")), QByteArray(2048, 'x'));
        makeFile(tree.filePath(QStringLiteral("docs/readme.doc")), "hello");
        makeFile(tree.filePath(QStringLiteral("noext")));
        QDir().mkpath(tree.filePath(QStringLiteral("empty")));
        QTemporaryDir other;
        FakeDrives drives;
        drives.add(tree.path(), QStringLiteral("ext4"), QStringLiteral("ДАННЫЕ"), 0x12345678, qint64(10) << 30, qint64(3) << 30);
        drives.add(other.path(), QStringLiteral("FAT32"), QStringLiteral("OTHER"), 0xCAFEBABE, qint64(1) << 30, 0);
        platform::Settings().WriteString(QStringLiteral("ScanDisc"), tree.path());
        drive::RunForm(11, nullptr);
        TDDM *dm = G().DDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("F_DISKID"), 2));
        {
            TfrmScan scan;
            QCOMPARE(scan.windowTitle(), QStringLiteral("Disk scan"));
            QCOMPARE(scan.cbDrive->currentText(), tree.path());
            QCOMPARE(scan.SerialValue->text(), QStringLiteral("1234-5678"));
            QCOMPARE(scan.LabelValue->text(), QStringLiteral("ДАННЫЕ"));
            QCOMPARE(scan.SizeValue->text(), QStringLiteral("10240 MB"));
            QCOMPARE(scan.FreeValue->text(), QStringLiteral("3072 MB"));
            QCOMPARE(scan.TypeValue->text(), QStringLiteral("Removable"));
            QVERIFY(!scan.cmdSave->isEnabled()); // nothing scanned yet
            scan.cmdScanClick();
            QVERIFY(scan.ScanComplete());
            QVERIFY(scan.cmdSave->isEnabled());
            // The default mask "*.*" takes files without a dot too.
            QCOMPARE(treeNames(scan.Root), (QStringList{"docs", "docs/readme.doc", "empty", "noext", "Фото", "Фото/отпуск.jpg"}));
            QCOMPARE(scan.Root.Size, 2048 + 5 + 1); // noext holds one byte
            // Another drive chosen after the scan: the scanned one's data are saved.
            scan.cbDrive->setCurrentText(other.path());
            QCOMPARE(scan.LabelValue->text(), QStringLiteral("OTHER"));
            scan.cmdSaveClick();
        }
        QCOMPARE(c.rows(QStringLiteral("select F_DISKSERIE, F_LABEL, F_DISKSIZE, F_DISKFREE, F_DISKFS, F_DISKTYPE from T_DISKS where F_DISKID = 2")),
                 QStringList{"1234-5678|ДАННЫЕ|10485760|3145728|ext4|2"});
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_STRUCTURE where F_DISKID = 2")).toInt(), 1);
        TFileUnit saved;
        UnpackTree(c.value(QStringLiteral("select F_DISKSTRU from T_STRUCTURE where F_DISKID = 2")).toByteArray(), saved);
        QCOMPARE(saved.Name, tree.path());
        QCOMPARE(treeNames(saved), (QStringList{"docs", "docs/readme.doc", "empty", "noext", "Фото", "Фото/отпуск.jpg"}));
        // The settings are written back on close.
        platform::Settings st;
        QCOMPARE(st.ReadString(QStringLiteral("ScanDisc"), QString()), other.path());
        QCOMPARE(st.ReadString(QStringLiteral("ScanMask"), QString()), QStringLiteral("*.*"));
    }

    void scanFatImageVolume()
    {
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {"/usr/sbin", "/sbin", "/usr/bin"});
        if (mkfs.isEmpty())
            QSKIP("mkfs.fat is not available");
        Catalogue c;
        c.seed();
        QTemporaryDir work;
        const QString image = work.filePath(QStringLiteral("fat.img"));
        QProcess p;
        p.start(mkfs, {"-C", "-i", "11DD026F", "-n", "LABEL", image, "1440"});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        const QString content = work.filePath(QStringLiteral("content"));
        makeFile(content + QStringLiteral("/game/setup.exe"), QByteArray(100, 'x'));
        FakeDrives drives;
        // The volume data come from the image file, as the volume reader reads a device.
        TDiskInfo::VolumeSource() = [&](const QString &d) {
            platform::VolumeData v;
            platform::VolumeIdent id;
            if (d != content || !platform::identifyVolumeFile(image, id))
                return v;
            v.found = true;
            v.mountPoint = d;
            v.fileSystem = id.fileSystem;
            v.label = id.label;
            v.serial = id.serial;
            v.kind = platform::DriveKind::Removable;
            v.total = QFileInfo(image).size();
            v.free = v.total / 2;
            return v;
        };
        TDiskInfo::DriveSource() = [&] { return QStringList{content}; };
        drive::RunForm(11, nullptr);
        QVERIFY(G().DDM->MainQuery->Locate(QStringLiteral("F_DISKID"), 6));
        {
            TfrmScan scan;
            QCOMPARE(scan.SerialValue->text(), QStringLiteral("11DD-026F"));
            QCOMPARE(scan.LabelValue->text(), QStringLiteral("LABEL"));
            QCOMPARE(scan.FSValue->text(), QStringLiteral("FAT"));
            scan.cmdScanClick();
            scan.cmdSaveClick();
        }
        QCOMPARE(c.rows(QStringLiteral("select F_DISKSERIE, F_LABEL, F_DISKFS, F_DISKSIZE from T_DISKS where F_DISKID = 6")),
                 QStringList{"11DD-026F|LABEL|FAT|1440"});
    }

    void stopAndCloseWhileScanning()
    {
        Catalogue c;
        c.seed();
        QTemporaryDir tree;
        for (int i = 0; i < 50; ++i)
            makeFile(tree.filePath(QStringLiteral("d%1/f%2.txt").arg(i % 5).arg(i)));
        FakeDrives drives;
        drives.add(tree.path(), QStringLiteral("ext4"), QStringLiteral("X"), 1, 1 << 20, 1 << 19);
        platform::Settings().WriteString(QStringLiteral("ScanDisc"), tree.path());
        drive::RunForm(11, nullptr);
        {
            TfrmScan scan;
            QTimer::singleShot(0, &scan, [&] {
                QVERIFY(scan.Scanning());
                QVERIFY(!scan.cmdScan->isEnabled() && !scan.cmdClose->isEnabled() && !scan.cmdSave->isEnabled());
                scan.cmdStopClick();
            });
            scan.cmdScanClick();
            QVERIFY(!scan.ScanComplete());
            QVERIFY(scan.cmdSave->isEnabled()); // what was found can be saved
            QVERIFY(scan.cmdScan->isEnabled());
        }
        {
            TfrmScan scan;
            scan.show();
            scan.edMask->setText(QStringLiteral("*.dat"));
            bool closedDuringWalk = false;
            QTimer::singleShot(0, &scan, [&] {
                scan.close();
                closedDuringWalk = scan.isVisible() && scan.Scanning();
            });
            scan.cmdScanClick();
            QVERIFY(closedDuringWalk);
            QVERIFY(!scan.isVisible()); // closed once the walk returned
        }
        platform::Settings st;
        QCOMPARE(st.ReadString(QStringLiteral("ScanMask"), QString()), QStringLiteral("*.dat"));
    }

    // Stop keeps what the scan found; Save stores it marked incomplete, the status line and the
    // editor say so, and a complete scan saved later clears the mark.
    void stoppedScanIsSaved()
    {
        Catalogue c;
        c.seed();
        QTemporaryDir tree;
        for (int i = 0; i < 300; ++i)
            makeFile(tree.filePath(QStringLiteral("Папка %1/f%2 50%_'x'.txt").arg(i % 3).arg(i)));
        FakeDrives drives;
        drives.add(tree.path(), QStringLiteral("ext4"), QStringLiteral("USB"), 0xABCD0001, qint64(1) << 30, qint64(1) << 29);
        platform::Settings().WriteString(QStringLiteral("ScanDisc"), tree.path());
        drive::RunForm(11, nullptr);
        TDDM *dm = G().DDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("F_DISKID"), 2));
        QStringList found;
        {
            TfrmScan scan;
            scan.show();
            // Stop is pressed the first time the walk lets the window handle its events.
            QTimer::singleShot(0, &scan, [&] { QTest::mouseClick(scan.cmdStop, Qt::LeftButton); });
            QTest::mouseClick(scan.cmdScan, Qt::LeftButton);
            QVERIFY(!scan.ScanComplete());
            QVERIFY(scan.cmdSave->isEnabled());
            QCOMPARE(scan.StatusLine->text(),
                     QStringLiteral("Scan stopped: %1 files and %2 folders found; the folder tree is incomplete.")
                         .arg(scan.Root.Files)
                         .arg(scan.Root.Folders));
            found = treeNames(scan.Root);
            QTest::mouseClick(scan.cmdSave, Qt::LeftButton);
            QCOMPARE(scan.StatusLine->text(),
                     QStringLiteral("The folder tree has been saved, marked as incomplete: the scan was stopped."));
            QTest::mouseClick(scan.cmdClose, Qt::LeftButton);
        }
        QCOMPARE(c.rows(QStringLiteral("select F_LABEL, F_DISKFS from T_DISKS where F_DISKID = 2")), QStringList{"USB|ext4"});
        const QByteArray stored = c.value(QStringLiteral("select F_DISKSTRU from T_STRUCTURE where F_DISKID = 2")).toByteArray();
        QVERIFY(!stored.isEmpty());
        TFileUnit saved;
        UnpackTree(stored, saved);
        QCOMPARE(treeNames(saved), found);
        const QString marked = tree.path() + QStringLiteral("   [incomplete: the scan was stopped]");
        {
            TfrmEditDisk ed;
            QCOMPARE(ed.TreeView1->topLevelItem(0)->text(0), marked);
        }
        // Scanned again to the end and saved: the mark is gone.
        {
            TfrmScan scan;
            scan.show();
            QTest::mouseClick(scan.cmdScan, Qt::LeftButton);
            QVERIFY(scan.ScanComplete());
            QCOMPARE(scan.StatusLine->text(), QStringLiteral("Scan complete: 300 files, 3 folders."));
            QTest::mouseClick(scan.cmdSave, Qt::LeftButton);
            QCOMPARE(scan.StatusLine->text(), QStringLiteral("The folder tree has been saved."));
        }
        {
            TfrmEditDisk ed;
            QCOMPARE(ed.TreeView1->topLevelItem(0)->text(0), tree.path());
            QCOMPARE(ed.TreeView1->topLevelItem(0)->childCount(), 3);
        }
    }

    void editorMembersAndTrees()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(11, nullptr);
        TDDM *dm = G().DDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("F_DISKID"), 3));
        {
            TfrmEditDisk ed;
            QCOMPARE(ed.windowTitle(), QStringLiteral("Set of three"));
            QCOMPARE(ed.TreeView1->topLevelItemCount(), 1);
            QCOMPARE(ed.TreeView1->topLevelItem(0)->text(0), QStringLiteral("/media/set1"));
            QCOMPARE(childNames(ed.TreeView1->topLevelItem(0)), QStringList{"part1"});
            QVERIFY(!ed.btnPrev->isEnabled());
            QVERIFY(ed.btnNext->isEnabled());
            QVERIFY(!ed.btnNew->isEnabled()); // three of three
            ed.btnNextClick();
            QCOMPARE(ed.TreeView1->topLevelItem(0)->text(0), QStringLiteral("/media/set2"));
            QVERIFY(ed.btnPrev->isEnabled());
            ed.btnNextClick();
            QCOMPARE(ed.TreeView1->topLevelItem(0)->text(0), QStringLiteral("/media/set3"));
            QVERIFY(!ed.btnNext->isEnabled());
            // Expanding loads the children.
            QTreeWidgetItem *part3 = ed.TreeView1->topLevelItem(0)->child(0);
            QCOMPARE(part3->childCount(), 0);
            part3->setExpanded(true);
            QCOMPARE(childNames(part3), QStringList{"third.bin"});
        }
        // A broken tree: its message, and the window works.
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("F_DISKID"), 7));
        c.ui.requests.clear();
        {
            TfrmEditDisk ed;
            QCOMPARE(ed.TreeView1->topLevelItemCount(), 0);
            QCOMPARE(c.ui.requests.size(), 1);
            QVERIFY(c.ui.requests.first().text.startsWith(QStringLiteral("Error loading the folder tree: ")));
        }
    }

    void editorTreeOrder()
    {
        Catalogue c;
        c.seed();
        c.exec({"delete from T_STRUCTURE where F_DISKID = 1"});
        c.storeTree(1, makeTree(QStringLiteral("/r"), {{"b.txt", 1}, {"a dir/x", 1}, {"Z.txt", 1}, {"A dir/y", 1},
                                                       {"empty/", 0}, {"Яблоко.txt", 1}}));
        drive::RunForm(11, nullptr);
        QVERIFY(G().DDM->MainQuery->Locate(QStringLiteral("F_DISKID"), 1));
        TfrmEditDisk ed;
        QTreeWidgetItem *top = ed.TreeView1->topLevelItem(0);
        // Folders first; names by byte value, so upper case before lower case.
        QCOMPARE(childNames(top), (QStringList{"A dir", "a dir", "empty", "Z.txt", "b.txt", "Яблоко.txt"}));
        QTreeWidgetItem *empty = top->child(2);
        QCOMPARE(empty->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
        QCOMPARE(top->child(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    }

    void editorNewMember()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(11, nullptr);
        TDDM *dm = G().DDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("F_DISKID"), 1));
        TfrmEditDisk ed;
        QVERIFY(!ed.btnPrev->isEnabled() && !ed.btnNext->isEnabled() && !ed.btnNew->isEnabled());
        ed.edCount->setValue(3);
        emit ed.edCount->editingFinished();
        QVERIFY(ed.btnNew->isEnabled());
        QCOMPARE(c.value(QStringLiteral("select F_DISKCOUNT from T_DISKS where F_DISKID = 1")).toInt(), 3);
        c.ui.pushButton(platform::BtnCancel);
        ed.btnNewClick();
        QCOMPARE(dm->qChildDisk->RecordCount(), 1);
        c.ui.pushButton(platform::BtnOk);
        ed.btnNewClick();
        QCOMPARE(c.rows(QStringLiteral("select F_DISKNOM from T_DISKS where F_MAINDISKID = 1")), QStringList{"2"});
        QCOMPARE(dm->qChildDisk->RecordCount(), 2);
        QVERIFY(ed.btnNew->isEnabled());
        c.ui.pushButton(platform::BtnOk);
        ed.btnNewClick();
        QVERIFY(!ed.btnNew->isEnabled());
        // A member without a tree: empty and without a message.
        c.ui.requests.clear();
        ed.btnNextClick();
        QCOMPARE(ed.TreeView1->topLevelItemCount(), 0);
        QCOMPARE(c.ui.requests.size(), 0);
    }

    void stateRule_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("dated");
        QTest::newRow("default state clears the date") << 1 << false;
        QTest::newRow("another state: today") << 2 << true;
    }
    void stateRule()
    {
        QFETCH(int, state);
        QFETCH(bool, dated);
        Catalogue c;
        c.seed();
        platform::Settings().WriteInteger(QStringLiteral("DefaultDataState"), 1);
        drive::RunForm(10, nullptr);
        TDDM *dm = G().DDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("F_DISKID"), 2));
        {
            TStateForm dlg(G().DataForm);
            dlg.DBLookupComboBox1->SetKeyValue(state);
            dlg.DBLookupComboBox1Click();
            dlg.cmdOkClick();
        }
        QCOMPARE(c.rows(QStringLiteral("select F_STATEID, F_DATERETURN from T_DISKS where F_DISKID = 2")),
                 QStringList{QStringLiteral("%1|%2").arg(state).arg(dated ? QDate::currentDate().toString(Qt::ISODate) : "-")});
        // Cancel leaves the disk as it was.
        {
            TStateForm dlg(G().DataForm);
            dlg.DBLookupComboBox1->SetKeyValue(state == 1 ? 2 : 1);
            dlg.DBLookupComboBox1Click();
            dlg.cmdCancelClick();
        }
        QCOMPARE(c.rows(QStringLiteral("select F_STATEID from T_DISKS where F_DISKID = 2")), QStringList{QString::number(state)});
    }

    void referenceLists()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(12, nullptr);
        TSprFormData *spr = G().SprForm;
        QVERIFY(spr && spr->isVisible());
        QCOMPARE(spr->windowTitle(), QStringLiteral("Computer media reference lists"));
        QCOMPARE(spr->lblCount->text(), QStringLiteral("6"));
        QVERIFY(spr->HandleKey(Qt::Key_2, Qt::ControlModifier));
        QCOMPARE(spr->PageControl1->currentWidget(), spr->tsStates);
        QCOMPARE(spr->lblCount->text(), QStringLiteral("2"));
        QVERIFY(!spr->HandleKey(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier));
        QVERIFY(!spr->cmdAdd->isEnabled());
        spr->eName->setText(QStringLiteral("Петров 100%_"));
        QVERIFY(spr->cmdAdd->isEnabled());
        spr->cmdAddClick();
        QCOMPARE(c.value(QStringLiteral("select count(*) from STATES where NAME = 'Петров 100%_'")).toInt(), 1);
        QCOMPARE(spr->lblCount->text(), QStringLiteral("3"));

        // Categories: a sub-category, then S deleted with everything below it in one go.
        spr->HandleKey(Qt::Key_1, Qt::ControlModifier);
        const auto s = spr->DBTreeView1->findItems(QStringLiteral("S"), Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!s.isEmpty());
        spr->DBTreeView1->setCurrentItem(s.first());
        spr->mAddChildClick();
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_CATEGORY where F_PARENTCATID = 1")).toInt(), 3);
        spr->DBTreeView1->setCurrentItem(spr->DBTreeView1->findItems(QStringLiteral("S"), Qt::MatchExactly | Qt::MatchRecursive).first());
        c.ui.pushButton(platform::BtnOk);
        spr->mDeleteClick();
        QCOMPARE(c.rows(QStringLiteral("select F_CATEGORYNAME from T_CATEGORY")), QStringList{"Фильмы"});
        QCOMPARE(c.rows(QStringLiteral("select F_DISKID from T_DISKS where F_CATEGORYID is not null")), QStringList{"6"});
        QCOMPARE(spr->lblCount->text(), QStringLiteral("1"));
    }

    void parameterValuesAndCascade()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(11, nullptr);
        TDDM *dm = G().DDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("F_DISKID"), 3));
        {
            TfrmEditDisk ed;
            // The value column offers the values of the row's parameter.
            QCOMPARE(ed.gParams->Column(QStringLiteral("ParamValue")).PickList, (QStringList{"хорошее", "плохое"}));
        }
        // A refused delete leaves the parameter and everything of it.
        c.exec({"create trigger keep_param before delete on PARAMETERS begin select raise(abort, 'refused'); end"});
        QVERIFY(dm->tblParams->Locate(QStringLiteral("ID"), 1));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm->DeleteParam());
        QCOMPARE(c.value(QStringLiteral("select count(*) from PARAMSVALUE")).toInt(), 2);
        QCOMPARE(c.value(QStringLiteral("select count(*) from CROSSPARAM")).toInt(), 2);
        c.exec({"drop trigger keep_param"});
        QVERIFY(dm->DeleteParam());
        QCOMPARE(c.value(QStringLiteral("select count(*) from PARAMETERS")).toInt(), 0);
        QCOMPARE(c.value(QStringLiteral("select count(*) from PARAMSVALUE")).toInt(), 0);
        QCOMPARE(c.value(QStringLiteral("select count(*) from CROSSPARAM")).toInt(), 0);
    }

    void referenceListsAddToEmptyTree()
    {
        Catalogue c;
        drive::RunForm(12, nullptr);
        TSprFormData *spr = G().SprForm;
        spr->mAddChildClick(); // nothing selected: nothing
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_CATEGORY")).toInt(), 0);
        spr->eName->setText(QStringLiteral("Игры"));
        spr->cmdAddClick();
        QCOMPARE(c.rows(QStringLiteral("select F_CATEGORYNAME, F_PARENTCATID from T_CATEGORY")), QStringList{"Игры|0"});
    }
};

QTEST_MAIN(TestDiskWindows)
#include "test_disk_windows.moc"
