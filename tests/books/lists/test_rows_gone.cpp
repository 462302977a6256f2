// Rows deleted in the books reference lists leave the books list and an open book card: the
// list is reopened, and a card whose book went says so and closes without writing anything.
#include "fixtures/BooksFixture.h"
#include "fixtures/ModalTimeout.h"

#include "books/UBooks.h"
#include "books/UEditBook.h"
#include "books/USpr.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace bookstest;
using namespace leaf;

namespace {

using cataloguetest::sorted;

QList<qint64> listIds() { return cataloguetest::listIds(*G().BDM->BookQuery); }

// Deletes the author of the given id in the reference lists' authors grid with Ctrl+Delete.
void deleteAuthor(TfrmSpr *lists, qint64 author)
{
    lists->PageControl1->setCurrentIndex(0);
    QVERIFY(G().BDM->tblAuthor->Locate(QStringLiteral("ID"), author));
    lists->DBGrid1->setFocus();
    QTest::keyClick(lists->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
}

// The seeded catalogue with every question answered OK and the books list open on book.
void openListOn(Catalogue &c, qint64 book)
{
    c.seed();
    c.ui.handler = [](const platform::UiRequest &) { return platform::UiAnswer{}; }; // OK to everything
    leaf::RunForm(1, nullptr, nullptr);
    QVERIFY(G().BDM->BookQuery->Locate(QStringLiteral("ID"), book));
}

// The book card of the list's current book opens its reference lists, where the author goes;
// then the card's state is read and the card closed if still open.
void deleteAuthorFromTheCard(QObject *context, qint64 author, bool &cardOpenAfter)
{
    cataloguetest::CloseModalsLater(context);
    QTimer::singleShot(0, context, [context, author, &cardOpenAfter] {
        auto *card = qobject_cast<TEdBookForm *>(QApplication::activeModalWidget());
        QVERIFY(card);
        QTimer::singleShot(0, context, [author] {
            auto *lists = qobject_cast<TfrmSpr *>(QApplication::activeModalWidget());
            QVERIFY(lists);
            deleteAuthor(lists, author);
            lists->close();
        });
        QTest::mouseClick(card->cmdSpr, Qt::LeftButton);
        cardOpenAfter = card->isVisible();
        // Whatever is typed now goes nowhere.
        QTest::keyClicks(card->bName, QStringLiteral("Typed"));
        card->close();
    });
    QTest::mouseClick(G().BooksForm->cmdEdit, Qt::LeftButton);
}

} // namespace

class TestRowsGone : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { leaf::DestroyForm(); }

    // Lem's only book goes with him; the list open beside the lists no longer shows it.
    void authorDeletedInTheListsLeavesTheBooksList()
    {
        Catalogue c;
        openListOn(c, 4);
        QVERIFY(listIds().contains(4));
        leaf::RunForm(3, nullptr, nullptr);
        deleteAuthor(G().SprForm, 4);
        QCOMPARE(c.count(QStringLiteral("Books where ID = 4")), 0);
        QVERIFY(!listIds().contains(4));
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 2, 3, 6}));
    }

    // The card of Lem's book opens the lists, where Lem is deleted: the card says that its book
    // went and closes; nothing of the book comes back.
    void cardOfADeletedBookClosesWithoutWriting()
    {
        Catalogue c;
        openListOn(c, 4);
        bool cardOpen = true;
        deleteAuthorFromTheCard(this, 4, cardOpen);
        QVERIFY(!cardOpen);
        QVERIFY(c.ui.messages().contains(G().BDM->Msg(QStringLiteral("RowGone"))));
        QCOMPARE(c.count(QStringLiteral("Books where ID = 4 or Title like '%Typed%' or Title = 'Солярис'")), 0);
        QVERIFY(!listIds().contains(4));
    }

    // A card on a book that is still there is left alone by a delete elsewhere.
    void otherDeletesLeaveTheCardOpen()
    {
        Catalogue c;
        openListOn(c, 3);
        bool cardOpen = false;
        deleteAuthorFromTheCard(this, 4, cardOpen);
        QVERIFY(cardOpen);
        QVERIFY(!c.ui.messages().contains(G().BDM->Msg(QStringLiteral("RowGone"))));
        QCOMPARE(c.count(QStringLiteral("Books where ID = 3")), 1);
        QCOMPARE(sorted(listIds()), (QList<qint64>{1, 2, 3, 6}));
    }
};

QTEST_MAIN(TestRowsGone)
#include "test_rows_gone.moc"
