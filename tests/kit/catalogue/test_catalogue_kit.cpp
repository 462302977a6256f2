// The kit pieces each catalogue is made of, one row per catalogue, on the catalogue's own data
// module and windows: the data module's components and teardown, list parking, the cascade of a
// deleted parameter, the column layout and the ORDER BY of the list, the lending dialog, the
// reference-list helpers and the editors' parameter and place lists.
#include "fixtures/BooksFixture.h"
#include "fixtures/CdFixture.h"
#include "fixtures/DiskFixture.h"
#include "fixtures/VideoFixture.h"

#include "books/DataModule.h"
#include "books/Globals.h"
#include "books/UBooks.h"
#include "books/USpr.h"
#include "cd/CdLogic.h"
#include "cd/DataModule.h"
#include "cd/UCD.h"
#include "cd/UState.h"
#include "cd/USpr.h"
#include "disks/DataModule.h"
#include "disks/DiskLogic.h"
#include "disks/UData.h"
#include "disks/UMyVar.h"
#include "disks/UState.h"
#include "disks/USpr.h"
#include "kit/editors/DetailEdit.h"
#include "kit/filter/FilterWindow.h"
#include "kit/listwindow/ListFrame.h"
#include "kit/lending/LendingDialog.h"
#include "kit/catalogue/CatalogueData.h"
#include "kit/listwindow/ListOrder.h"
#include "kit/listwindow/ListReopen.h"
#include "kit/listwindow/ListWindow.h"
#include "kit/reflists/RefListFrame.h"
#include "kit/reflists/RefListParts.h"
#include "platform/core/Settings.h"
#include "platform/db/Aliases.h"
#include <QHeaderView>
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBDateEdit.h"
#include "platform/widgets/DBGrid.h"
#include "fixtures/HeldFile.h"
#include "video/DataModule.h"
#include "video/UState.h"
#include "video/USpr.h"
#include "video/UVideo.h"
#include "video/VideoLogic.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QPushButton>
#include <QSqlDatabase>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

// One catalogue open with its main window, seen through what every catalogue has.
struct Opened {
    std::shared_ptr<cataloguetest::CatalogueFolder> folder;
    QObject *dm = nullptr;
    TSession *session = nullptr;
    TQuery *list = nullptr;
    TDataSource *listSource = nullptr;
    QString key;       // of the list and the item table
    QString itemTable; // the catalogue's records
    QWidget *main = nullptr;
    TDBGrid *grid = nullptr; // the list grid
    TTable *params = nullptr, *states = nullptr;
    QString stateName; // the states' shown field
    const kit::TListStatement *statement = nullptr; // the list's statement
    std::function<kit::TOrderFields(const QStringList &)> orderFields; // the list's fields for ORDER BY
    // The list closed, change() run, the list opened, with its data source parked.
    void reopen(const std::function<void()> &change) const
    {
        kit::ReopenParked(*listSource, *list, key, [&] {
            list->Close();
            change();
            list->Open();
        });
    }
    std::function<bool()> deleteParam;
    std::function<std::unique_ptr<kit::TLendingDialog>(QWidget *)> lending; // none: the catalogue has its own
    std::function<void()> destroy;
    std::function<void()> run; // RunForm again after destroy
    std::function<TQuery *()> currentList; // the list of the catalogue open now
};

template <class C> std::shared_ptr<C> seeded()
{
    auto c = std::make_shared<C>();
    c->seed();
    return c;
}

