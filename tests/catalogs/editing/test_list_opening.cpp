// A catalogue's main window reads its list once as it opens, also in the order the user last
// sorted it by, and shows what a plain reading of that statement shows.
#include "fixtures/BooksFixture.h"
#include "fixtures/CdFixture.h"
#include "fixtures/DiskFixture.h"
#include "fixtures/StatementCount.h"
#include "fixtures/VideoFixture.h"

#include "books/BooksLogic.h"
#include "books/UBooks.h"
#include "cd/CdLogic.h"
#include "cd/UCD.h"
#include "disks/DiskLogic.h"
#include "disks/UData.h"
#include "platform/widgets/DBGrid.h"
#include "video/UVideo.h"
#include "video/VideoLogic.h"

#include <QHeaderView>

#include <functional>
#include <memory>

using namespace platform::db;

namespace {

// One catalogue as the test drives it.
struct Case {
    std::shared_ptr<cataloguetest::CatalogueFolder> folder;
    std::function<void()> launch, destroy;
    std::function<kit::TListFrame *()> window;
    std::function<TQuery *()> list;
    QString listText; // the list statement's first line
    QString keyField, sortField;
};

// A folder of the catalogue's fixture, seeded.
template <class Folder> std::shared_ptr<cataloguetest::CatalogueFolder> seeded()
{
    auto f = std::make_shared<Folder>();
    f->seed();
    return f;
}

Case caseOf(const QString &name)
{
    if (name == QLatin1String("books"))
        return {seeded<bookstest::Catalogue>(), [] { leaf::RunForm(1, nullptr, nullptr); }, [] { leaf::DestroyForm(); },
                [] { return leaf::G().BooksForm; }, [] { return leaf::G().BDM->BookQuery; }, leaf::BookListStatement().Select(),
                QStringLiteral("ID"), QStringLiteral("Title")};
    if (name == QLatin1String("video"))
        return {seeded<videotest::Catalogue>(), [] { reel::RunForm(4, nullptr); }, [] { reel::DestroyForm(); },
                [] { return reel::G().VideoForm; }, [] { return reel::G().VDM->VideoQuery; }, reel::VideoListStatement().Select(),
                QStringLiteral("ID"), QStringLiteral("Name")};
    if (name == QLatin1String("audio"))
        return {seeded<cdtest::Catalogue>(), [] { disc::RunForm(7, nullptr); }, [] { disc::DestroyForm(); },
                [] { return disc::G().CDForm; }, [] { return disc::G().CDDM->MainQuery; }, disc::CdListStatement().Select(),
                QStringLiteral("DiscID"), QStringLiteral("Year")};
    return {seeded<disktest::Catalogue>(), [] { drive::RunForm(10, nullptr); }, [] { drive::DestroyForm(); },
            [] { return drive::G().DataForm; }, [] { return drive::G().DDM->MainQuery; }, drive::DiskListStatement().Select(),
            QStringLiteral("F_DISKID"), QStringLiteral("F_DISKNAME")};
}

// The list's keys in the order shown.
QList<qint64> keysShown(TQuery *q, const QString &keyField)
{
    QList<qint64> out;
    for (int r = 0; r < q->RecordCount(); ++r)
        out << q->valueAt(r, q->FieldByName(keyField)).toLongLong();
    return out;
}

// How often the list statement ran since run began, when not once.
QString readTwiceFault(const cataloguetest::StatementCount &run, const Case &c)
{
    const int n = run.count(QRegularExpression::escape(c.listText.trimmed()));
    return n == 1 ? QString() : QStringLiteral("the list statement ran %1 times:\n").arg(n) + run.dump();
}

} // namespace

class TestListOpening : public QObject {
    Q_OBJECT
private slots:
    void listReadOnceInItsOrder_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("books") << "books";
        QTest::newRow("video") << "video";
        QTest::newRow("audio") << "audio";
        QTest::newRow("disks") << "disks";
    }

    void listReadOnceInItsOrder()
    {
        QFETCH(QString, catalogue);
        Case c = caseOf(catalogue);
        {
            cataloguetest::StatementCount run;
            c.launch();
            QVERIFY(c.window());
            const QString fault = readTwiceFault(run, c);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        TQuery *q = c.list();
        QVERIFY(q->RecordCount() >= 4);

        // The user sorts by a column, closes the window and the catalogue with it, and opens it
        // again: the list is read once, in the new order.
        kit::TListFrame *w = c.window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        platform::widgets::TDBGrid *g = w->DBGrid1;
        QHeaderView *h = g->horizontalHeader();
        const int column = g->ColumnOf(c.sortField);
        QVERIFY(column >= 0);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(h->sectionViewportPosition(column) + 6, h->height() / 2));
        const QString order = q->SQL.Text().section(QStringLiteral("ORDER BY"), 1);
        QVERIFY2(order.contains(c.sortField, Qt::CaseInsensitive), qPrintable(order));
        const QList<qint64> sorted = keysShown(q, c.keyField);
        w->close();
        c.destroy();

        cataloguetest::StatementCount run;
        c.launch();
        QVERIFY(c.window());
        const QString fault = readTwiceFault(run, c);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The order sorted by, after the overdue items where the catalogue puts them first; the
        // rows shown are what reading the statement again gives.
        q = c.list();
        QVERIFY(q->SQL.Text().section(QStringLiteral("ORDER BY"), 1).endsWith(order));
        const QList<qint64> shownAgain = keysShown(q, c.keyField);
        QCOMPARE(QSet<qint64>(shownAgain.begin(), shownAgain.end()), QSet<qint64>(sorted.begin(), sorted.end()));
        q->Close();
        q->Open();
        QCOMPARE(keysShown(q, c.keyField), shownAgain);
        c.destroy();
    }
};

QTEST_MAIN(TestListOpening)
#include "test_list_opening.moc"
