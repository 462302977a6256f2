// A handler of a window that fails: the user is told through the UI service (a database error by
// its message, any other error by its text), and an abort (whoever aborted has told the user
// already) is silent. Each window kind is driven as the user does (a letter tab, the filter
// window's Find button, the category check box) while the list it reopens or refilters fails.
#include "fixtures/BooksFixture.h"
#include "fixtures/CdFixture.h"
#include "fixtures/DiskFixture.h"
#include "fixtures/HeldFile.h"
#include "fixtures/OpenWindows.h"
#include "fixtures/VideoFixture.h"

#include "books/UBooks.h"
#include "books/UFilter.h"
#include "cd/UCD.h"
#include "cd/UFilter.h"
#include "disks/UData.h"
#include "trees/DBTreeView.h"
#include "video/UFilter.h"
#include "video/UNewUnit.h"
#include "video/UVideo.h"
#include "platform/db/Aliases.h"
#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include <memory>

using namespace platform::db;

namespace {

// The failure the list's opening throws.
void fail(const QString &kind)
{
    if (kind == "database")
        throw EDatabaseError(QStringLiteral("Database «locked» 100%"));
    if (kind == "other")
        throw std::runtime_error("Out of «room»");
    throw EAbort();
}

QString messageOf(const QString &kind)
{
    if (kind == "database")
        return QStringLiteral("Database «locked» 100%");
    if (kind == "other")
        return QStringLiteral("Out of «room»");
    return QString();
}

void clickTab(QTabBar *tabs, int index)
{
    QVERIFY(tabs->count() > index);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
}

// A list window's letter tab, or its filter window's Find button.
template <class W> std::function<void()> userAction(W *w, bool filterWindow)
{
    if (!filterWindow)
        return [w] { clickTab(w->TabControl1, 1); };
    return [w] {
        QTest::mouseClick(w->cmdFilter, Qt::LeftButton);
        QVERIFY(w->FilterForm);
        QTest::mouseClick(w->FilterForm->cmdFind, Qt::LeftButton);
    };
}

// The catalogue's main list window, opened after its reference lists.
QWidget *mainList(const QString &catalogue)
{
    if (catalogue == "books") {
        leaf::RunForm(1, nullptr, nullptr);
        return leaf::G().BooksForm;
    }
    if (catalogue == "video")
        return reel::G().VideoForm;
    if (catalogue == "cd") {
        disc::RunForm(7, nullptr);
        return disc::G().CDForm;
    }
    drive::RunForm(10, nullptr);
    return drive::G().DataForm;
}

// The window's list: of its grids shown, the one with the most rows (details have fewer).
platform::widgets::TDBGrid *visibleGrid(QWidget *w)
{
    platform::widgets::TDBGrid *list = nullptr;
    for (auto *g : w->findChildren<platform::widgets::TDBGrid *>())
        if (g->isVisible() && g->DataSet() && g->DataSet()->Active()
            && (!list || g->DataSet()->RecordCount() > list->DataSet()->RecordCount()))
            list = g;
    return list;
}

void activate(QWidget *w)
{
    w->activateWindow();
    (void)QTest::qWaitForWindowActive(w);
    QCoreApplication::processEvents();
}

} // namespace

class TestHandlerErrors : public QObject {
    Q_OBJECT
private slots:
    void reported_data()
    {
        QTest::addColumn<QString>("window"); // catalogue and window kind
        QTest::addColumn<QString>("kind");   // database, other, abort
        for (const char *w : {"books main", "books filter", "video main", "video filter", "video picker", "cd main",
                              "cd filter", "disks main"})
            for (const char *k : {"database", "other", "abort"})
                QTest::addRow("%s, %s", w, k) << QString(w) << QString(k);
    }