// The catalogue's first record stored again `copies` times, before its window is made.
void copyFirstRecord(cataloguetest::CatalogueFolder &folder, const QString &table, const QString &key, int copies)
{
    QStringList columns;
    folder.withSession([&](TSession &s) {
        for (const QVariantList &c : s.SelectRows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            if (c.value(1).toString().compare(key, Qt::CaseInsensitive) != 0)
                columns << QLatin1Char('"') + c.value(1).toString() + QLatin1Char('"');
    });
    const QString list = columns.join(QStringLiteral(", "));
    folder.exec({QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO %2 (%3) SELECT %3 FROM %2, n WHERE %4 = (SELECT MIN(%4) FROM %2)")
                     .arg(copies)
                     .arg(table, list, key)});
}

Opened open(const QString &name, int copies = 0)
{
    Opened o;
    if (name == "books") {
        o.folder = seeded<bookstest::Catalogue>();
        if (copies > 0)
            copyFirstRecord(*o.folder, QStringLiteral("Books"), QStringLiteral("ID"), copies);
        o.run = [] { leaf::RunForm(1, nullptr, nullptr); };
        o.run();
        leaf::TBDM *dm = leaf::G().BDM;
        o.dm = dm, o.session = dm->Sess_book, o.list = dm->BookQuery, o.listSource = dm->dsQuery;
        o.key = "ID", o.itemTable = "Books", o.main = leaf::G().BooksForm;
        o.params = dm->tblParams, o.states = dm->tblState, o.stateName = "Name";
        o.statement = &leaf::BookListStatement();
        o.deleteParam = [dm] { return dm->DeleteParam(); };
        o.destroy = [] { leaf::DestroyForm(); };
        o.currentList = [] { return leaf::G().BDM->BookQuery; };
    } else if (name == "video") {
        o.folder = seeded<videotest::Catalogue>();
        if (copies > 0)
            copyFirstRecord(*o.folder, QStringLiteral("Cassette"), QStringLiteral("ID"), copies);
        o.run = [] { reel::RunForm(4, nullptr); };
        o.run();
        reel::TVDM *dm = reel::G().VDM;
        o.dm = dm, o.session = dm->Sess_video, o.list = dm->VideoQuery, o.listSource = dm->dsQuery;
        o.key = "ID", o.itemTable = "Cassette", o.main = reel::G().VideoForm, o.grid = reel::G().VideoForm->DBGrid1;
        o.params = dm->tblParams, o.states = dm->tblStates, o.stateName = "State";
        o.deleteParam = [dm] { return dm->DeleteParam(); };
        o.lending = [](QWidget *owner) { return std::make_unique<reel::TStateForm>(owner); };
        o.destroy = [] { reel::DestroyForm(); };
        o.statement = &reel::VideoListStatement();
        o.orderFields = reel::VideoOrderFields;
        o.currentList = [] { return reel::G().VDM->VideoQuery; };
    } else if (name == "cd") {
        o.folder = seeded<cdtest::Catalogue>();
        if (copies > 0)
            copyFirstRecord(*o.folder, QStringLiteral("CD"), QStringLiteral("DiscID"), copies);
        o.run = [] { disc::RunForm(7, nullptr); };
        o.run();
        disc::TCDDM *dm = disc::G().CDDM;
        o.dm = dm, o.session = dm->Sess_cd, o.list = dm->MainQuery, o.listSource = dm->dsCD;
        o.key = "DiscID", o.itemTable = "CD", o.main = disc::G().CDForm, o.grid = disc::G().CDForm->DBGrid1;
        o.params = dm->tblParams, o.states = dm->tblState, o.stateName = "Name";
        o.deleteParam = [dm] { return dm->DeleteParam(); };
        o.lending = [](QWidget *owner) { return std::make_unique<disc::TStateForm>(owner); };
        o.destroy = [] { disc::DestroyForm(); };
        o.statement = &disc::CdListStatement();
        o.orderFields = disc::CdOrderFields;
        o.currentList = [] { return disc::G().CDDM->MainQuery; };
    } else {
        o.folder = seeded<disktest::Catalogue>();
        if (copies > 0)
            copyFirstRecord(*o.folder, QStringLiteral("T_DISKS"), QStringLiteral("F_DISKID"), copies);
        o.run = [] { drive::RunForm(10, nullptr); };
        o.run();
        drive::TDDM *dm = drive::G().DDM;
        o.dm = dm, o.session = dm->Main_Sess, o.list = dm->MainQuery, o.listSource = dm->dsMain;
        o.key = "F_DISKID", o.itemTable = "T_DISKS", o.main = drive::G().DataForm;
        o.grid = drive::G().DataForm->gDiskList;
        o.params = dm->tblParams, o.states = dm->tblStates, o.stateName = "NAME";
        o.deleteParam = [dm] { return dm->DeleteParam(); };
        o.lending = [](QWidget *owner) { return std::make_unique<drive::TStateForm>(owner); };
        o.destroy = [] { drive::DestroyForm(); };
        o.statement = &drive::DiskListStatement();
        o.currentList = [] { return drive::G().DDM->MainQuery; };
    }
    return o;
}

// One catalogue's plug-in before any window is asked for: its launch codes and what its
// globals hold.
struct Unlaunched {
    std::shared_ptr<cataloguetest::CatalogueFolder> folder;
    int mainMode = 0, referenceMode = 0;
    std::function<void(int)> run;
    std::function<void()> destroy;
    std::function<QWidget *()> main;      // null until made
    std::function<TSession *()> session;  // null without a data module
    std::function<TQuery *()> list;       // null without a data module
    bool listForReferences = false;       // the reference lists work on the open list
};

Unlaunched unlaunched(const QString &name)
{
    Unlaunched u;
    if (name == "books") {
        u.folder = seeded<bookstest::Catalogue>();
        u.mainMode = 1, u.referenceMode = 3;
        u.run = [](int mode) { leaf::RunForm(mode, nullptr, nullptr); };
        u.destroy = [] { leaf::DestroyForm(); };
        u.main = [] { return leaf::G().BooksForm; };
        u.session = [] { return leaf::G().BDM ? leaf::G().BDM->Sess_book : nullptr; };
        u.list = [] { return leaf::G().BDM ? leaf::G().BDM->BookQuery : nullptr; };
    } else if (name == "video") {
        u.folder = seeded<videotest::Catalogue>();
        u.mainMode = 4, u.referenceMode = 6;
        u.run = [](int mode) { reel::RunForm(mode, nullptr); };
        u.destroy = [] { reel::DestroyForm(); };
        u.main = []() -> QWidget * { return reel::G().VideoForm; };
        u.session = [] { return reel::G().VDM ? reel::G().VDM->Sess_video : nullptr; };
        u.list = [] { return reel::G().VDM ? reel::G().VDM->VideoQuery : nullptr; };
        u.listForReferences = true;
    } else if (name == "cd") {
        u.folder = seeded<cdtest::Catalogue>();
        u.mainMode = 7, u.referenceMode = 9;
        u.run = [](int mode) { disc::RunForm(mode, nullptr); };
        u.destroy = [] { disc::DestroyForm(); };
        u.main = []() -> QWidget * { return disc::G().CDForm; };
        u.session = [] { return disc::G().CDDM ? disc::G().CDDM->Sess_cd : nullptr; };
        u.list = [] { return disc::G().CDDM ? disc::G().CDDM->MainQuery : nullptr; };
        u.listForReferences = true;
    } else {
        u.folder = seeded<disktest::Catalogue>();
        u.mainMode = 10, u.referenceMode = 12;
        u.run = [](int mode) { drive::RunForm(mode, nullptr); };
        u.destroy = [] { drive::DestroyForm(); };
        u.main = []() -> QWidget * { return drive::G().DataForm; };
        u.session = [] { return drive::G().DDM ? drive::G().DDM->Main_Sess : nullptr; };
        u.list = [] { return drive::G().DDM ? drive::G().DDM->MainQuery : nullptr; };
    }
    return u;
}

QList<QWidget *> shownWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    return out;
}

void catalogueRows(std::initializer_list<const char *> names = {"books", "video", "cd", "disks"})
{
    QTest::addColumn<QString>("catalogue");
    for (const char *n : names)
        QTest::newRow(n) << QString(n);
}

// The state and return date stored for an item ("-" for null).
QStringList lendingOf(Opened &o, qint64 id)
{
    const bool disks = o.itemTable == "T_DISKS";
    return o.folder->rows(QStringLiteral("select %1, %2 from %3 where %4 = %5")
                              .arg(disks ? "F_STATEID" : "StateID", disks ? "F_DATERETURN" : "DateReturn", o.itemTable,
                                   o.key)
                              .arg(id));
}

// The catalogue's reference-list window with the frame it is built on.
struct RefLists {
    std::unique_ptr<QWidget> window;
    kit::TRefListFrame *frame = nullptr;
};

// Typed key by key, letters of any script.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

RefLists refListsOf(const QString &catalogue)
{
    RefLists r;
    if (catalogue == "books") {
        auto *w = new leaf::TfrmSpr();
        r.window.reset(w), r.frame = w->Frame;
    } else if (catalogue == "video") {
        auto *w = new reel::TSprFormV();
        r.window.reset(w), r.frame = w->Frame;
    } else if (catalogue == "cd") {
        auto *w = new disc::TSprFormCD();
        r.window.reset(w), r.frame = w->Frame;
    } else {
        auto *w = new drive::TSprFormData();
        r.window.reset(w), r.frame = w->Frame;
    }
    return r;
}

} // namespace

