// A film company deleted in the video reference lists takes the films it alone made: they leave
// the cassette's contents in the main window and in the cassette editor that opened the lists,
// and a film editor on such a film writes nothing, neither the film nor its genres.
#include "fixtures/ModalTimeout.h"
#include "fixtures/VideoFixture.h"

#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "video/UEditCasset.h"
#include "video/UFilms.h"
#include "video/USpr.h"
#include "video/UVideo.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace reel;
using namespace videotest;

namespace {

// The films of the contents list (the cassette's, as the list is filtered).
QList<qint64> contentFilms()
{
    TQuery *q = G().VDM->ContQuery;
    QList<qint64> out;
    for (int r = 0; r < q->RecordCount(); ++r)
        out << q->valueAt(r, q->FieldByName(QStringLiteral("FilmID"))).toLongLong();
    return out;
}

// The seeded catalogue with every question answered OK, the list open on cassette 3 (films 4
// and 5) with its contents shown.
TVDM *openOnCassette3(Catalogue &c)
{
    c.seed();
    c.ui.handler = [](const platform::UiRequest &) { return platform::UiAnswer{}; }; // OK to everything
    reel::RunForm(4, nullptr);
    TVDM *dm = G().VDM;
    dm->VideoQuery->Locate(QStringLiteral("ID"), 3);
    dm->ContentsActive = true;
    dm->tblCassetteAfterScroll();
    return dm;
}

} // namespace

class TestVideoRowsGone : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { reel::DestroyForm(); }

    // Cassette 3 holds film 4, which "O'Hara; Films" alone made; the company is deleted in the
    // lists opened from the cassette editor.
    void companyDeletedFromTheCassetteEditor()
    {
        Catalogue c;
        TVDM *dm = openOnCassette3(c);
        QCOMPARE(contentFilms(), (QList<qint64>{4, 5}));
        QList<qint64> inEditor;
        bool editorOpen = false;
        cataloguetest::CloseModalsLater(this);
        QTimer::singleShot(0, this, [&] {
            auto *editor = qobject_cast<TEdCassetForm *>(QApplication::activeModalWidget());
            QVERIFY(editor);
            QTimer::singleShot(0, this, [&] {
                auto *lists = qobject_cast<TSprFormV *>(QApplication::activeModalWidget());
                QVERIFY(lists);
                lists->PageControl1->setCurrentIndex(1);
                QVERIFY(dm->tblComCreator->Locate(QStringLiteral("ID"), 5));
                lists->DBGrid2->setFocus();
                QTest::keyClick(lists->DBGrid2, Qt::Key_Delete, Qt::ControlModifier);
                lists->close();
            });
            QTest::mouseClick(editor->cmdSpr, Qt::LeftButton);
            inEditor = contentFilms();
            editorOpen = editor->isVisible();
            editor->close();
        });
        QTest::mouseClick(G().VideoForm->cmdEdit, Qt::LeftButton);
        QCOMPARE(c.count(QStringLiteral("Films where ID = 4")), 0);
        QVERIFY(editorOpen); // the cassette is still there
        QCOMPARE(inEditor, QList<qint64>{5});
        QCOMPARE(contentFilms(), QList<qint64>{5});
        QVERIFY(!c.ui.messages().contains(dm->Msg(QStringLiteral("RowGone"))));
    }

    // A film editor left on a film that has gone: typing and closing write nothing.
    void filmEditorOnADeletedFilmWritesNothing()
    {
        Catalogue c;
        TVDM *dm = openOnCassette3(c);
        QVERIFY(dm->ContQuery->Locate(QStringLiteral("FilmID"), 4));
        G().EditFilmID = 4;
        const int films = c.count(QStringLiteral("Films"));
        const int genres = c.count(QStringLiteral("Cr_Genre"));
        {
            TEdFilmForm editor(G().VideoForm);
            editor.show();
            // Deleted meanwhile by another window, which says so.
            dm->DeleteFilm(4);
            dm->RowsDeleted.Announce();
            QVERIFY(!editor.isVisible());
            editor.DBEdit1->setFocus();
            QTest::keyClicks(editor.DBEdit1, QStringLiteral("Typed"));
            editor.lstGenre->SetChecked(0, true);
            editor.close();
        }
        QVERIFY(c.ui.messages().contains(dm->Msg(QStringLiteral("RowGone"))));
        QCOMPARE(c.count(QStringLiteral("Films")), films - 1);
        QCOMPARE(c.count(QStringLiteral("Films where Name like '%Typed%'")), 0);
        QCOMPARE(c.count(QStringLiteral("Cr_Genre where ID = 4")), 0);
        QCOMPARE(c.count(QStringLiteral("Cr_Genre")), genres - 1);
        QCOMPARE(c.count(QStringLiteral("Cr_Films where FilmID = 4")), 0);
    }
};

QTEST_MAIN(TestVideoRowsGone)
#include "test_video_rows_gone.moc"
