// "Add" in the main window of each catalogue, with the list as the user left it: no filter, a
// letter tab, a name filter, a filter that matches nothing. The editor must open on the new
// record, what is typed there lands in it, no other record changes and no second record appears.
#include "fixtures/BooksFixture.h"
#include "fixtures/CdFixture.h"
#include "fixtures/DiskFixture.h"
#include "fixtures/VideoFixture.h"

#include "books/UBooks.h"
#include "cd/UCD.h"
#include "disks/UData.h"
#include "trees/DBTreeView.h"
#include "platform/widgets/DBEdit.h"
#include "video/UVideo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace platform::db;

namespace {

// One catalogue's record table, its key and the field the editor's name box is bound to.
struct Catalogue {
    QString name;        // books, video, cd, disks
    QString table;       // the catalogue's records
    QString key;         // their key
    QString nameField;   // what the editor's name box writes
    QString number;      // the number field (empty: none)
};

// Any name other than books, video or cd yields the disks table.
Catalogue catalogueOf(const QString &name)
{
    if (name == "books")
        return {name, "Books", "ID", "Title", ""};
    if (name == "video")
        return {name, "Cassette", "ID", "Name", "Number"};
    if (name == "cd")
        return {name, "CD", "DiscID", "Name", "DiscNum"};
    return {name, "T_DISKS", "F_DISKID", "F_DISKNAME", "F_DISKNUM"};
}

// Every row of the catalogue's record table, by key.
QStringList dump(cataloguetest::CatalogueFolder &f, const Catalogue &c)
{
    // Ordering by key puts a record whose key exceeds every old key last, which the prefix check
    // after the add relies on.
    return f.rows(QStringLiteral("select * from \"%1\" order by \"%2\"").arg(c.table, c.key));
}

// The first letter tab after "all".
void clickLetterTab(QTabBar *tabs)
{
    // Tab 0 is all, so at least two tabs are needed; the click lands at the centre of tab 1 and
    // must make it current.
    QVERIFY(tabs->count() > 1);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
}

// Types into the editor's name box, as the keyboard does.
void typeInto(QWidget *box, const QString &text)
{
    // Only key presses are sent, straight to the box, with each character as the event's text; the
    // focus is set first.
    box->setFocus();
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
    }
}

} // namespace