class TestCatalogueKit : public QObject {
    Q_OBJECT
private slots:
    // The data module's components belong to it; on teardown every dataset goes before the
    // session it runs on, and no connection is left behind.
    void dataModuleLifeCycle_data() { catalogueRows(); }
    void dataModuleLifeCycle()
    {
        QFETCH(QString, catalogue);
        const QStringList connectionsBefore = QSqlDatabase::connectionNames();
        Opened o = open(catalogue);
        QVERIFY(o.dm && o.session && o.session->Active());
        QVERIFY(o.list->Active());
        QStringList order;
        int datasets = 0;
        for (QObject *c : o.dm->findChildren<QObject *>(Qt::FindDirectChildrenOnly)) {
            if (auto *ds = qobject_cast<TDataSet *>(c)) {
                ++datasets;
                connect(ds, &QObject::destroyed, this, [&order] { order << QStringLiteral("dataset"); });
            }
        }
        QVERIFY(datasets > 5);
        connect(o.session, &QObject::destroyed, this, [&order] { order << QStringLiteral("session"); });
        o.destroy();
        QCOMPARE(order.count(QStringLiteral("dataset")), datasets);
        QCOMPARE(order.last(), QStringLiteral("session"));
        QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
        // Opened again on the same folder: the list is there as before.
        o.run();
        QVERIFY(o.currentList()->Active());
        QVERIFY(o.currentList()->RecordCount() > 3);
    }

