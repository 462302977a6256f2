// The disk catalogue on a fixture catalogue: entry points and modes, the category filter and its
// order, set deletion without orphans, new numbers, and the search over stored trees.
#include "fixtures/DiskFixture.h"
#include "kit/catalogue/CatalogueData.h"

#include "disks/DiskLogic.h"
#include "disks/DiskSearch.h"
#include "disks/TreeSearch.h"
#include "disks/UData.h"
#include "disks/UEditDisk.h"
#include "disks/UFind.h"
#include "platform/core/PluginContract.h"
#include "platform/core/Settings.h"
#include "platform/widgets/DBGrid.h"
#include "trees/DBTreeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QStatusBar>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>

using namespace drive;
using namespace disktest;

namespace {

// The disks in the list, sorted.
QList<qint64> listIds(TQuery *q) { return cataloguetest::sorted(cataloguetest::listIds(*q, QStringLiteral("F_DISKID"))); }

// Exact, recursive match on item text; the first item found is returned, or null when none
// matches.
trees::TTreeNode *findNode(trees::TDBTreeView *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Names found by the search core, sorted.
QStringList searchNames(TSession &s, const QList<TSearchDisk> &disks, const QString &text, int flags,
                        QStringList *errors = nullptr)
{
    // Sorted before returning, so the comparison does not depend on the order of disks or nodes.
    QStringList names;
    TStoredTreeSearch search(s);
    search.OnHit = [&](const TSearchHit &h) { names << h.Disk.Name + QStringLiteral(": ") + h.Node.Name; };
    // The error callback only collects the disk's display name, and only when a list was passed.
    search.OnError = [&](const TSearchDisk &disk, int, const QString &) {
        if (errors)
            *errors << disk.Name;
    };
    search.Run(disks, text, flags);
    names.sort();
    return names;
}

QList<TSearchDisk> allDisks()
{
    // Display names, not the stored ones. Disk 7 is the unreadable tree, labelled "Broken".
    // Members 4 and 5 are not listed; the search reaches them through set 3, as the "every member
    // of a set" row shows.
    return {{1, QStringLiteral("Архив")}, {2, QStringLiteral("Docs")}, {3, QStringLiteral("Set")},
            {6, QStringLiteral("Фильмы")}, {7, QStringLiteral("Broken")}};
}

} // namespace

class TestDiskCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Each test has to start with no data module left over from an earlier one.
    void init() { QVERIFY(!G().DDM); }
    // Each test also ends with the window and the data module torn down.
    void cleanup() { drive::DestroyForm(); }

    void runFormModesAndDestroy()
    {
        Catalogue c;
        c.seed();
        // A destroy before any RunForm must be harmless and leave G().DDM null.
        drive::DestroyForm(); // without an earlier RunForm: nothing
        QVERIFY(!G().DDM);
        QProgressBar bar;
        bar.setRange(0, 100);
        int moves = 0;
        connect(&bar, &QProgressBar::valueChanged, this, [&] { ++moves; });
        drive::RunForm(11, &bar); // another mode: the data module only
        TDDM *dm = G().DDM;
        QVERIFY(dm && dm->Opened());
        QVERIFY(!G().DataForm);
        // The bar has to move more than five times while opening, then end back at 0.
        QVERIFY(moves > 5);
        QCOMPARE(bar.value(), 0);
        QCOMPARE(dm->MainQuery->RecordCount(), 5); // main disks only
        for (TDataSet *ds : std::initializer_list<TDataSet *>{dm->tblCategory, dm->tblStates, dm->tblPlace, dm->tblParams,
                                                              dm->tblParamValue, dm->tblDisk})
            QVERIFY2(ds->Active(), qPrintable(ds->objectName()));
        // A set's members, parameters, trees and pictures are read for the disk editor only.
        const std::initializer_list<TDataSet *> members{dm->tblCrParams, dm->qChildDisk, dm->tblDiskStru, dm->tblImage};
        for (TDataSet *ds : members)
            QVERIFY2(!ds->Active(), qPrintable(ds->objectName()));
        dm->OpenMemberData();
        for (TDataSet *ds : members)
            QVERIFY2(ds->Active(), qPrintable(ds->objectName()));
        // The progress runs over these components in this order; fields do not count.
        QStringList names;
        // Only the data module's components count, and their order is the order the progress bar
        // steps through.
        for (QObject *o : dm->Components())
            names << o->objectName();
        QCOMPARE(names.join(QLatin1Char(' ')),
                 QStringLiteral("Main_Sess MainQuery dsMain tblCategory dsCategory Language TMPQuery tblStates dsStates "
                                "tblPlace dsPlace tblParams dsParams dsParamValue dsCrParams tblParamValue dsDisk "
                                "tblCrParams tblDisk qChildDisk dsChildDisk tblDiskStru dsDiskStru tblImage dsImage"));

        drive::RunForm(10, nullptr);
        TDataForm *form = G().DataForm;
        QVERIFY(form && form->isVisible());
        // A second RunForm reuses the open window and data module instead of building new ones.
        drive::RunForm(10, nullptr);
        QCOMPARE(G().DataForm, form);
        QCOMPARE(G().DDM, dm);
        QCOMPARE(form->windowTitle(), QStringLiteral("Computer media"));
        // The five main disks are 1, 2, 3, 6 and 7; set members are not counted.
        QCOMPARE(form->lblCount->text(), QStringLiteral("5"));

        // The QPointer turns null once DestroyForm deletes the form, which proves the window was
        // destroyed and not just hidden.
        QPointer<TDataForm> watch(form);
        drive::DestroyForm();
        QVERIFY(!watch && !G().DDM && !G().DataFormCreated);
        // After a destroy, a new RunForm has to build everything again.
        drive::RunForm(10, nullptr);
        QVERIFY(G().DataForm && G().DDM);
    }