class TestAddUnderFilter : public QObject {
    Q_OBJECT
private slots:
    // Only unfiltered rows expect the list to show the new record. Disks have no letter tabs or
    // name filter, so a category node filters them instead; the name filter O' carries a quote.
    void add_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("filter"); // none, tab:Letter, name:Text, category:Name
        QTest::addColumn<bool>("listed");    // the list shows the new record afterwards
        for (const char *c : {"books", "video", "cd"}) {
            QTest::addRow("%s no filter", c) << QString(c) << "none" << true;
            QTest::addRow("%s letter tab", c) << QString(c) << "tab" << false;
            QTest::addRow("%s name filter", c) << QString(c) << "name:O'" << false;
            QTest::addRow("%s filter matching nothing", c) << QString(c) << "name:zzz" << false;
        }
        QTest::addRow("disks no filter") << "disks" << "none" << true;
        QTest::addRow("disks category") << "disks" << "category:A" << false;
        QTest::addRow("disks category matching nothing") << "disks" << "category:D" << false;
    }

    void add()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, filter);
        QFETCH(bool, listed);
        const Catalogue c = catalogueOf(catalogue);
        // Keeps the fixture alive through the test; it is reset only after the main window closes.
        std::shared_ptr<void> holder;
        cataloguetest::CatalogueFolder *folder = nullptr;
        QWidget *main = nullptr;
        QTabBar *tabs = nullptr;
        QPushButton *add = nullptr;
        TDataSet *list = nullptr;
        // Disks leave it empty; no disks row uses a name filter.
        std::function<void(const QString &)> nameFilter;
        if (catalogue == "books") {
            auto f = std::make_shared<bookstest::Catalogue>();
            holder = f;
            folder = f.get();
            f->seed();
            leaf::RunForm(1, nullptr, nullptr);
            auto *w = leaf::G().BooksForm;
            main = w, tabs = w->TabControl1, add = w->cmdNew, list = leaf::G().BDM->BookQuery;
            nameFilter = [w](const QString &t) {
                w->Filter.Title.CondText = t;
                w->ApplyFilter();
            };
        } else if (catalogue == "video") {
            auto f = std::make_shared<videotest::Catalogue>();
            holder = f;
            folder = f.get();
            f->seed();
            reel::RunForm(4, nullptr);
            auto *w = reel::G().VideoForm;
            main = w, tabs = w->TabControl1, add = w->cmdAdd, list = reel::G().VDM->VideoQuery;
            nameFilter = [w](const QString &t) {
                w->Filter.Name.CondText = t;
                w->Filter.BeginsWith = false;
                w->ApplyFilter();
            };
        } else if (catalogue == "cd") {
            auto f = std::make_shared<cdtest::Catalogue>();
            holder = f;
            folder = f.get();
            f->seed();
            disc::RunForm(7, nullptr);
            auto *w = disc::G().CDForm;
            main = w, tabs = w->TabControl1, add = w->cmdAdd, list = disc::G().CDDM->MainQuery;
            nameFilter = [w](const QString &t) {
                w->Filter.Name.CondText = t;
                w->ApplyFilter();
            };
        } else {
            auto f = std::make_shared<disktest::Catalogue>();
            holder = f;
            folder = f.get();
            f->seed();
            drive::RunForm(10, nullptr);
            auto *w = drive::G().DataForm;
            main = w, add = w->cmdNew, list = drive::G().DDM->MainQuery;
        }
        QVERIFY(main && add && list);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        if (filter == "tab") {
            clickLetterTab(tabs);
        } else if (filter.startsWith("name:")) {
            // mid(5) drops the name: prefix, so name:zzz filters on zzz.
            nameFilter(filter.mid(5));
        } else if (filter.startsWith("category:")) {
            auto *w = drive::G().DataForm;
            QTreeWidgetItem *node = nullptr;
            // mid(9) drops category:, so category:A looks for a node A anywhere in the tree; the
            // last match is kept.
            for (QTreeWidgetItem *n : w->DBTreeView1->findItems(filter.mid(9), Qt::MatchExactly | Qt::MatchRecursive))
                node = n;
            QVERIFY(node);
            w->DBTreeView1->setCurrentItem(node);
            // The box is ticked after the node is chosen and must read checked once clicked.
            w->CheckBox1->click();
            QVERIFY(w->CheckBox1->isChecked());
        }
        // Lets the filter finish before the list's position and the table are read.
        QCoreApplication::processEvents();
        // An empty list, as under a filter matching nothing, gives a null position that is not
        // checked later.
        const QVariant before = list->IsEmpty() ? QVariant() : list->FieldValue(c.key);
        const QStringList rowsBefore = dump(*folder, c);
        // Every new key must exceed this; on an empty table max is NULL and reads as 0.
        const qint64 maxKey = folder->value(QStringLiteral("select max(\"%1\") from \"%2\"").arg(c.key, c.table)).toLongLong();

        // In the editor: its record is the new one; a name is typed and the window closed.
        bool seen = false;
        // The click opens the editor as a modal dialog with its own event loop, so this timer,
        // armed before the click, fires inside that loop. A QVERIFY here returns from the lambda
        // only, leaving seen false for the check after the click.
        QTimer::singleShot(0, main, [&] {
            auto *ed = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(ed);
            // Of the visible edits bound to the name field, compared without case, the last one
            // found is used.
            platform::widgets::TDBEdit *box = nullptr;
            for (auto *e : ed->findChildren<platform::widgets::TDBEdit *>())
                if (e->DataField().compare(c.nameField, Qt::CaseInsensitive) == 0 && e->isVisible())
                    box = e;
            QVERIFY(box);
            TDataSet *rec = box->Field()->DataSet();
            // The editor's dataset must stand on a key above every old one, that is, on the new
            // record.
            QVERIFY(rec->FieldValue(c.key).toLongLong() > maxKey);
            typeInto(box, QStringLiteral("Zoo «новый»"));
            seen = true;
            ed->close();
        });
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(seen);

        const QStringList rowsAfter = dump(*folder, c);
        // Exactly one row more, with the old rows unchanged as a prefix, since the new row sorts
        // last by key.
        QCOMPARE(rowsAfter.size(), rowsBefore.size() + 1);
        QCOMPARE(rowsAfter.mid(0, rowsBefore.size()), rowsBefore); // nothing else changed
        // The only row with a key above maxKey must hold the typed name.
        QCOMPARE(folder->value(QStringLiteral("select \"%1\" from \"%2\" where \"%3\" > ?").arg(c.nameField, c.table, c.key),
                               {maxKey})
                     .toString(),
                 QStringLiteral("Zoo «новый»"));
        // The list stands on the new record when it shows it, else where it stood.
        if (listed)
            QVERIFY(list->FieldValue(c.key).toLongLong() > maxKey);
        else if (!before.isNull())
            QCOMPARE(list->FieldValue(c.key), before);
        // The window closes before the fixture is released.
        main->close();
        holder.reset();
    }
};

QTEST_MAIN(TestAddUnderFilter)
#include "test_add_under_filter.moc"