    // While the list is closed and reopened its data source stands on a one-row stand-in whose
    // key is null (the detail tables wait on it); afterwards, and when the change throws, the
    // source is back on the list.
    void listParking_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<bool>("throws");
        for (const char *n : {"books", "video", "cd", "disks"}) {
            QTest::addRow("%s", n) << QString(n) << false;
            QTest::addRow("%s change throws", n) << QString(n) << true;
        }
    }
    void listParking()
    {
        QFETCH(QString, catalogue);
        QFETCH(bool, throws);
        Opened o = open(catalogue);
        QCOMPARE(o.listSource->DataSet(), o.list);
        bool parked = false, keyNull = false;
        int standInRows = -1;
        const auto change = [&] {
            TDataSet *standIn = o.listSource->DataSet();
            parked = standIn && standIn != o.list && standIn->Active();
            if (parked) {
                standInRows = standIn->RecordCount();
                keyNull = standIn->FieldByName(o.key)->IsNull();
            }
            if (throws)
                throw std::runtime_error("stopped");
        };
        bool thrown = false;
        try {
            o.reopen(change);
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        QCOMPARE(thrown, throws);
        QVERIFY(parked);
        QCOMPARE(standInRows, 1);
        QVERIFY(keyNull);
        QCOMPARE(o.listSource->DataSet(), o.list);
        // A plain reopen afterwards works as ever.
        o.reopen([] {});
        QCOMPARE(o.listSource->DataSet(), o.list);
        QVERIFY(o.list->Active() && o.list->RecordCount() > 3);
    }

    // The detail rows of the current row (a book's works, a cassette's films, a disc's tracks)
    // follow it as stored: a link another window stored shows when the list reopens on the same
    // row, and a list left empty by its filter shows no details of the row it stood on.
    void detailsFollowCurrentRow_data() { catalogueRows({"books", "video", "cd"}); }
    void detailsFollowCurrentRow()
    {
        QFETCH(QString, catalogue);
        Opened o = open(catalogue);
        TQuery *details = nullptr;
        std::function<void()> follow;
        QString link;
        if (catalogue == "books") {
            leaf::TBDM *dm = leaf::G().BDM;
            dm->ContentsActive = true;
            details = dm->ContQuery, follow = [dm] { dm->tblBooksAfterScroll(); };
            link = QStringLiteral("insert into Cr_Content(BookID, UnitID, Pos_Start) values (1, 2, 9)");
        } else if (catalogue == "video") {
            reel::TVDM *dm = reel::G().VDM;
            dm->ContentsActive = true;
            details = dm->ContQuery, follow = [dm] { dm->tblCassetteAfterScroll(); };
            link = QStringLiteral("insert into Cr_Films(ID, FilmID, LabelPos) values (1, 2, '02:00:00')");
        } else {
            disc::TCDDM *dm = disc::G().CDDM;
            dm->ContentsActive = true;
            details = dm->qContents, follow = [dm] { dm->tblDiscAfterScroll(); };
            link = QStringLiteral("insert into Cr_CD(SongID, DiscID, Number) values (2, 1, 3)");
        }
        auto *frame = qobject_cast<kit::TListFrame *>(o.main);
        QVERIFY(frame);
        QVERIFY(o.list->Locate(o.key, 1));
        follow();
        if (!details->Active())
            details->Open();
        const int before = details->RecordCount();
        QVERIFY(before > 0);

        o.session->ExecSQL(link);
        frame->ReopenList();
        QCOMPARE(o.list->FieldValue(o.key).toLongLong(), 1);
        QCOMPARE(details->RecordCount(), before + 1);

        const kit::TSqlPart none{QStringLiteral(" Where 1 = 0"), {}};
        frame->ReopenList(nullptr, &none);
        QVERIFY(o.list->IsEmpty());
        QCOMPARE(details->RecordCount(), 0);
    }

    // A parameter deleted in the reference lists takes its offered values and the items' values
    // of it along, in one transaction: when the parameter itself cannot go, its values stay.
    void parameterCascade_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<bool>("blocked");
        for (const char *n : {"books", "video", "cd", "disks"}) {
            QTest::addRow("%s", n) << QString(n) << false;
            QTest::addRow("%s delete refused", n) << QString(n) << true;
        }
    }
    void parameterCascade()
    {
        QFETCH(QString, catalogue);
        QFETCH(bool, blocked);
        Opened o = open(catalogue);
        auto counts = [&] {
            return o.folder->rows(QStringLiteral(
                "select (select count(*) from Parameters where ID = 1), (select count(*) from ParamsValue where TypeID = 1),"
                " (select count(*) from CrossParam where TypeID = 1), (select count(*) from ParamsValue where TypeID <> 1),"
                " (select count(*) from CrossParam where TypeID <> 1)"));
        };
        const QStringList before = counts();
        QVERIFY2(before.first().startsWith(QLatin1String("1|2|")), qPrintable(before.first()));
        if (blocked)
            o.folder->exec({"create trigger KeepParams before delete on Parameters begin select raise(abort, 'kept'); end"});
        if (!o.params->Active())
            o.params->Open();
        QVERIFY(o.params->Locate(QStringLiteral("ID"), 1));
        bool thrown = false;
        bool done = false;
        try {
            done = o.deleteParam();
        } catch (const EDatabaseError &) {
            thrown = true;
        }
        QCOMPARE(thrown, blocked);
        if (blocked) {
            QCOMPARE(counts(), before);
            QVERIFY(!o.session->InTransaction());
        } else {
            QVERIFY(done);
            const QStringList others = before.first().split(QLatin1Char('|')).mid(3);
            QCOMPARE(counts(), QStringList{QStringLiteral("0|0|0|") + others.join(QLatin1Char('|'))});
        }
    }

    // A title click sorts the list by that column; the order is kept in the settings and the
    // list opens sorted so on the next start.
    void listLayoutSortKept_data() { catalogueRows({"video", "cd", "disks"}); }
    void listLayoutSortKept()
    {
        QFETCH(QString, catalogue);
        Opened o = open(catalogue);
        // Overdue items first would put the return date before the column clicked.
        platform::Settings().WriteBool(QStringLiteral("OutFirst"), false);
        const QString field = catalogue == "disks" ? QStringLiteral("F_DISKNAME") : QStringLiteral("Name");
        const int col = o.grid->ColumnOf(field);
        QVERIFY(col >= 0);
        const QString orderBefore = o.statement->Order(*o.list);
        o.grid->ClickTitle(col, false);
        const QString order = o.statement->Order(*o.list);
        QVERIFY2(order != orderBefore && order.contains(field), qPrintable(order));
        const QVariant first = o.list->valueAt(0, o.list->FieldByName(o.key));
        const int rows = o.list->RecordCount();
        o.main->close();
        o.destroy();
        o.run();
        TQuery *list = o.currentList();
        QCOMPARE(o.statement->Order(*list), order);
        QCOMPARE(list->RecordCount(), rows);
        QCOMPARE(list->valueAt(0, list->FieldByName(o.key)), first);
    }

    // The list's ORDER BY made from the layout's sort ranks and from the grid's sort marks is the
    // same, and the list runs it: qualified names, aliases, counts, overdue first.
    void orderFromRanksAndMarks_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QList<int>>("ranks");
        QTest::addColumn<QList<qint64>>("order");
        const auto ids = [](std::initializer_list<qint64> l) { return QList<qint64>(l); };
        // Number text order (blank-padded), then the qualified bare names.
        QTest::newRow("video: number") << "video" << QStringList{"Number"} << QList<int>{1} << ids({5, 1, 2, 3, 4});
        QTest::newRow("video: name descending")
            << "video" << QStringList{"Name"} << QList<int>{-1} << ids({4, 1, 2, 3, 5});
        QTest::newRow("video: type, then id descending")
            << "video" << QStringList{"Type", "ID"} << QList<int>{1, -2} << ids({5, 4, 2, 3, 1});
        QTest::newRow("video: overdue first")
            << "video" << QStringList{"DateReturn", "ID"} << QList<int>{-1, 2} << ids({3, 2, 1, 4, 5});
        QTest::newRow("video: publisher alias")
            << "video" << QStringList{"Publisher", "ID"} << QList<int>{1, 2} << ids({3, 4, 5, 2, 1});
        QTest::newRow("cd: name, qualified") << "cd" << QStringList{"Name"} << QList<int>{1} << ids({5, 3, 2, 1, 4});
        QTest::newRow("cd: genre alias")
            << "cd" << QStringList{"Name_1", "DiscID"} << QList<int>{1, 2} << ids({4, 5, 3, 2, 1});
        QTest::newRow("cd: band count")
            << "cd" << QStringList{"COUNT OF Band", "DiscID"} << QList<int>{1, -2} << ids({5, 4, 3, 2, 1});
        QTest::newRow("cd: overdue first")
            << "cd" << QStringList{"DateReturn", "DiscID"} << QList<int>{-1, 2} << ids({3, 2, 1, 4, 5});
        QTest::newRow("cd: first band")
            << "cd" << QStringList{"Band", "DiscID"} << QList<int>{1, 2} << ids({4, 5, 2, 3, 1});
        QTest::newRow("cd: year and time")
            << "cd" << QStringList{"Year", "Time", "DiscID"} << QList<int>{1, 2, -3} << ids({5, 4, 3, 2, 1});
    }
    void orderFromRanksAndMarks()
    {
        QFETCH(QString, catalogue);
        QFETCH(QStringList, fields);
        QFETCH(QList<int>, ranks);
        QFETCH(QList<qint64>, order);
        Opened o = open(catalogue);
        QVector<kit::TGridFldRec> records;
        for (int i = 0; i < fields.size(); ++i) {
            kit::TGridFldRec r;
            r.FieldTitle = fields[i] + QStringLiteral("=x");
            r.SortRank = qint8(ranks[i]);
            records << r;
        }
        TQuery *q = o.list;
        const kit::TOrderFields of = o.orderFields(kit::DataFieldNames(*q));
        const QString byRanks = kit::OrderByFromRanks(records, of);
        QList<platform::widgets::TSortMark> marks;
        for (int i = 0; i < fields.size(); ++i)
            marks << platform::widgets::TSortMark{fields[i], ranks[i] < 0};
        QCOMPARE(kit::OrderByFromMarks(marks, records, of), byRanks);
        q->Close();
        o.statement->Put(*q, o.statement->BaseWhere(), &byRanks);
        q->Open();
        QCOMPARE(cataloguetest::listIds(*q, o.key), order);
    }

    // The lending dialog: another state sets today's return date, Save stores both and the list
    // stands on the item again; back home empties the date; Esc stores nothing.
    void lendingDialog_data() { catalogueRows({"video", "cd", "disks"}); }
    void lendingDialog()
    {
        QFETCH(QString, catalogue);
        Opened o = open(catalogue);
        o.main->show();
        QVERIFY(o.list->Locate(o.key, 1));
        QCOMPARE(lendingOf(o, 1), QStringList{"1|-"});
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        {
            std::unique_ptr<kit::TLendingDialog> dlg = o.lending(o.main);
            dlg->show();
            dlg->DBLookupComboBox1->SetKeyValue(2);
            dlg->DBLookupComboBox1Click();
            QCOMPARE(dlg->DBDateEdit1->Date(), QDate::currentDate());
            QTest::mouseClick(dlg->cmdOk, Qt::LeftButton);
            QCOMPARE(dlg->result(), int(QDialog::Accepted));
        }
        QCOMPARE(lendingOf(o, 1), QStringList{"2|" + today});
        QCOMPARE(o.list->FieldValue(o.key).toLongLong(), 1);
        {
            std::unique_ptr<kit::TLendingDialog> dlg = o.lending(o.main);
            dlg->show();
            dlg->DBLookupComboBox1->SetKeyValue(1);
            dlg->DBLookupComboBox1Click();
            QVERIFY(!dlg->DBDateEdit1->Date().isValid());
            QTest::keyClick(dlg->DBLookupComboBox1, Qt::Key_Escape);
            QCOMPARE(dlg->result(), int(QDialog::Rejected));
        }
        QCOMPARE(lendingOf(o, 1), QStringList{"2|" + today});
        {
            std::unique_ptr<kit::TLendingDialog> dlg = o.lending(o.main);
            dlg->show();
            dlg->DBLookupComboBox1->SetKeyValue(1);
            dlg->DBLookupComboBox1Click();
            QTest::mouseClick(dlg->cmdOk, Qt::LeftButton);
        }
        QCOMPARE(lendingOf(o, 1), QStringList{"1|-"});
    }

    // The reference lists' name box on the states list: a typed name is appended and posted
    // (quotes, % and _ as they are); the search finds it by its beginning, case as typed; a row
    // the database refuses is dropped.
    void refListNameBox_data() { catalogueRows(); }
    void refListNameBox()
    {
        QFETCH(QString, catalogue);
        Opened o = open(catalogue);
        TTable *states = o.states;
        if (!states->Active())
            states->Open();
        const int before = states->RecordCount();
        const QString name = QStringLiteral("O'Нил; 5%_x");
        kit::AppendText(*states, o.stateName, name);
        QCOMPARE(states->RecordCount(), before + 1);
        QCOMPARE(o.folder->value(QStringLiteral("select count(*) from States where %1 = ?").arg(o.stateName), {name}).toInt(),
                 1);
        const TField *field = states->FieldByName(o.stateName);
        QVERIFY(states->Locate(o.stateName, states->valueAt(0, field)));
        QVERIFY(kit::LocatePrefix(states, field, QStringLiteral("O'Нил; 5%")));
        QCOMPARE(states->FieldValue(o.stateName).toString(), name);
        for (const char *miss : {"o'нил", "%", "_", "O'Нил; 5%_xy"})
            QVERIFY2(!kit::LocatePrefix(states, field, QString::fromUtf8(miss)), miss);

        o.folder->exec({"create trigger NoStates before insert on States begin select raise(abort, 'no'); end"});
        bool thrown = false;
        try {
            kit::AppendText(*states, o.stateName, QStringLiteral("Refused"));
        } catch (const EDatabaseError &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(states->State(), dsBrowse);
        QCOMPARE(states->RecordCount(), before + 1);
        QCOMPARE(o.folder->count(QStringLiteral("States")), before + 1);
    }

    // The item editors' parameter lists: the values offered for each parameter, in table order;
    // none for a parameter the lists do not know and for no parameter.
    void editorParamLists_data() { catalogueRows(); }
    void editorParamLists()
    {
        QFETCH(QString, catalogue);
        Opened o = open(catalogue);
        o.folder->exec({"insert into Parameters(ID, Name) values (7, 'Пусто')"});
        QStringList ids;
        QList<QStringList> values;
        kit::LoadParamValueLists(*o.session, ids, values);
        QCOMPARE(ids.size(), values.size());
        QVERIFY(ids.contains(QStringLiteral("1")) && ids.contains(QStringLiteral("7")));
        const QStringList expected = catalogue == "books" ? QStringList{"A5", "A4"} : QStringList{"хорошее", "плохое"};
        QCOMPARE(kit::ParamPickList(ids, values, 1), expected);
        QCOMPARE(kit::ParamPickList(ids, values, QStringLiteral("1")), expected);
        QCOMPARE(kit::ParamPickList(ids, values, 7), QStringList());
        QCOMPARE(kit::ParamPickList(ids, values, 99), QStringList());
        QCOMPARE(kit::ParamPickList(ids, values, QVariant()), QStringList());
    }

    // The filter window as the keys drive it: the filter button makes it, Ctrl+Enter applies
    // what is typed (the list window follows), Ctrl+R clears (video's also closes), Ctrl+Q
    // closes; the list window's button says so and the next press makes a fresh window.
    void filterWindow_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("clearCloses");
        QTest::newRow("books") << "books" << "Солярис" << false;
        QTest::newRow("video") << "video" << "Lawrence" << true;
        QTest::newRow("cd") << "cd" << "крови" << false;
    }
    void filterWindow()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, typed);
        QFETCH(bool, clearCloses);
        Opened o = open(catalogue);
        o.main->show();
        auto *button = o.main->findChild<QPushButton *>(QStringLiteral("cmdFilter"));
        QVERIFY(button);
        const QString offText = button->text();
        const int all = o.list->RecordCount();
        QTest::mouseClick(button, Qt::LeftButton);
        QPointer<kit::TFilterWindow> w = o.main->findChild<kit::TFilterWindow *>();
        QVERIFY(w && w->isVisible());
        QVERIFY(button->text() != offText);
        auto *name = w->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        QVERIFY(name);
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return, Qt::ControlModifier);
        const int filtered = o.list->RecordCount();
        QVERIFY2(filtered > 0 && filtered < all, qPrintable(QString::number(filtered)));
        QTest::keyClick(name, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(o.list->RecordCount(), all);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (clearCloses) {
            QVERIFY(!w);
            QCOMPARE(button->text(), offText);
            QTest::mouseClick(button, Qt::LeftButton);
            w = o.main->findChild<kit::TFilterWindow *>();
        }
        QVERIFY(w && w->isVisible());
        QTest::keyClick(w->cmdFind, Qt::Key_Q, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(button->text(), offText);
        // A fresh window, its name box empty after the clear.
        QTest::mouseClick(button, Qt::LeftButton);
        w = o.main->findChild<kit::TFilterWindow *>();
        QVERIFY(w);
        QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QString());
    }

    // The list window frame as each catalogue has it: the button column top to bottom, the popup
    // menu ("-" a separator), whether letter tabs and the filter panel are there, where the record
    // count stands (under the list, above the pages, or in the bottom row), and what the buttons'
    // texts say.
    void frameParts_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<bool>("letterTabs");
        QTest::addColumn<bool>("countUnderList");
        QTest::newRow("books") << "books"
                               << QStringList{"cmdEdit", "cmdNew", "cmdState", "cmdDel", "BitBtn1", "cmdFilter", "cmdExit"}
                               << QStringList{"acEdit", "acNew", "acState", "acDel", "-", "mCopy", "mSelectAll",
                                              "mSaveAs", "miExport", "miExportAll", "-", "acViewSetup", "mPrint"}
                               << true << false;
        QTest::newRow("video") << "video"
                               << QStringList{"cmdEdit", "cmdAdd", "cmdState", "cmdDelete", "BitBtn1", "cmdFilter", "cmdExit"}
                               << QStringList{"acEdit", "acDel", "acNew", "acState", "-", "mCopy", "mSelectAll",
                                              "mSaveAs", "-", "acGridSetup", "-", "N9"}
                               << true << false;
        QTest::newRow("cd") << "cd"
                            << QStringList{"cmdEdit", "cmdAdd", "cmdState", "cmdDelete", "cmdFilter", "cmdPrint", "cmdExit"}
                            << QStringList{"aEdit", "aNew", "aDelete", "aState", "-", "mCopy", "mSelectAll", "mSaveAs",
                                           "-", "aGridSetup", "-", "N6"}
                            << true << false;
        QTest::newRow("disks") << "disks"
                               << QStringList{"cmdEdit", "cmdNew", "cmdState", "cmdDel", "cmdFind", "cmdSetup", "cmdPrint",
                                              "cmdExit"}
                               << QStringList{"acEdit", "acNew", "acState", "acDel", "-", "mCopy", "mSelectAll",
                                              "mSaveAs", "-", "acViewSetup", "acPrint"}
                               << false << true;
    }
    void frameParts()
    {
        QFETCH(QString, catalogue);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, menu);
        QFETCH(bool, letterTabs);
        Opened o = open(catalogue);
        auto *frame = qobject_cast<kit::TListFrame *>(o.main);
        QVERIFY(frame);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QList<QPushButton *> column;
        // The column's buttons sit on the window or on a button column of their own.
        for (QPushButton *b : frame->findChildren<QPushButton *>())
            if (b->isVisible()
                && (b->parentWidget() == frame || b->parentWidget()->objectName() == QLatin1String("ButtonColumn")))
                column << b;
        std::sort(column.begin(), column.end(), [](QPushButton *a, QPushButton *b) { return a->y() < b->y(); });
        QStringList names;
        for (QPushButton *b : column) {
            names << b->objectName();
            QVERIFY2(!b->text().isEmpty(), qPrintable(b->objectName()));
        }
        QCOMPARE(names, buttons);
        QStringList items;
        for (QAction *a : frame->Popup->actions()) {
            items << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
            QVERIFY2(a->isSeparator() || !a->text().isEmpty(), qPrintable(a->objectName()));
        }
        QCOMPARE(items, menu);
        QCOMPARE(frame->TabControl1 != nullptr, letterTabs);
        QCOMPARE(frame->Panel5 != nullptr, letterTabs);
        QVERIFY(frame->lblCount->isVisible());
        QFETCH(bool, countUnderList);
        const int countTop = frame->lblCount->mapTo(frame, QPoint(0, 0)).y();
        const int gridBottom = frame->DBGrid1->mapTo(frame, QPoint(0, frame->DBGrid1->height())).y();
        const int pagesTop = frame->PageControl1->mapTo(frame, QPoint(0, 0)).y();
        const int pagesBottom = pagesTop + frame->PageControl1->height();
        if (countUnderList) {
            QVERIFY2(countTop >= gridBottom && countTop < pagesTop,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(gridBottom).arg(countTop).arg(pagesTop)));
        } else {
            QVERIFY2(countTop >= pagesBottom, qPrintable(QStringLiteral("%1 %2").arg(pagesBottom).arg(countTop)));
        }
    }

    // A list longer than a screen: the window is made with the first screenful read and the
    // rest follows its first paint; then every row, the count and the last record are there, also
    // after a sort by a click on a title.
    void listReadAfterFirstScreen_data() { catalogueRows(); }
    void listReadAfterFirstScreen()
    {
        QFETCH(QString, catalogue);
        Opened o = open(catalogue, 1200);
        auto *frame = qobject_cast<kit::TListFrame *>(o.main);
        QVERIFY(frame);
        // Every row of the list's statement, as the shell would count them.
        const int stored = o.folder->value(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(o.list->SQL.Text())).toInt();
        QVERIFY(stored > 1200);
        QVERIFY(o.list->ReadingRows());
        QVERIFY(o.list->RowsRead() < stored);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QTRY_VERIFY(!o.list->ReadingRows());
        TDBGrid *grid = frame->DBGrid1;
        QCOMPARE(grid->model()->rowCount(), stored);
        QVERIFY2(frame->lblCount->text().contains(QString::number(stored)), qPrintable(frame->lblCount->text()));
        if (frame->TabControl1) // "*" and the first letters, made from the rows once all are read
            QVERIFY(frame->TabControl1->count() > 1);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(o.list->RecNo(), stored);
        QCOMPARE(grid->currentIndex().row(), stored - 1);

        QHeaderView *header = grid->horizontalHeader();
        const int column = header->logicalIndexAt(header->sectionViewportPosition(0) + 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
        QTRY_VERIFY(!o.list->ReadingRows());
        QCOMPARE(grid->model()->rowCount(), stored);
        QCOMPARE(o.list->RecordCount(), stored);
        QVERIFY2(frame->lblCount->text().contains(QString::number(stored)), qPrintable(frame->lblCount->text()));
    }

    // The Delete button of the list window frame asks with the catalogue's question naming the item;
    // Cancel keeps it, OK deletes it and the count follows.
    void frameDeleteQuestion_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("gone"); // records deleted with the item
        QTest::newRow("video") << "video" << "Delete the cassette '100% O'Brien; _x_'?" << 1;
        QTest::newRow("cd") << "cd" << "Delete the disc '100% O'Brien; _x_'?" << 1;
        // A disk set goes with its members.
        QTest::newRow("disks") << "disks"
                               << "Delete the disk set \"Set of three\" with its folder trees, pictures and parameters?"
                               << 3;
    }
    void frameDeleteQuestion()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, question);
        QFETCH(int, gone);
        Opened o = open(catalogue);
        auto *frame = qobject_cast<kit::TListFrame *>(o.main);
        QVERIFY(frame);
        frame->show();
        QVERIFY(o.list->Locate(o.key, 3));
        const int rows = o.list->RecordCount();
        const int stored = o.folder->count(o.itemTable);
        o.folder->ui.pushButton(platform::BtnCancel);
        QTest::mouseClick(frame->cmdDelete, Qt::LeftButton);
        QVERIFY(!o.folder->ui.requests.isEmpty());
        QCOMPARE(o.folder->ui.requests.last().text, question);
        QCOMPARE(o.folder->count(o.itemTable), stored);
        o.folder->ui.pushButton(platform::BtnOk);
        QTest::mouseClick(frame->cmdDelete, Qt::LeftButton);
        QCOMPARE(o.folder->count(o.itemTable), stored - gone);
        QCOMPARE(o.folder->value(QStringLiteral("select count(*) from %1 where %2 = 3").arg(o.itemTable, o.key)).toInt(), 0);
        QCOMPARE(o.list->RecordCount(), rows - 1);
        QCOMPARE(frame->lblCount->text(), QString::number(rows - 1));
    }

    // The launch codes: the reference lists come up on their own (their data module opened,
    // the list open where they follow it), the main window is made once and shown again on the
    // next request; the unload frees the main window, then the reference lists, then the data,
    // and the next request makes them anew.
    void launchAndUnload_data() { catalogueRows(); }
    void launchAndUnload()
    {
        QFETCH(QString, catalogue);
        Unlaunched u = unlaunched(catalogue);
        QVERIFY(shownWindows().isEmpty());
        u.run(u.referenceMode);
        QVERIFY(u.session() && u.session()->Active());
        QVERIFY(!u.main());
        const QList<QWidget *> references = shownWindows();
        QCOMPARE(references.size(), 1);
        if (u.listForReferences)
            QVERIFY(u.list()->Active());
        u.run(u.mainMode);
        QWidget *main = u.main();
        QVERIFY(main && main->isVisible());
        main->hide();
        u.run(u.mainMode);
        QCOMPARE(u.main(), main);
        QVERIFY(main->isVisible());
        QCOMPARE(shownWindows().size(), 2);
        // The reference lists asked for again: the same window.
        u.run(u.referenceMode);
        QCOMPARE(shownWindows().size(), 2);

        QStringList order;
        connect(main, &QObject::destroyed, this, [&order] { order << QStringLiteral("main"); });
        connect(references.first(), &QObject::destroyed, this, [&order] { order << QStringLiteral("references"); });
        connect(u.session(), &QObject::destroyed, this, [&order] { order << QStringLiteral("data"); });
        u.destroy();
        QCOMPARE(order, (QStringList{"main", "references", "data"}));
        QVERIFY(!u.main() && !u.session());
        QVERIFY(shownWindows().isEmpty());

        u.run(u.mainMode);
        QVERIFY(u.main() && u.main()->isVisible());
        QVERIFY(u.list()->RecordCount() > 3);
        QVERIFY(u.folder->ui.messages().isEmpty());
    }

    // A catalogue file that is no database: either request says so through the UI service,
    // naming the file, and shows no window; each request tries again, so once the file is back
    // the window comes up.
    void launchOnDamagedFile_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<bool>("references");
        for (const char *n : {"books", "video", "cd", "disks"}) {
            QTest::addRow("%s main window", n) << QString(n) << false;
            QTest::addRow("%s reference lists", n) << QString(n) << true;
        }
    }
    void launchOnDamagedFile()
    {
        QFETCH(QString, catalogue);
        QFETCH(bool, references);
        Unlaunched u = unlaunched(catalogue);
        const int mode = references ? u.referenceMode : u.mainMode;
        const QString file = platform::db::aliasDatabaseFile(u.folder->alias);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        f.close();
        const auto write = [&](const QByteArray &bytes) {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
        };
        write(QByteArray("Полка 'O'Neil' 100% _x_\n").repeated(200));
        u.run(mode);
        QCOMPARE(u.folder->ui.messages().size(), 1);
        QVERIFY2(u.folder->ui.messages().first().contains(QFileInfo(file).fileName()),
                 qPrintable(u.folder->ui.messages().first()));
        QVERIFY(shownWindows().isEmpty());
        QVERIFY(!u.main());
        u.run(mode);
        QCOMPARE(u.folder->ui.messages().size(), 2);
        QVERIFY(shownWindows().isEmpty());

        write(good);
        u.run(mode);
        QCOMPARE(u.folder->ui.messages().size(), 2);
        QCOMPARE(shownWindows().size(), 1);
        QCOMPARE(u.main() != nullptr, !references);
    }

    // A catalogue file held by another program (its write transaction open): the opening says
    // the file is in use, never that it is damaged, and offers to try again. Cancel leaves the
    // catalogue closed; Retry, once the other program has let go, opens it.
    void launchOnFileInUse_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<bool>("references");
        QTest::newRow("books main window") << "books" << false;
        QTest::newRow("video reference lists") << "video" << true;
        QTest::newRow("cd main window") << "cd" << false;
        QTest::newRow("disks main window") << "disks" << false;
    }
    void launchOnFileInUse()
    {
        QFETCH(QString, catalogue);
        QFETCH(bool, references);
        Unlaunched u = unlaunched(catalogue);
        const int mode = references ? u.referenceMode : u.mainMode;
        const QString file = platform::db::aliasDatabaseFile(u.folder->alias);
        testfixture::HeldFile other(file);
        QVERIFY(other.held());
        platform::ScriptedUiService &ui = u.folder->ui;
        auto answer = [](unsigned button) {
            platform::UiAnswer a;
            a.button = button;
            return a;
        };
        ui.handler = [&](const platform::UiRequest &) { return answer(platform::BtnCancel); };
        u.run(mode);
        QCOMPARE(ui.messages().size(), 1);
        const QString text = ui.messages().first();
        QVERIFY2(text.contains(QDir::toNativeSeparators(file)) && text.contains(QStringLiteral("in use by another program"))
                     && !text.contains(QStringLiteral("damaged")),
                 qPrintable(text));
        QCOMPARE(ui.requests.last().buttons, unsigned(platform::BtnRetry | platform::BtnCancel));
        QVERIFY(shownWindows().isEmpty());
        QVERIFY(!u.main());

        // Asked again: the other program lets go before the answer.
        ui.handler = [&](const platform::UiRequest &) {
            other.release();
            return answer(platform::BtnRetry);
        };
        u.run(mode);
        QCOMPARE(ui.messages().size(), 2);
        QCOMPARE(ui.messages().last(), text);
        QCOMPARE(shownWindows().size(), 1);
        QCOMPARE(u.main() != nullptr, !references);
        QVERIFY(u.session() && u.session()->Active());
        if (!references)
            QVERIFY(u.list()->RecordCount() > 3);
        ui.handler = nullptr;
    }

    // The list reopened with the flag that makes its detail list follow it held off: the flag
    // is off during the reopening and as it was afterwards (also when the reopening fails), and
    // the list stands on the same row again.
    void reopenHoldingDetails_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<bool>("throws");
        for (const char *n : {"books", "video", "cd", "disks"}) {
            QTest::addRow("%s", n) << QString(n) << false;
            QTest::addRow("%s reopening fails", n) << QString(n) << true;
        }
    }
    void reopenHoldingDetails()
    {
        QFETCH(QString, catalogue);
        QFETCH(bool, throws);
        Opened o = open(catalogue);
        QVERIFY(o.list->Locate(o.key, 3));
        bool following = true, duringReopen = true;
        bool thrown = false;
        const TDataSet::TDataSetNotify before = o.list->BeforeOpen;
        o.list->BeforeOpen = [&](TDataSet &) {
            duringReopen = following;
            if (throws)
                throw EDatabaseError(QStringLiteral("stopped"));
        };
        try {
            kit::ReopenListHolding(*o.listSource, *o.list, o.key, &following);
        } catch (const EDatabaseError &) {
            thrown = true;
        }
        o.list->BeforeOpen = before;
        QCOMPARE(thrown, throws);
        QVERIFY(!duringReopen);
        QVERIFY(following);
        QCOMPARE(o.listSource->DataSet(), o.list);
        if (throws)
            return; // the list stays closed, its details follow it again
        QVERIFY(o.list->Active());
        QCOMPARE(o.list->FieldValue(o.key).toLongLong(), 3);
    }

    // The reference-list frame as each catalogue fills it: Ctrl+digit shows the states' page,
    // the name box finds by the beginning and Ctrl+Enter adds the typed name as it is (quotes,
    // % and _ plain) and empties the box in every catalogue, the count follows; Ctrl+Delete in the states' list asks (Cancel keeps the
    // row, OK deletes it); Escape closes only the window whose catalogue lets it; Ctrl+Q closes.
    void refListFrame_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<int>("statesPage");
        QTest::addColumn<bool>("escapeCloses");
        QTest::addColumn<int>("yes"); // the answer that deletes: the disks' lists ask their grid's question
        QTest::newRow("books") << "books" << 6 << false << int(platform::BtnOk);
        QTest::newRow("video") << "video" << 4 << true << int(platform::BtnOk);
        QTest::newRow("cd") << "cd" << 3 << false << int(platform::BtnOk);
        QTest::newRow("disks") << "disks" << 1 << false << int(platform::BtnYes);
    }
    void refListFrame()
    {
        QFETCH(QString, catalogue);
        QFETCH(int, statesPage);
        QFETCH(bool, escapeCloses);
        QFETCH(int, yes);
        Opened o = open(catalogue);
        RefLists r = refListsOf(catalogue);
        QWidget *w = r.window.get();
        kit::TRefListFrame *frame = r.frame;
        QVERIFY(frame);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::keyClick(frame->NameBox, Qt::Key(Qt::Key_1 + statesPage), Qt::ControlModifier);
        QCOMPARE(frame->PageControl->currentIndex(), statesPage);
        TDBGrid *states = nullptr;
        for (TDBGrid *g : frame->Pages[statesPage]->findChildren<TDBGrid *>())
            if (g->DataSet() == o.states)
                states = g;
        QVERIFY(states);
        const int before = o.folder->count(QStringLiteral("States"));
        QCOMPARE(frame->Count->text(), QString::number(before));

        const QString name = QStringLiteral("O'Нил; 5%_x");
        frame->NameBox->setFocus();
        typeText(frame->NameBox, name);
        QVERIFY(frame->AddButton->isEnabled());
        QTest::keyClick(frame->NameBox, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(o.folder->value(QStringLiteral("select count(*) from States where %1 = ?").arg(o.stateName), {name}).toInt(),
                 1);
        QCOMPARE(o.folder->count(QStringLiteral("States")), before + 1);
        QCOMPARE(frame->Count->text(), QString::number(before + 1));
        QVERIFY(frame->NameBox->text().isEmpty());

        // The name box finds the new row by its beginning, wherever the list stood.
        o.states->First();
        frame->NameBox->clear();
        typeText(frame->NameBox, QStringLiteral("O'Нил; 5%"));
        QCOMPARE(o.states->FieldValue(o.stateName).toString(), name);

        states->setFocus();
        o.folder->ui.pushButton(platform::BtnCancel);
        const int asked = o.folder->ui.requests.size();
        QTest::keyClick(states, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(o.folder->ui.requests.size(), asked + 1);
        QCOMPARE(o.folder->count(QStringLiteral("States")), before + 1);
        o.folder->ui.pushButton(platform::MsgButton(yes));
        QTest::keyClick(states, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(o.folder->value(QStringLiteral("select count(*) from States where %1 = ?").arg(o.stateName), {name}).toInt(),
                 0);
        QCOMPARE(frame->Count->text(), QString::number(before));

        QTest::keyClick(w, Qt::Key_Escape);
        QCOMPARE(w->isVisible(), !escapeCloses);
        w->show();
        QTest::keyClick(frame->NameBox, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!w->isVisible());
    }
};

QTEST_MAIN(TestCatalogueKit)
#include "test_catalogue_kit.moc"
