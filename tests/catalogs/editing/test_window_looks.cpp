// What the windows of every catalogue offer and show: the column setup of each list in the
// user's font; "Add" of a reference list only where a typed name goes somewhere.
#include "fixtures/OpenWindows.h"

#include "cd/UCD.h"
#include "disks/UData.h"
#include "kit/grid/UGridSetup.h"
#include "platform/core/Settings.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace editingtest;

kit::TListFrame *mainWindow(const QString &catalogue)
{
    if (catalogue == "books")
        return leaf::G().BooksForm;
    if (catalogue == "video")
        return reel::G().VideoForm;
    if (catalogue == "cd")
        return disc::G().CDForm;
    return drive::G().DataForm;
}

} // namespace

class TestWindowLooks : public QObject {
    Q_OBJECT
private slots:
    // The column setup opened from a list (its right-click menu) shows in the user's font.
    void columnSetupInTheUserFont_data()
    {
        QTest::addColumn<QString>("catalogue");
        for (const char *c : {"books", "video", "cd", "disks"})
            QTest::newRow(c) << QString(c);
    }
    void columnSetupInTheUserFont()
    {
        QFETCH(QString, catalogue);
        Opened o;
        o.moreRows = [](cataloguetest::CatalogueFolder &) {
            platform::Settings s;
            s.WriteString(QStringLiteral("FontName"), QStringLiteral("DejaVu Serif"));
            s.WriteInteger(QStringLiteral("FontSize"), 12);
            s.WriteInteger(QStringLiteral("FontStyle"), 1);
        };
        open(o, catalogue, catalogue == "books" ? "book" : catalogue == "video" ? "cassette" : catalogue == "cd" ? "disc" : "disk");
        kit::TListFrame *list = mainWindow(catalogue);
        QVERIFY(list && list->GridSetupAction);
        QFont seen;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<kit::TfrmGridSetup *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            shown = true;
            seen = dlg->font();
            dlg->bCancel->click();
        });
        list->GridSetupAction->trigger();
        QVERIFY(shown);
        QCOMPARE(seen.family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(seen.pointSize(), 12);
        QVERIFY(seen.bold());
    }

    // "Add" of a reference list is offered once a name is typed, and only on a page whose name
    // goes into a list; on the pages that add their rows in their own grids it stays off.
    void addOnlyWhereANameGoes_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<int>("page"); // Ctrl+digit
        QTest::addColumn<bool>("adds");
        QTest::newRow("books authors") << "books" << 1 << true;
        QTest::newRow("books other") << "books" << 9 << false;
        QTest::newRow("books edition lists") << "books" << 0 << true;
        QTest::newRow("video people") << "video" << 1 << true;
        QTest::newRow("video other") << "video" << 9 << false;
        QTest::newRow("audio states") << "cd" << 4 << true;
        QTest::newRow("audio other") << "cd" << 5 << false;
        QTest::newRow("disks states") << "disks" << 2 << true;
    }
    void addOnlyWhereANameGoes()
    {
        QFETCH(QString, catalogue);
        QFETCH(int, page);
        QFETCH(bool, adds);
        Opened o;
        open(o, catalogue, "spr");
        QVERIFY(o.window);
        o.window->show();
        o.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(o.window));
        auto *name = o.window->findChild<QLineEdit *>(QStringLiteral("eName"));
        auto *add = o.window->findChild<QPushButton *>(QStringLiteral("cmdAdd"));
        QVERIFY(name && add);
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        // Typed first, then the page changed; and typed on the page itself.
        typeText(QStringLiteral("Ёж"));
        QTest::keyClick(name, Qt::Key(Qt::Key_0 + page), Qt::ControlModifier);
        QCOMPARE(add->isEnabled(), adds);
        name->clear();
        QVERIFY(!add->isEnabled());
        typeText(QStringLiteral("Ёж"));
        QCOMPARE(add->isEnabled(), adds);
    }
};

QTEST_MAIN(TestWindowLooks)
#include "test_window_looks.moc"