    void reported()
    {
        QFETCH(QString, window);
        QFETCH(QString, kind);
        std::shared_ptr<cataloguetest::CatalogueFolder> folder;
        QWidget *main = nullptr;
        TDataSet *list = nullptr;
        std::function<void()> act; // what the user does; it reopens or refilters the list
        TDataSet::TDataSetNotify TDataSet::*event = &TDataSet::AfterOpen; // the list's event that fails
        const QString catalogue = window.section(QLatin1Char(' '), 0, 0);
        const bool filterWindow = window.endsWith(QLatin1String("filter"));
        if (catalogue == "books") {
            auto f = std::make_shared<bookstest::Catalogue>();
            folder = f;
            f->seed();
            leaf::RunForm(1, nullptr, nullptr);
            auto *w = leaf::G().BooksForm;
            main = w, list = leaf::G().BDM->BookQuery;
            act = userAction(w, filterWindow);
        } else if (catalogue == "video") {
            auto f = std::make_shared<videotest::Catalogue>();
            folder = f;
            f->seed();
            reel::RunForm(4, nullptr);
            auto *w = reel::G().VideoForm;
            main = w, list = reel::G().VDM->VideoQuery;
            act = userAction(w, filterWindow);
            if (window == "video picker") {
                // The film adder (a kit picker): a click on a company reads its films.
                auto *picker = new reel::TNewUnitForm(w);
                picker->setAttribute(Qt::WA_DeleteOnClose);
                main = picker, list = picker->TMPQuery;
                act = [picker] {
                    QListWidgetItem *item = picker->lstAuthors->findItems(QString::fromUtf8("Мосфильм"), Qt::MatchExactly).value(0);
                    QVERIFY(item);
                    QTest::mouseClick(picker->lstAuthors->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      picker->lstAuthors->visualItemRect(item).center());
                };
            }
        } else if (catalogue == "cd") {
            auto f = std::make_shared<cdtest::Catalogue>();
            folder = f;
            f->seed();
            disc::RunForm(7, nullptr);
            auto *w = disc::G().CDForm;
            main = w, list = disc::G().CDDM->MainQuery;
            act = userAction(w, filterWindow);
        } else {
            auto f = std::make_shared<disktest::Catalogue>();
            folder = f;
            f->seed();
            drive::RunForm(10, nullptr);
            auto *w = drive::G().DataForm;
            main = w, list = drive::G().DDM->MainQuery;
            event = &TDataSet::AfterScroll; // the category filter only refilters
            act = [w] {
                QTreeWidgetItem *node = w->DBTreeView1->findItems(QStringLiteral("A"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
                QVERIFY(node);
                w->DBTreeView1->setCurrentItem(node);
                QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
            };
        }
        QVERIFY(main && list);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCoreApplication::processEvents();
        const qsizetype before = folder->ui.requests.size();

        const auto old = list->*event;
        list->*event = [old, kind](TDataSet &ds) {
            if (old)
                old(ds);
            fail(kind);
        };
        act();
        list->*event = old;
        if (QTest::currentTestFailed())
            return;

        QStringList shown;
        for (qsizetype i = before; i < folder->ui.requests.size(); ++i)
            shown << folder->ui.requests[i].text;
        if (kind == "abort")
            QCOMPARE(shown, QStringList());
        else
            QCOMPARE(shown, QStringList{messageOf(kind)});
        main->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The catalogue file held by another program while the user goes between the list and the
    // reference lists and moves the current row: the lists' followers (the current row's details,
    // the lending history under the lists) read and fail; each step tells the failure at most
    // once and the program goes on; once the file is let go, the list moves again.
    void heldFileWhileMoving_data()
    {
        QTest::addColumn<QString>("catalogue");
        for (const char *c : {"books", "video", "cd", "disks"})
            QTest::newRow(c) << QString(c);
    }
    void heldFileWhileMoving()
    {
        QFETCH(QString, catalogue);
        editingtest::Opened o;
        editingtest::open(o, catalogue, "spr");
        QWidget *lists = o.window;
        QVERIFY(lists);
        QWidget *main = mainList(catalogue);
        QVERIFY(main);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        lists->show();
        activate(lists);
        platform::widgets::TDBGrid *grid = visibleGrid(main);
        QVERIFY(grid);
        auto &ui = o.folder->ui;
        QVERIFY(grid->DataSet()->RecordCount() > 1);
        QStringList told;
        {
            testfixture::HeldFile other(platform::db::aliasDatabaseFile(o.folder->alias));
            QVERIFY(other.held());
            const std::vector<std::function<void()>> steps = {
                [&] { activate(main); },
                [&] { grid->setFocus(); QTest::keyClick(grid, Qt::Key_Down); },
                [&] { QTest::keyClick(grid, Qt::Key_End); },
                [&] { QTest::keyClick(grid, Qt::Key_Home); },
                [&] { if (lists->isVisible()) activate(lists); },
                [&] { activate(main); },
            };
            for (size_t i = 0; i < steps.size(); ++i) {
                ui.requests.clear();
                steps[i]();
                QCoreApplication::processEvents();
                QStringList shown;
                for (const auto &r : ui.requests)
                    shown << r.text;
                QVERIFY2(shown.size() <= 1, qPrintable(QStringLiteral("step %1: %2").arg(i).arg(shown.join(" | "))));
                told << shown;
            }
        }
        for (const QString &t : told)
            QVERIFY2(t.contains(QLatin1String("locked")), qPrintable(t));
        // Let go, the list takes the keys again without a word.
        ui.requests.clear();
        activate(main);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(grid->DataSet()->RecNo(), 1);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->DataSet()->RecNo(), 2);
        QCOMPARE(ui.requests.size(), 0);
        lists->close();
        main->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestHandlerErrors)
#include "test_handler_errors.moc"