    void moduleEntryPoints()
    {
        Catalogue c;
        // Loads the built plugin library by path and resolves three exported entry points by their
        // contract names.
        QLibrary lib(QStringLiteral(CATALOG_BIN_DIR "/pln_drive.so"));
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        auto type = reinterpret_cast<TGetTypeDLL>(lib.resolve(platform::plugin::kGetTypeDLL));
        auto name = reinterpret_cast<TGetNameDLL>(lib.resolve(platform::plugin::kGetNameDLL));
        auto destroy = reinterpret_cast<TDestroyForm>(lib.resolve(platform::plugin::kDestroyForm));
        QVERIFY(type && name && destroy);
        // A zeroed buffer receives each answer, which readShortString decodes.
        unsigned char buf[256] = {};
        type(buf);
        QCOMPARE(platform::plugin::readShortString(buf), QStringLiteral("4"));
        name(buf);
        QCOMPARE(platform::plugin::readShortString(buf), QStringLiteral("mDLL4"));
        // Called with no window open; the library must still unload afterwards.
        destroy();
        QVERIFY(lib.unload());
    }

    void setMembersWithCachedUpdates()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(11, nullptr);
        TDDM *dm = G().DDM;
        dm->OpenMemberData(); // as the disk editor does
        // Moving the main list to set 3 makes qChildDisk show that set: disk 3 first (member
        // number 1), then members 4 and 5.
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("F_DISKID"), 3));
        TQuery *q = dm->qChildDisk;
        QCOMPARE(q->RecordCount(), 3);
        QCOMPARE(q->FieldValue(QStringLiteral("F_DISKNOM")).toInt(), 1);
        // Moves to the second member, which is disk 4, and changes its label.
        q->Next();
        q->Edit();
        q->FieldByName(QStringLiteral("F_LABEL"))->AsString = QStringLiteral("МЕТКА");
        q->Post();
        // Kept until the query closes, then on disk before the next statement.
        QVERIFY(c.value(QStringLiteral("select F_LABEL from T_DISKS where F_DISKID = 4")).isNull());
        // Reopening the children query applies the cached change, so the label reaches disk 4's
        // row.
        dm->ReopenChildren();
        QCOMPARE(c.value(QStringLiteral("select F_LABEL from T_DISKS where F_DISKID = 4")).toString(), QStringLiteral("МЕТКА"));
        // A posted table row is there at once.
        dm->tblDisk->Edit();
        dm->tblDisk->FieldByName(QStringLiteral("F_DISKNAME"))->AsString = QStringLiteral("Новое имя");
        dm->tblDisk->Post();
        QCOMPARE(c.value(QStringLiteral("select F_DISKNAME from T_DISKS where F_DISKID = 3")).toString(), QStringLiteral("Новое имя"));
    }

    void categoryFilterOrder_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QList<qint64>>("keys");
        QTest::addColumn<QList<qint64>>("disks");
        // keys are category ids in depth-first order, S(1), A(2), B(4), C(5), D(3). disks are main
        // disks whose category is among them: 1 (S), 2 (A), 3 (B), 7 (D). C holds none.
        QTest::newRow("S: S, A, B, C, D") << "S" << QList<qint64>{1, 2, 4, 5, 3} << QList<qint64>{1, 2, 3, 7};
        QTest::newRow("A: A, B, C") << "A" << QList<qint64>{2, 4, 5} << QList<qint64>{2, 3};
        QTest::newRow("leaf C") << "C" << QList<qint64>{5} << QList<qint64>{};
        QTest::newRow("Cyrillic top level") << "Фильмы" << QList<qint64>{6} << QList<qint64>{6};
    }
    void categoryFilterOrder()
    {
        QFETCH(QString, category);
        QFETCH(QList<qint64>, keys);
        QFETCH(QList<qint64>, disks);
        Catalogue c;
        c.seed();
        drive::RunForm(10, nullptr);
        TDataForm *form = G().DataForm;
        TQuery *list = G().DDM->MainQuery;
        trees::TTreeNode *node = findNode(form->DBTreeView1, category);
        QVERIFY(node);
        form->DBTreeView1->setCurrentItem(node);
        // Choosing a category does not filter by itself; the check box turns the filter on.
        QCOMPARE(listIds(list).size(), 5); // not ticked: everything
        form->CheckBox1->setChecked(true);
        QCOMPARE(form->FilterKeys, keys);
        QCOMPARE(listIds(list), disks);
        QCOMPARE(form->lblCount->text(), QString::number(disks.size()));
        // Unticking brings back all five main disks and the count.
        form->CheckBox1->setChecked(false);
        QCOMPARE(listIds(list).size(), 5);
        QCOMPARE(form->lblCount->text(), QStringLiteral("5"));
    }

    void categoryClickWhileTicked()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(10, nullptr);
        TDataForm *form = G().DataForm;
        form->DBTreeView1->setCurrentItem(findNode(form->DBTreeView1, QStringLiteral("S")));
        form->CheckBox1->setChecked(true);
        // With the box ticked, moving to another category filters again at once: D gives key 3 and
        // disk 7 only.
        form->DBTreeView1->setCurrentItem(findNode(form->DBTreeView1, QStringLiteral("D")));
        QCOMPARE(form->FilterKeys, QList<qint64>{3});
        QCOMPARE(listIds(G().DDM->MainQuery), QList<qint64>{7});
    }

    // The list's keys under a ticked category: F4 edits (a disk moved to another category leaves
    // the list), F6 lends, Ctrl+F searches, Ctrl+Delete asks naming the set; each window is the
    // disk catalogue's own.
    void keysOnTheFilteredList()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(10, nullptr);
        TDataForm *form = G().DataForm;
        TQuery *list = G().DDM->MainQuery;
        form->DBTreeView1->setCurrentItem(findNode(form->DBTreeView1, QStringLiteral("A")));
        QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
        QCOMPARE(listIds(list), (QList<qint64>{2, 3}));
        // Disk 2 is current, so F4 edits it.
        QVERIFY(list->Locate(QStringLiteral("F_DISKID"), 2));

        QStringList opened;
        // The keys go to the list of the active window.
        auto activate = [form] {
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form));
            form->gDiskList->setFocus();
        };
        // The key opens a modal window that blocks keyClick. The zero timer fires inside that
        // window's event loop, records the modal's class (or "none"), and acts on it. act is
        // copied into the timer's lambda so it outlives this call.
        auto answer = [&](const std::function<void(QWidget *)> &act) {
            activate();
            QTimer::singleShot(0, this, [&opened, act] {
                QWidget *w = QApplication::activeModalWidget();
                opened << (w ? w->metaObject()->className() : "none");
                if (w)
                    act(w);
            });
        };
        answer([](QWidget *ed) {
            auto *category = ed->findChild<QComboBox *>(QStringLiteral("cbCategory"));
            QVERIFY(category);
            const int films = category->findText(QStringLiteral("Фильмы"));
            QVERIFY(films >= 0);
            category->setCurrentIndex(films);
            // Setting the index alone does not emit activated, so the signal is sent by hand, as a
            // user's pick would send it.
            emit category->activated(films);
            ed->close();
        });
        QTest::keyClick(form->gDiskList, Qt::Key_F4);
        QCOMPARE(opened, QStringList{"drive::TfrmEditDisk"});
        QCOMPARE(c.value(QStringLiteral("select F_CATEGORYID from T_DISKS where F_DISKID = 2")).toInt(), 6);
        // Disk 2 now belongs to Фильмы, outside A, so only disk 3 is left and the count reads 1.
        QCOMPARE(listIds(list), QList<qint64>{3});
        QCOMPARE(form->lblCount->text(), QStringLiteral("1"));

        answer([](QWidget *w) { w->close(); });
        QTest::keyClick(form->gDiskList, Qt::Key_F6);
        answer([](QWidget *w) { w->close(); });
        QTest::keyClick(form->gDiskList, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(opened, (QStringList{"drive::TfrmEditDisk", "drive::TStateForm", "drive::TfrmFind"}));

        activate();
        // Answers the coming confirmation with Cancel, so nothing is deleted; the request text
        // still names the current disk's set.
        c.ui.pushButton(platform::BtnCancel);
        QTest::keyClick(form->gDiskList, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(!c.ui.requests.isEmpty());
        QCOMPARE(c.ui.requests.last().text,
                 QStringLiteral("Delete the disk set \"Set of three\" with its folder trees, pictures and parameters?"));
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_DISKS")).toInt(), 7);
    }

    // The disk's number stays in sight when the list scrolls sideways: its first column is
    // frozen.
    void numberColumnFrozen()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(10, nullptr);
        TDataForm *form = G().DataForm;
        // The smallest size makes the grid wider than its view, so the horizontal scroll bar gets
        // a range.
        form->resize(form->minimumSize());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        platform::widgets::TDBGrid *grid = form->gDiskList;
        auto *frozen = grid->findChild<QTableView *>(QStringLiteral("frozenColumn"));
        QVERIFY(frozen && frozen->isVisible());
        QCOMPARE(grid->ColumnField(0)->FieldName(), QStringLiteral("F_DISKNUM"));
        QCOMPARE(frozen->width(), grid->columnWidth(0));
        // The scroll bar's right arrow: the list scrolls, the numbers stay.
        QScrollBar *bar = grid->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 4, bar->height() / 2));
        QVERIFY(bar->value() > 0);
        QVERIFY(frozen->isVisible());
        // The frozen view still starts at the viewport's left edge and keeps the number column's
        // width.
        QCOMPARE(frozen->x(), grid->viewport()->x());
    }

    void sortMarkersKeptAcrossLaunches()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(10, nullptr);
        TDataForm *form = G().DataForm;
        TQuery *list = G().DDM->MainQuery;
        const int col = form->gDiskList->ColumnOf(QStringLiteral("F_DISKNAME"));
        QVERIFY(col >= 0);
        // A click on the name title sorts the list by name ascending; "D disk" comes first because
        // a space sorts before "o" in "Docs", and Latin letters sort before Cyrillic.
        form->gDiskList->ClickTitle(col, false);
        QVERIFY2(DiskListStatement().Order(*list).contains(QStringLiteral("F_DISKNAME")), qPrintable(DiskListStatement().Order(*list)));
        QCOMPARE(list->RecordCount(), 5);
        QCOMPARE(list->valueAt(0, list->FieldByName(QStringLiteral("F_DISKNAME"))).toString(), QStringLiteral("D disk"));
        form->close();
        // The order has to survive a destroy and a new RunForm.
        drive::DestroyForm();
        drive::RunForm(10, nullptr);
        QVERIFY(DiskListStatement().Order(*G().DDM->MainQuery).contains(QStringLiteral("F_DISKNAME")));
    }

    void deleteSetLeavesNoOrphans()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(10, nullptr);
        TDataForm *form = G().DataForm;
        TDDM *dm = G().DDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("F_DISKID"), 3));
        // The first attempt is cancelled: all seven rows stay, and the question names the set.
        c.ui.pushButton(platform::BtnCancel);
        form->acDel->trigger();
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_DISKS")).toInt(), 7);
        QVERIFY(c.ui.requests.last().text.contains(QStringLiteral("Set of three")));

        QVERIFY(dm->MainQuery->Locate(QStringLiteral("F_DISKID"), 3));
        // Confirmed: disk 3 goes together with members 4 and 5.
        c.ui.pushButton(platform::BtnOk);
        form->acDel->trigger();
        QCOMPARE(c.rows(QStringLiteral("select F_DISKID from T_DISKS order by 1")),
                 (QStringList{"1", "2", "6", "7"}));
        // Nothing anywhere points at a disk that is gone.
        QCOMPARE(c.rows(QStringLiteral("select F_DISKID from T_STRUCTURE where F_DISKID not in (select F_DISKID from T_DISKS)")), QStringList());
        QCOMPARE(c.rows(QStringLiteral("select F_DISKID from T_IMAGE where F_DISKID not in (select F_DISKID from T_DISKS)")), QStringList());
        QCOMPARE(c.rows(QStringLiteral("select DiskID from CROSSPARAM where DiskID not in (select F_DISKID from T_DISKS)")), QStringList());
        QCOMPARE(c.rows(QStringLiteral("select F_DISKID from T_DISKS where F_MAINDISKID is not null and F_MAINDISKID not in (select F_DISKID from T_DISKS)")), QStringList());
        // The other sets keep theirs.
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_STRUCTURE")).toInt(), 4);
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_IMAGE")).toInt(), 1);
        QCOMPARE(c.value(QStringLiteral("select count(*) from CROSSPARAM")).toInt(), 1);
        QVERIFY2(c.ui.messages().size() == 2, qPrintable(c.ui.messages().join(QLatin1Char('|'))));
        // Four main disks are left: 1, 2, 6 and 7.
        QCOMPARE(form->lblCount->text(), QStringLiteral("4"));
    }

    void deleteSetRollsBackWhole()
    {
        Catalogue c;
        c.seed();
        // A trigger makes the last statement fail: nothing of the set may be gone.
        c.exec({"create trigger no_delete before delete on T_DISKS begin select raise(abort, 'refused'); end"});
        c.withSession([&](TSession &s) {
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, drive::DeleteDiskSet(s, 3));
        });
        // The counts as seeded (7 trees, 2 pictures, 2 parameters) show that those earlier deletes
        // were undone too.
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_STRUCTURE")).toInt(), 7);
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_IMAGE")).toInt(), 2);
        QCOMPARE(c.value(QStringLiteral("select count(*) from CROSSPARAM")).toInt(), 2);
    }

    // A scan stored on a disk: the row gets the volume data (sizes in whole kilobytes, the
    // letter only for a drive named by one) and the tree replaces the stored one.
    void saveScanStoresVolumeAndTree_data()
    {
        QTest::addColumn<QString>("drive");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<QString>("row");
        // Sizes are stored in whole kilobytes with the remainder dropped: 10·1024·1024+1023 bytes
        // gives 10240, 2048 gives 2, and 5000 gives 4. Unread sizes (-1) are stored as 0. The
        // serial 0xABCD is written "0000-ABCD". A '-' stands where a column has no value, as the
        // no-state rows of newDiskFromWindow also expect.
        QTest::newRow("mount point") << "/media/usb" << qint64(10 * 1024 * 1024 + 1023) << qint64(2048)
                                     << "0000-ABCD|Метка 'A'|10240|2|-|ext4|2";
        QTest::newRow("drive letter") << "d:\\" << qint64(5000) << qint64(0) << "0000-ABCD|Метка 'A'|4|0|D|ext4|2";
        QTest::newRow("sizes unread") << "/media/cd" << qint64(-1) << qint64(-1) << "0000-ABCD|Метка 'A'|0|0|-|ext4|2";
    }
    void saveScanStoresVolumeAndTree()
    {
        QFETCH(QString, drive);
        QFETCH(qint64, total);
        QFETCH(qint64, free);
        QFETCH(QString, row);
        Catalogue c;
        c.seed();
        // Built before volume, so the fake sources are in place when SetDisk reads them, and
        // destroyed after it.
        FakeDrives drives;
        drives.add(drive, QStringLiteral("ext4"), QStringLiteral("Метка 'A'"), 0xABCD, total, free);
        TDiskInfo volume;
        volume.SetDisk(drive);
        const QByteArray tree = makeTree(QStringLiteral("/media/new"), {{"new.txt", 5}});
        c.withSession([&](TSession &s) { drive::SaveScannedDisk(s, 4, volume, tree); });
        QCOMPARE(c.rows(QStringLiteral("select F_DISKSERIE, F_LABEL, F_DISKSIZE, F_DISKFREE, F_DISKLETTER, F_DISKFS, "
                                       "F_DISKTYPE from T_DISKS where F_DISKID = 4")),
                 QStringList{row});
        // Disk 4 had one tree and still has exactly one, now the new bytes.
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_STRUCTURE where F_DISKID = 4")).toInt(), 1);
        QCOMPARE(c.value(QStringLiteral("select F_DISKSTRU from T_STRUCTURE where F_DISKID = 4")).toByteArray(), tree);
        // The other disks keep theirs.
        QCOMPARE(c.value(QStringLiteral("select count(*) from T_STRUCTURE")).toInt(), 7);
    }

    void saveScanRollsBackWhole()
    {
        Catalogue c;
        c.seed();
        FakeDrives drives;
        drives.add(QStringLiteral("/media/usb"), QStringLiteral("ext4"), QStringLiteral("new"), 1, 4096, 1024);
        TDiskInfo volume;
        volume.SetDisk(QStringLiteral("/media/usb"));
        const QStringList before = c.rows(QStringLiteral("select * from T_DISKS where F_DISKID = 4"));
        const QByteArray oldTree = c.value(QStringLiteral("select F_DISKSTRU from T_STRUCTURE where F_DISKID = 4")).toByteArray();
        // Aborts any tree insert, so the step that writes the new tree fails after the disk row
        // may already have been updated.
        c.exec({"create trigger no_tree before insert on T_STRUCTURE begin select raise(abort, 'refused'); end"});
        c.withSession([&](TSession &s) {
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, drive::SaveScannedDisk(s, 4, volume, QByteArray("tree")));
        });
        // Disk 4's row and its old tree are unchanged, so both steps rolled back together.
        QCOMPARE(c.rows(QStringLiteral("select * from T_DISKS where F_DISKID = 4")), before);
        QCOMPARE(c.value(QStringLiteral("select F_DISKSTRU from T_STRUCTURE where F_DISKID = 4")).toByteArray(), oldTree);
    }

    void newDiskNumbers_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("next");
        // The next number is one more than the largest number that reads as a whole, so 12 gives
        // 13. "abc", "1a", "9 9" and a value too long for a number are not counted, and nothing
        // countable gives 1.
        QTest::newRow("empty catalogue") << QStringList{} << "1";
        QTest::newRow("only words") << QStringList{"abc", "1a"} << "1";
        QTest::newRow("blanks and words") << QStringList{"  7", "abc", "12", "9 9"} << "13";
        QTest::newRow("too long for a number") << QStringList{"5", "99999999999999999999"} << "6";
    }
    void newDiskNumbers()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QString, next);
        // No seed here; each row sets only F_DISKNUM.
        Catalogue c;
        for (const QString &n : numbers)
            c.withSession([&](TSession &s) { s.ExecSQL(QStringLiteral("insert into T_DISKS(F_DISKNUM) values (?)"), {n}); });
        QCOMPARE(kit::NextNumber(c.value(MaxDiskNumberSql())), next);
    }

    // A new disk gets the default state of the settings when that state exists, none else: a
    // state entered later must not take over the disks made before it.
    void newDiskFromWindow_data()
    {
        // -2 writes no setting, which leaves the settings' own default, state 1 per the first row.
        // 7 names a state that does not exist, so the new disk gets none.
        QTest::addColumn<int>("storedDefault"); // -2: none stored
        QTest::addColumn<bool>("noStates");
        QTest::addColumn<QString>("state");
        QTest::newRow("settings default, state 1 exists") << -2 << false << "1";
        QTest::newRow("stored default exists") << 2 << false << "2";
        QTest::newRow("stored default names no state") << 7 << false << "-";
        QTest::newRow("no states yet") << -2 << true << "-";
    }
    void newDiskFromWindow()
    {
        QFETCH(int, storedDefault);
        QFETCH(bool, noStates);
        QFETCH(QString, state);
        Catalogue c;
        c.seed();
        if (noStates)
            c.withSession([&](TSession &s) { s.ExecSQL(QStringLiteral("delete from STATES")); });
        if (storedDefault != -2)
            platform::Settings().WriteInteger(QStringLiteral("DefaultDataState"), storedDefault);
        drive::RunForm(10, nullptr);
        TDataForm *form = G().DataForm;
        // With C chosen and the filter on, the new disk is created while the list is filtered.
        form->DBTreeView1->setCurrentItem(findNode(form->DBTreeView1, QStringLiteral("C")));
        form->CheckBox1->setChecked(true);
        // The editor opens on the new disk; it is closed as soon as it shows.
        QString edited;
        QTimer::singleShot(0, this, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                edited = w->windowTitle();
                w->close();
            }
        });
        // The new disk gets id 8 and number 11: the largest numeric number among the seeded disks
        // is 10 (disk 6), and "abc" is not numeric.
        form->acNew->trigger();
        QCOMPARE(edited, QString()); // a new disk has no name yet
        QCOMPARE(c.rows(QStringLiteral("select F_DISKNUM, F_DISKNOM, F_DISKCOUNT, F_STATEID from T_DISKS where F_DISKID = 8")),
                 QStringList{QStringLiteral("11|1|1|") + state});
        QVERIFY(G().DDM->MainQuery->Filtered());
    }

    void searchCore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QStringList>("found");
        // The case-off row also finds the root "/media/docs" and the member file "second.doc" of
        // set 3, so root names and set members are searched too.
        QTest::newRow("DOC, case off") << "DOC" << false
                                       << QStringList{"Docs: /media/docs", "Docs: DOC", "Docs: letter O'Neil.DOC", "Docs: x.doc",
                                                      "Set: second.doc", "Архив: Doc files", "Архив: readme.doc"};
        QTest::newRow("DOC, case on") << "DOC" << true << QStringList{"Docs: DOC", "Docs: letter O'Neil.DOC"};
        QTest::newRow("Cyrillic, case off") << "отпуск" << false << QStringList{"Архив: ОТПУСК_2.JPG", "Архив: Отпуск.jpg"};
        QTest::newRow("Cyrillic, case on") << "Отпуск" << true << QStringList{"Архив: Отпуск.jpg"};
        // % and _ only match themselves, not as SQL LIKE wildcards would.
        QTest::newRow("% and _ are plain") << "% off_" << false << QStringList{"Архив: 50% off_sale.txt"};
        QTest::newRow("quote") << "O'Neil" << false << QStringList{"Docs: letter O'Neil.DOC"};
        QTest::newRow("every member of a set") << "part" << false << QStringList{"Set: part1", "Set: part2", "Set: part3"};
        QTest::newRow("the root's name") << "/media/set" << false
                                         << QStringList{"Set: /media/set1", "Set: /media/set2", "Set: /media/set3"};
        // With empty text, nothing is found.
        QTest::newRow("empty text finds nothing") << "" << false << QStringList{};
    }
    void searchCore()
    {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(QStringList, found);
        Catalogue c;
        c.seed();
        QStringList errors;
        c.withSession([&](TSession &s) {
            QCOMPARE(searchNames(s, allDisks(), text, sfInName | (matchCase ? sfMatchCase : 0), &errors), found);
        });
        // The unreadable disk 7 is reported on each non-empty search; for empty text, errors are
        // not checked.
        if (!text.isEmpty())
            QCOMPARE(errors, QStringList{"Broken"});
    }

    // The search matches names in the stored bytes: it finds what the tree reader and the
    // node match find, in the same order, letters that fold beyond ASCII included.
    void searchAsTheTreeReads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        // Each row's expected hits come from SearchTree in the test, so the rows check that the
        // two agree, not a fixed list.
        QTest::newRow("doc") << "doc" << int(sfInName);
        QTest::newRow("DOC, case on") << "DOC" << int(sfInName | sfMatchCase);
        QTest::newRow("o, Cyrillic") << "о" << int(sfInName);
        QTest::newRow("s finds the long s") << "s" << int(sfInName);
        QTest::newRow("ST, case on") << "ST" << int(sfInName | sfMatchCase);
        // U+212A is the Kelvin sign, and U+017F in the added tree is the long s.
        QTest::newRow("k finds the Kelvin sign") << "k" << int(sfInName);
        QTest::newRow("Kelvin sign finds k") << QString(QChar(0x212A)) << int(sfInName);
        QTest::newRow("à") << "à" << int(sfInName);
        QTest::newRow("ß") << "SS" << int(sfInName);
        QTest::newRow("i") << "i" << int(sfInName);
        QTest::newRow("whole name") << "plain.txt" << int(sfInName);
        // A 300-letter text is longer than every name in the trees.
        QTest::newRow("longer than every name") << QString(300, QLatin1Char('a')) << int(sfInName);
        QTest::newRow("path separator") << "/" << int(sfInName);
        // ASCII texts in names with other letters: matched on the bytes where nothing else can
        // stand for one of the text's letters.
        QTest::newRow("tra, beside the long s") << "tra" << int(sfInName);
        QTest::newRow("VIN_, beside the Kelvin sign") << "VIN_" << int(sfInName);
        QTest::newRow("top.t, after O with diaeresis") << "top.t" << int(sfInName);
        QTest::newRow("TANBUL, case on") << "TANBUL" << int(sfInName | sfMatchCase);
        QTest::newRow("tanbul, case on") << "tanbul" << int(sfInName | sfMatchCase);
    }
    void searchAsTheTreeReads()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        Catalogue c;
        c.seed();
        // Adds disk 8 with names made of letters whose case folding goes beyond ASCII.
        c.exec({"insert into T_DISKS(F_DISKID, F_DISKNUM, F_DISKNAME, F_DISKCOUNT, F_DISKNOM) values (8, '8', 'Letters', 1, 1)"});
        c.storeTree(8, makeTree(QStringLiteral("/media/letters"),
                                {{"\u017Ftra\u00DFe.txt"}, {"KELVIN_\u212A.dat"}, {"\u00C0B.txt"}, {"plain.txt"},
                                 {"Mixed/\u00D6lfass Stop.TXT"}, {"\u0130stanbul/kitap.doc"}, {"deep/er/est/DOC"}}));
        QList<TSearchDisk> disks = allDisks();
        disks << TSearchDisk{8, QStringLiteral("Letters"), 1};
        c.withSession([&](TSession &s) {
            QStringList expected;
            for (const TSearchDisk &d : disks) {
                QSqlQuery q(s.database());
                // The reference reads each listed disk's own tree and then its members' trees, by
                // member number and then id, the order Run is expected to use.
                q.prepare(QStringLiteral("select s.F_DISKSTRU from T_STRUCTURE s join T_DISKS d on d.F_DISKID = s.F_DISKID "
                                         "where d.F_DISKID = ? or d.F_MAINDISKID = ? order by d.F_DISKNOM, d.F_DISKID"));
                q.addBindValue(d.Id);
                q.addBindValue(d.Id);
                QVERIFY(q.exec());
                while (q.next()) {
                    TFileUnit root;
                    try {
                        UnpackTree(q.value(0).toByteArray(), root);
                    } catch (const ETreeFormat &) {
                        continue;
                    }
                    SearchTree(root, text, flags, [&](const TFileUnit &n) { expected << d.Name + QStringLiteral(": ") + n.Path(); });
                }
            }
            QStringList found;
            TStoredTreeSearch search(s);
            search.OnHit = [&](const TSearchHit &h) { found << h.Disk.Name + QStringLiteral(": ") + h.Node.Path(); };
            QVERIFY(search.Run(disks, text, flags));
            // Same hits in the same order, and Hits equals their number.
            QCOMPARE(found, expected);
            QCOMPARE(search.Hits, qint64(expected.size()));
        });
    }

    // Each hit says which member of its set it is on; beyond the limit hits are only counted.
    void searchMembersAndLimit()
    {
        Catalogue c;
        c.seed();
        c.withSession([&](TSession &s) {
            QStringList found;
            TStoredTreeSearch search(s);
            search.OnHit = [&](const TSearchHit &h) {
                found << QStringLiteral("%1 %2/%3").arg(h.Node.Name).arg(h.Member).arg(h.Disk.Count);
            };
            // "ir" is in first.bin (member 1) and third.bin (member 3) only, so each hit reports
            // its member number against the set's count of 3.
            QVERIFY(search.Run({{3, QStringLiteral("Set of three"), 3}}, QStringLiteral("ir"), sfInName));
            QCOMPARE(found, (QStringList{"first.bin 1/3", "third.bin 3/3"}));
            found.clear();
            TStoredTreeSearch limited(s);
            // With a limit of 2, "part" reports part1 and part2; part3 is only counted, so Hits
            // reaches 3.
            limited.HitLimit = 2;
            limited.OnHit = search.OnHit;
            QVERIFY(limited.Run({{3, QStringLiteral("Set of three"), 3}}, QStringLiteral("part"), sfInName));
            QCOMPARE(found, (QStringList{"part1 1/3", "part2 2/3"}));
            QCOMPARE(limited.Hits, qint64(3));
        });
    }

    // The window lists the first hits and says how many more there are.
    void searchWindowListsTheFirstHits()
    {
        Catalogue c;
        c.seed();
        {
            TFileUnit root;
            root.Name = QStringLiteral("/media/many");
            root.Attr = faDirectory;
            // kMaxListedHits+10 files on one new disk, 8; the root name "/media/many" holds no
            // "many_", so only the files match.
            for (int i = 0; i < kMaxListedHits + 10; ++i) {
                auto *f = new TFileUnit;
                f->Name = QStringLiteral("many_%1.txt").arg(i);
                f->Attr = faArchive;
                root.AddChild(f);
            }
            c.exec({"insert into T_DISKS(F_DISKID, F_DISKNUM, F_DISKNAME, F_DISKCOUNT, F_DISKNOM) values (8, '8', 'Many', 1, 1)"});
            c.storeTree(8, PackTree(root));
        }
        drive::RunForm(10, nullptr);
        TfrmFind find(G().DataForm);
        // Upper case text with case matching off finds every file.
        find.FindStr->setText(QStringLiteral("MANY_"));
        QTest::mouseClick(find.Button1, Qt::LeftButton);
        QCOMPARE(find.ListView1->topLevelItemCount(), kMaxListedHits);
        QCOMPARE(find.Found(), qint64(kMaxListedHits + 10));
        QCOMPARE(find.StatusBar1->currentMessage(),
                 QStringLiteral("Found - %1, the first %2 are listed (10 more)").arg(kMaxListedHits + 10).arg(kMaxListedHits));
        // The listed hits keep tree order, so the first one is many_0.txt.
        QCOMPARE(find.ListView1->topLevelItem(0)->text(0), QStringLiteral("many_0.txt"));
        // The search button is enabled again once the search has finished.
        QCOMPARE(find.Button1->isEnabled(), true);
    }

    void searchStopsAndKeeps()
    {
        Catalogue c;
        c.seed();
        c.withSession([&](TSession &s) {
            bool stop = false;
            QStringList names;
            TStoredTreeSearch search(s);
            search.StopFlag = &stop;
            search.OnHit = [&](const TSearchHit &h) {
                names << h.Node.Name;
                // Setting the stop flag on the first hit ends Run, which then returns false.
                stop = true;
            };
            QVERIFY(!search.Run(allDisks(), QStringLiteral("o"), sfInName));
            QCOMPARE(names.size(), 1);
            // The first hit is in the first tree read (disk 1, in "Doc files"), so no other tree
            // was read.
            QCOMPARE(search.TreesRead, 1);
            // One tree at a time: never more nodes than the largest tree.
            QVERIFY(search.PeakNodes <= 8);
        });
    }

    void searchWindow()
    {
        Catalogue c;
        c.seed();
        drive::RunForm(10, nullptr);
        TDataForm *form = G().DataForm;
        // The main window's category filter: A and below (disks 2 and 3 with its members).
        form->DBTreeView1->setCurrentItem(findNode(form->DBTreeView1, QStringLiteral("A")));
        form->CheckBox1->setChecked(true);
        TfrmFind find(form);
        QCOMPARE(find.windowTitle(), QStringLiteral("Search"));
        QCOMPARE(find.Button2->text(), QStringLiteral("Cancel"));
        find.FindStr->setText(QStringLiteral("doc"));
        find.Button1Click();
        QStringList names;
        for (int i = 0; i < find.ListView1->topLevelItemCount(); ++i)
            names << find.ListView1->topLevelItem(i)->text(0);
        names.sort();
        // Under A the search covers disks 2 and 3, and through 3 also members 4 and 5; "doc" hits
        // four names on disk 2, including its root, and second.doc on member 4.
        QCOMPARE(names, (QStringList{"/media/docs", "DOC", "letter O'Neil.DOC", "second.doc", "x.doc"}));
        QCOMPARE(find.StatusBar1->currentMessage(), QStringLiteral("Found - 5"));
        QTreeWidgetItem *letter = find.ListView1->findItems(QStringLiteral("letter O'Neil.DOC"), Qt::MatchExactly).first();
        // 4096 bytes show as 4 KB. Column 3 shows the stored disk name, column 5 the root plus the
        // path, and column 4 "1" for a disk without a set.
        QCOMPARE(letter->text(2).trimmed(), QStringLiteral("4 KB"));
        QCOMPARE(letter->text(3), QStringLiteral("Docs 'quoted' 100%_x"));
        QCOMPARE(letter->text(5), QStringLiteral("/media/docs/DOC/letter O'Neil.DOC"));
        QCOMPARE(letter->text(4), QStringLiteral("1"));
        // A hit on another disk of a set says which one.
        QCOMPARE(find.ListView1->findItems(QStringLiteral("second.doc"), Qt::MatchExactly).first()->text(4),
                 QStringLiteral("2 of 3"));
        QVERIFY(!letter->text(1).trimmed().isEmpty());
        QTreeWidgetItem *folder = find.ListView1->findItems(QStringLiteral("DOC"), Qt::MatchExactly).first();
        // DOC holds only the 4096-byte letter, since x.doc lies beside it, so its sum is 4 KB too.
        QCOMPARE(folder->text(2).trimmed(), QStringLiteral("4 KB")); // the folder's sum
        QCOMPARE(find.Button2->text(), QStringLiteral("Cancel"));

        // Nowhere to search: the question and nothing else.
        find.chkName->setChecked(false);
        c.ui.requests.clear();
        find.Button1Click();
        QCOMPARE(c.ui.messages(), QStringList{"Where should I search?"});
        QCOMPARE(find.ListView1->topLevelItemCount(), 5);

        // Every disk: the broken tree shows its error and the search goes on.
        form->CheckBox1->setChecked(false);
        find.chkName->setChecked(true);
        find.FindStr->setText(QStringLiteral("Солярис"));
        c.ui.requests.clear();
        find.Button1Click();
        QCOMPARE(find.ListView1->topLevelItemCount(), 1);
        // 3 GiB shows as 3·1024·1024 KB, formatted with the locale's separators.
        QCOMPARE(find.ListView1->topLevelItem(0)->text(2).trimmed(), QLocale().toString(3 * 1024 * 1024) + QStringLiteral(" KB"));
        // Disk 7 is now among the searched disks, so one message reports its unreadable tree.
        QCOMPARE(c.ui.requests.size(), 1);
        const QStringList told = c.ui.requests.first().text.split(QLatin1Char('\n'));
        QCOMPARE(told.value(0), QStringLiteral("The folder trees of these disks could not be read (1); the search went on without them:"));
        QVERIFY2(told.value(2).startsWith(QStringLiteral("\u2022 \"D disk\", disk 1: ")), qPrintable(told.value(2)));
    }

    // Trees that cannot be read are named by set and member and told in one message once the
    // search has ended, the count in the status bar already the final one.
    void searchErrorsAreToldTogether()
    {
        Catalogue c;
        c.seed();
        const QByteArray whole = makeTree(QStringLiteral("/media/set2"), {{"part2/second.doc", 200}});
        // Keeps only the first half of member 4's tree, so it cannot be read.
        c.exec({"delete from T_STRUCTURE where F_DISKID = 4"});
        c.storeTree(4, whole.left(whole.size() / 2));
        drive::RunForm(10, nullptr);
        TfrmFind find(G().DataForm);
        find.show();
        QString countWhileTold;
        // Records the status bar at the moment the message is raised, to show that the final count
        // was already written.
        c.ui.handler = [&](const platform::UiRequest &) {
            countWhileTold = find.StatusBar1->currentMessage();
            return platform::UiAnswer{};
        };
        QTest::keyClicks(find.FindStr, QStringLiteral("o"));
        QTest::mouseClick(find.Button1, Qt::LeftButton);
        QCOMPARE(c.ui.requests.size(), 1);
        const QStringList told = c.ui.requests.first().text.split(QLatin1Char('\n'));
        // A heading, one further line, then one bullet for each unreadable tree: the set member
        // first, then disk 7.
        QCOMPARE(told.size(), 4);
        QCOMPARE(told.value(0), QStringLiteral("The folder trees of these disks could not be read (2); the search went on without them:"));
        QVERIFY2(told.value(2).startsWith(QStringLiteral("\u2022 \"Set of three\", disk 2 of 3: ")), qPrintable(told.value(2)));
        QVERIFY2(told.value(3).startsWith(QStringLiteral("\u2022 \"D disk\", disk 1: ")), qPrintable(told.value(3)));
        const int listed = find.ListView1->topLevelItemCount();
        QVERIFY(listed > 5);
        QCOMPARE(find.Found(), qint64(listed));
        QCOMPARE(countWhileTold, QStringLiteral("Found - %1").arg(listed));
    }

    // Names that are not UTF-8 are read in the code page of the language's character set, in the
    // editor's tree and in the search; a control character in a name is shown as its symbol.
    void namesNotUtf8_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cafe");
        QTest::addColumn<QString>("typed");
        QTest::newRow("english: Western") << "english.lng" << QStringLiteral("latin1_caf\u00e9.txt") << QStringLiteral("CAF\u00c9");
        QTest::newRow("russian: Cyrillic") << "russian.lng" << QStringLiteral("latin1_caf\u0439.txt") << QStringLiteral("CAF\u0419");
    }
    void namesNotUtf8()
    {
        QFETCH(QString, language);
        QFETCH(QString, cafe);
        QFETCH(QString, typed);
        Catalogue c;
        c.seed();
        // Written before RunForm so the window picks this language when it opens; the row names
        // give the code page each language selects.
        platform::Settings().WriteString(QStringLiteral("CurLanguage"), language);
        {
            TFileUnit root;
            root.Name = QStringLiteral("/media/odd");
            root.Attr = faDirectory;
            // The byte 0xE9 as the scan keeps a byte that is no UTF-8.
            for (const QString &name : {QStringLiteral("latin1_caf") + QChar(char16_t(0xdce9)) + QStringLiteral(".txt"),
                                        QStringLiteral("two\nlines.txt"), QStringLiteral("Отчёт 100%_'x'.doc")}) {
                auto *f = new TFileUnit;
                f->Name = name;
                f->Attr = faArchive;
                f->Files = 1;
                root.AddChild(f);
            }
            c.exec({"delete from T_STRUCTURE where F_DISKID = 1"});
            c.storeTree(1, PackTree(root));
        }
        // A line break in a name is shown as the ↵ symbol (U+21B5).
        const QString twoLines = QStringLiteral("two\u21b5lines.txt");
        drive::RunForm(10, nullptr);
        QVERIFY(G().DDM->MainQuery->Locate(QStringLiteral("F_DISKID"), 1));
        {
            TfrmEditDisk ed(G().DataForm);
            QStringList shown = childNames(ed.TreeView1->topLevelItem(0));
            shown.sort();
            QCOMPARE(shown, (QStringList{cafe, twoLines, QStringLiteral("Отчёт 100%_'x'.doc")}));
        }
        TfrmFind find(G().DataForm);
        find.show();
        for (const auto &[text, name] : {std::pair{typed, cafe}, std::pair{QStringLiteral("lines"), twoLines}}) {
            find.FindStr->clear();
            // Typed as a keyboard of the language would type it, letters beyond Latin-1 too.
            for (const QChar ch : text)
                QTest::sendKeyEvent(QTest::Click, find.FindStr, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::mouseClick(find.Button1, Qt::LeftButton);
            QCOMPARE(find.ListView1->topLevelItemCount(), 1);
            QCOMPARE(find.ListView1->topLevelItem(0)->text(0), name);
            QCOMPARE(find.ListView1->topLevelItem(0)->text(5), QStringLiteral("/media/odd/") + name);
        }
    }

    void dosDateText_data()
    {
        QTest::addColumn<quint32>("dos");
        QTest::addColumn<bool>("blank");
        QTest::newRow("no time") << 0u << true;
        // A DOS date holds the year minus 1980 from bit 25, the month from bit 21 and the day from
        // bit 16: 44 gives 2024. Zero, month 13 and day 0 give blank text.
        QTest::newRow("month 13") << ((44u << 25) | (13u << 21) | (1u << 16)) << true;
        QTest::newRow("day 0") << ((44u << 25) | (2u << 21)) << true;
        QTest::newRow("2024-05-17") << ((44u << 25) | (5u << 21) | (17u << 16)) << false;
    }
    void dosDateText()
    {
        QFETCH(quint32, dos);
        QFETCH(bool, blank);
        // Only whether the text is blank is checked, not what it says.
        QCOMPARE(DosDateText(dos).isEmpty(), blank);
    }
};

QTEST_MAIN(TestDiskCatalogue)
#include "test_disk_catalogue.moc"
