// The disc editor on a small catalogue: the state rule, typed values in the lookups, the tracks
// (side selector, song editor, removing), the note, the cover, the parameter and place lists,
// and what closing does to the disc list (also when the disc does not post).
#include "fixtures/CdFixture.h"

#include "cd/CdLogic.h"
#include "cd/UCD.h"
#include "cd/UEditCD.h"
#include "cd/UEditPos.h"
#include "kit/editors/PictureBox.h"
#include "cd/UNewUnit.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>

using namespace disc;
using namespace cdtest;

namespace {

// Runs f on the next modal window as soon as it shows (the caller then opens it); the window
// is closed afterwards when f left it open (a failed check), so no test waits on it.
void onModal(QObject *context, std::function<void(QWidget *)> f)
{
    // The zero-delay timer fires only once the event loop runs again, which happens inside the
    // caller's exec() of the modal window, so by then that window is the active modal widget. If
    // none is active, QVERIFY fails the test and returns from the lambda before f runs.
    QTimer::singleShot(0, context, [f = std::move(f)] {
        // A QPointer goes null if f deletes the window, so the visibility check below never
        // touches a destroyed widget.
        QPointer<QWidget> w = QApplication::activeModalWidget();
        QVERIFY(w);
        f(w);
        // Rejecting ends the dialog's modal loop so the caller's exec() returns and the test goes
        // on. A modal window that is not a QDialog is left as it is.
        if (w && w->isVisible())
            if (auto *d = qobject_cast<QDialog *>(w.data()))
                d->reject();
    });
}

// Runs f on the modal window of class W once it is the active one (another modal window may
// still be closing).
template <class W> void onModalOf(QObject *context, std::function<void(W *)> f)
{
    // The lambda keeps context so it can schedule itself again. It is mutable so f can be moved
    // into the next attempt rather than copied.
    QTimer::singleShot(0, context, [context, f = std::move(f)]() mutable {
        // qobject_cast gives null both when no modal widget is active and when the active one is
        // of another class, for example the picker still closing while the song editor is about to
        // open.
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            QPointer<W> guard(w);
            f(w);
            if (guard && guard->isVisible())
                guard->reject();
        } else {
            // Not yet a W: it tries again on the next pass of the event loop, and keeps doing so
            // until a window of class W is the active modal one.
            onModalOf<W>(context, std::move(f));
        }
    });
}

// Gives the SongIDs of the disc's tracks, ordered by SongID, as strings. The tests compare them
// with literal lists such as {"2", "3", "5"}.
QStringList tracksOf(Catalogue &c, int disc)
{
    return c.rows(QStringLiteral("select SongID from Cr_CD where DiscID = %1 order by SongID").arg(disc));
}

} // namespace

class TestCdDiscEdit : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls cleanup after every test function and every data row, so each test's main form
    // is handed to disc::DestroyForm before the next test opens its own.
    void cleanup() { disc::DestroyForm(); }

    void fieldsAndTexts()
    {
        Catalogue c;
        TCDForm *main = openOn(c, 2);
        TEdCDForm f(main);
        f.show();
        // The caption is the disc's name as read from the catalogue, before anything is typed.
        QCOMPARE(f.windowTitle(), QStringLiteral("Abbey Road"));
        QCOMPARE(f.cmdState->currentText(), QStringLiteral("Иванов"));
        QCOMPARE(f.DBLookupComboBox2->currentText(), QStringLiteral("LP"));
        QCOMPARE(f.lblCntTracks->text(), QStringLiteral("3"));
        QCOMPARE(f.cmbSideView->currentIndex(), 0);
        QCOMPARE(f.PageControl1->currentIndex(), 0);
        QVERIFY(f.minimumWidth() >= 600 && f.minimumHeight() >= 350);
        // The caption follows the name as it is typed.
        f.bName->setFocus();
        f.bName->selectAll();
        // The text holds a quote, a percent sign and an underscore, characters with a meaning in
        // SQL literals and LIKE patterns. The last check shows the name is stored exactly as
        // typed.
        QTest::keyClicks(f.bName, QStringLiteral("Let 'It' Be 100%_"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Let 'It' Be 100%_"));
        // Without a name the window keeps its own caption.
        f.bName->selectAll();
        QTest::keyClick(f.bName, Qt::Key_Delete);
        // An empty name falls back to "Disc", the caption the form itself carries.
        QCOMPARE(f.windowTitle(), QStringLiteral("Disc"));
        // Typed again so that closing has a name to store; the last check reads it back from the
        // CD table.
        QTest::keyClicks(f.bName, QStringLiteral("Let 'It' Be 100%_"));
        // With english.lng nothing but data is Cyrillic.
        for (QWidget *w : f.findChildren<QWidget *>()) {
            QString text;
            // The cover image and the track count show data rather than fixed text, so their label
            // text is not checked.
            if (auto *l = qobject_cast<QLabel *>(w); l && w != f.Cover->Image && w != f.lblCntTracks)
                text = l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                text = b->text();
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                text = g->title();
            // The tooltip is appended so one check covers both the visible text and the hint.
            text += w->toolTip();
            // On failure the message names the widget and its text.
            QVERIFY2(!hasCyrillic(text), qPrintable(w->objectName() + QStringLiteral(": ") + text));
        }
        for (int i = 0; i < f.cmbSideView->count(); ++i)
            QVERIFY(!hasCyrillic(f.cmbSideView->itemText(i)));
        for (int i = 0; i < f.PageControl1->count(); ++i)
            QVERIFY(!hasCyrillic(f.PageControl1->tabText(i)));
        // Nothing is saved by a button here. Closing the editor is what posts the typed name.
        f.close();
        QCOMPARE(c.rows("select Name from CD where DiscID = 2"), QStringList{"Let 'It' Be 100%_"});
    }

    void stateRule_data()
    {
        QTest::addColumn<qint64>("disc");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("dateReturn");
        // Each row gives the disc, the state to set and the DateReturn expected afterwards. Coming
        // back home (state 1) gives "-". Lending (states 2 and 3) gives today's date in ISO form.
        QTest::newRow("lent disc back home") << qint64(2) << 1 << QStringLiteral("-");
        QTest::newRow("home disc lent") << qint64(1) << 2 << QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("lent to someone else") << qint64(2) << 3 << QDate::currentDate().toString(Qt::ISODate);
    }
    void stateRule()
    {
        QFETCH(qint64, disc);
        QFETCH(int, state);
        QFETCH(QString, dateReturn);
        Catalogue c;
        TCDForm *main = openOn(c, disc);
        {
            TEdCDForm f(main);
            f.show();
            // SetKeyValue changes the combo without a user click. cmdStateClick is therefore
            // called by hand to apply the rule.
            f.cmdState->SetKeyValue(state);
            f.cmdStateClick();
            // The inner block destroys the editor after closing, so the database check below sees
            // what closing posted.
            f.close();
        }
        QCOMPARE(c.rows(QStringLiteral("select StateID, DateReturn from CD where DiscID = %1").arg(disc)),
                 QStringList{QStringLiteral("%1/%2").arg(state).arg(dateReturn)});
    }

    void typedLookupValue_data()
    {
        QTest::addColumn<bool>("ask");
        // answer is the button queued for the add question; 0 means none is queued because no
        // question should come.
        QTest::addColumn<int>("answer"); // 0: no question expected
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("added");
        QTest::newRow("no question") << false << 0 << QStringLiteral("Блюз 'x' 100%_") << true;
        QTest::newRow("asked, yes") << true << int(platform::BtnYes) << QStringLiteral("Блюз 'x' 100%_") << true;
        QTest::newRow("asked, no") << true << int(platform::BtnNo) << QStringLiteral("Блюз 'x' 100%_") << false;
        QTest::newRow("blanks, no question") << false << 0 << QStringLiteral("   ") << false;
        // Asking is on, but blanks are refused before any question, so no answer is queued; the
        // one request expected is the refusal.
        QTest::newRow("blanks, asking on") << true << 0 << QStringLiteral("   ") << false;
    }
    void typedLookupValue()
    {
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(QString, typed);
        QFETCH(bool, added);
        Catalogue c;
        TCDForm *main = openOn(c, 1);
        // The setting is written after openOn and before the editor opens, so this editor reads
        // it.
        G().Settings.AddSprQuery = ask;
        const int genres = c.count(QStringLiteral("Genres"));
        {
            TEdCDForm f(main);
            f.show();
            // The reply is queued before the question can be asked; the queued button answers it.
            if (answer)
                c.ui.pushButton(unsigned(answer));
            f.DBLookupComboBox1->setFocus();
            f.DBLookupComboBox1->setEditText(typed);
            // commitText hands the typed text to the lookup as if the user had confirmed it, which
            // triggers the refusal, the question or the adding.
            f.DBLookupComboBox1->commitText();
            // Blanks only are refused with the reason, without the question.
            const bool blanks = typed.trimmed().isEmpty();
            // Worked cases: "asked, no" has answer BtnNo, so one request; "no question" has answer
            // 0 and real text, so zero; "blanks, asking on" has answer 0 but blanks, so one.
            QCOMPARE(c.ui.requests.size(), answer || blanks ? 1 : 0);
            if (blanks)
                QCOMPARE(c.ui.requests.last().text, QStringLiteral("A name cannot consist of blanks only."));
            if (answer)
                QCOMPARE(c.ui.requests.last().text, QStringLiteral("Add \"%1\" to the list?").arg(typed));
            // When nothing is added the combo shows disc 1's current genre, "Рок", again.
            QCOMPARE(f.DBLookupComboBox1->currentText(), added ? typed : QStringLiteral("Рок"));
            f.close();
        }
        // Exactly one new Genres row when the value was accepted, none otherwise.
        QCOMPARE(c.count(QStringLiteral("Genres")), genres + (added ? 1 : 0));
        const QString genre = c.value("select Name from Genres where GenreID = (select GenreID from CD where DiscID = 1)").toString();
        QCOMPARE(genre, added ? typed : QStringLiteral("Рок"));
    }

    void songEditorFromTrack_data()
    {
        QTest::addColumn<qint64>("disc");
        QTest::addColumn<bool>("side");
        // The side field and its label are expected only for the two-sided LP; the one-sided CD
        // and the disc without a medium hide them.
        QTest::newRow("two-sided LP") << qint64(2) << true;
        QTest::newRow("one-sided CD") << qint64(1) << false;
        QTest::newRow("no medium") << qint64(3) << false;
    }
    void songEditorFromTrack()
    {
        QFETCH(qint64, disc);
        QFETCH(bool, side);
        Catalogue c;
        TCDForm *main = openOn(c, disc);
        TCDDM *dm = G().CDDM;
        TEdCDForm f(main);
        f.show();
        // The song under the current track row is noted first, to check later that the editor was
        // opened for that song.
        const qint64 song = dm->qContents->FieldValue(QStringLiteral("SongID")).toLongLong();
        bool seen = false;
        // The handler must be queued before cmdEditClick, because the song editor is modal and
        // cmdEditClick returns only after it is closed.
        onModal(this, [&](QWidget *w) {
            auto *ed = qobject_cast<TEdPosForm *>(w);
            QVERIFY(ed);
            seen = true;
            QCOMPARE(ed->eSide->isVisible(), side);
            QCOMPARE(ed->lblSide->isVisible(), side);
            QVERIFY(ed->eNumber->isVisible());
            // The song's albums are named through the list of every album, read for this card.
            const int albumColumn = ed->grdAlbums->ColumnOf(QStringLiteral("Album"));
            QVERIFY(albumColumn >= 0);
            const int albumRows = ed->grdAlbums->datasetModel()->rowCount();
            QVERIFY(albumRows > 0);
            for (int r = 0; r < albumRows; ++r) {
                // Row r of the album grid is checked against row r of tblCrAlbums, so the grid
                // must list albums in the same order as that table.
                const QVariant id = dm->tblCrAlbums->valueAt(r, dm->tblCrAlbums->FieldByName(QStringLiteral("AlbumID")));
                QCOMPARE(ed->grdAlbums->datasetModel()->index(r, albumColumn).data().toString(),
                         c.rows(QStringLiteral("select Album from Albums where AlbumID = %1").arg(id.toLongLong())).value(0));
            }
            // The time is the track's.
            QCOMPARE(ed->eTime->DataSource(), dm->dsCrCD);
            ed->eTime->setFocus();
            ed->eTime->selectAll();
            QTest::keyClicks(ed->eTime, QStringLiteral("9:59"));
            ed->cmdSaveClick();
        });
        f.cmdEditClick();
        QVERIFY(seen);
        QCOMPARE(G().EditSongID, song);
        // The track row in Cr_CD now holds 9:59.
        QCOMPARE(c.rows(QStringLiteral("select \"Time\" from Cr_CD where DiscID = %1 and SongID = %2").arg(disc).arg(song)),
                 QStringList{"9:59"});
        // The Songs row does not hold 9:59, so the edit reached only the disc's track.
        QVERIFY(c.rows(QStringLiteral("select \"Time\" from Songs where SongID = %1").arg(song)) != QStringList{"9:59"});
    }

    void addTrackThroughPicker()
    {
        Catalogue c;
        // Disc 4 starts with no tracks, as the "0" count below confirms.
        TCDForm *main = openOn(c, 4);
        TCDDM *dm = G().CDDM;
        G().Settings.AddQuery = false;
        G().Settings.AddEmpty = false;
        // Set before the picker opens, so the picker reads it.
        G().PickerBandID = 2;
        TEdCDForm f(main);
        f.show();
        QCOMPARE(f.lblCntTracks->text(), QStringLiteral("0"));
        qint64 edited = 0;
        bool editorTime = false;
        // The inner handler is queued before cmdSelectClick, while the picker is still the active
        // modal window. It keeps polling until the song editor takes the picker's place.
        onModalOf<TNewUnitForm>(this, [&](TNewUnitForm *p) {
            // Moves the picker's query to song 3, the song that is chosen.
            QVERIFY(p->TMPQuery->Locate(QStringLiteral("ID"), 3));
            onModalOf<TEdPosForm>(this, [&](TEdPosForm *ed) {
                edited = G().EditSongID;
                // On this path the editor's time is not bound to the track source, unlike the
                // editing path in songEditorFromTrack.
                editorTime = ed->eTime->DataSource() != dm->dsCrCD; // the song's own time here
                // The song editor is closed without saving, yet the track is still added, as
                // tracksOf shows below.
                ed->close();
            });
            p->cmdSelectClick();
        });
        f.cmdAddClick();
        QCOMPARE(edited, qint64(3));
        QVERIFY(editorTime);
        QCOMPARE(tracksOf(c, 4), QStringList{"3"});
        QCOMPARE(f.lblCntTracks->text(), QStringLiteral("1"));
        // Left without choosing: no song editor, nothing added.
        onModalOf<TNewUnitForm>(this, [](TNewUnitForm *p) { p->reject(); });
        f.cmdAddClick();
        QCOMPARE(tracksOf(c, 4), QStringList{"3"});
        // Cancelling leaves no modal window behind, so no song editor was opened.
        QVERIFY(!QApplication::activeModalWidget());
        f.close();
    }

    // With one side shown, the new track (no side yet) is not in the list: the song editor gets
    // the chosen song alone, never the track the list happens to stand on.
    void addTrackWhileOneSideShown()
    {
        Catalogue c;
        TCDForm *main = openOn(c, 2);
        G().Settings.AddQuery = false;
        G().Settings.AddEmpty = false;
        G().PickerBandID = 1;
        TEdCDForm f(main);
        f.show();
        // Index 1 shows a single side. The new track has no side yet, so it will not appear in the
        // shown list.
        f.cmbSideView->setCurrentIndex(1);
        f.cmbSideViewChange();
        // A snapshot of SongID:Number:Side for each track, taken to show that saving the new song
        // changes none of the existing tracks.
        const QStringList before = c.rows(QStringLiteral("select SongID || ':' || ifnull(Number, '') || ':' || ifnull(Side, '') "
                                                         "from Cr_CD where DiscID = 2 order by SongID"));
        qint64 edited = 0;
        bool numberShown = true;
        onModalOf<TNewUnitForm>(this, [&](TNewUnitForm *p) {
            QVERIFY(p->TMPQuery->Locate(QStringLiteral("ID"), 4));
            onModalOf<TEdPosForm>(this, [&](TEdPosForm *ed) {
                edited = G().EditSongID;
                numberShown = ed->eNumber->isVisible();
                ed->cmdSaveClick();
            });
            p->cmdSelectClick();
        });
        f.cmdAddClick();
        QCOMPARE(edited, qint64(4));
        // On this path the song editor hides the track number.
        QVERIFY(!numberShown);
        QVERIFY(!G().FromLists);
        QCOMPARE(c.rows(QStringLiteral("select SongID || ':' || ifnull(Number, '') || ':' || ifnull(Side, '') "
                                       "from Cr_CD where DiscID = 2 and SongID <> 4 order by SongID")),
                 before);
        // Song 4 joins the disc's tracks 2, 3 and 5.
        QCOMPARE(tracksOf(c, 2), (QStringList{"2", "3", "4", "5"}));
        f.close();
    }

    void removeTrack()
    {
        Catalogue c;
        TCDForm *main = openOn(c, 2);
        TCDDM *dm = G().CDDM;
        TEdCDForm f(main);
        f.show();
        QVERIFY(dm->qContents->Locate(QStringLiteral("SongID"), 3));
        // Cancel is queued first: the question is asked but nothing is removed.
        c.ui.pushButton(platform::BtnCancel);
        f.cmdDeleteClick();
        // The question names the song with a space before the question mark, and the check
        // requires that exact text.
        QCOMPARE(c.ui.requests.last().text, QStringLiteral("Remove the track 'Let It Be' ?"));
        QCOMPARE(c.ui.requests.last().title, QStringLiteral("Remove track"));
        QCOMPARE(tracksOf(c, 2), (QStringList{"2", "3", "5"}));
        c.ui.pushButton(platform::BtnOk);
        f.cmdDeleteClick();
        QCOMPARE(tracksOf(c, 2), (QStringList{"2", "5"}));
        QCOMPARE(f.lblCntTracks->text(), QStringLiteral("2"));
        // The track dataset shrinks along with the count label.
        QCOMPARE(dm->qContents->RecordCount(), 2);
        // The song, its band and its album stay.
        QCOMPARE(c.rows("select Song from Songs where SongID = 3"), QStringList{"Let It Be"});
        QCOMPARE(c.count(QStringLiteral("Cr_Bands where SongID = 3")), 1);
        QCOMPARE(c.count(QStringLiteral("Cr_Albums where SongID = 3")), 1);
        QCOMPARE(c.count(QStringLiteral("Cr_CD")), 5);
        // No track, no question.
        f.cmbSideView->setCurrentIndex(1);
        f.cmbSideViewChange();
        QVERIFY(dm->qContents->Locate(QStringLiteral("SongID"), 2));
        c.ui.pushButton(platform::BtnOk);
        f.cmdDeleteClick();
        // The number of requests is taken after that removal, so it can show that the later Delete
        // and Edit on an empty list ask nothing.
        const int asked = c.ui.requests.size();
        QCOMPARE(f.lblCntTracks->text(), QStringLiteral("0"));
        f.cmdDeleteClick();
        f.cmdEditClick();
        QCOMPARE(c.ui.requests.size(), asked);
        f.close();
    }

    void sideSelectorAndReset()
    {
        Catalogue c;
        TCDForm *main = openOn(c, 2);
        TCDDM *dm = G().CDDM;
        {
            TEdCDForm f(main);
            f.show();
            QVERIFY(dm->qContents->FieldByName(QStringLiteral("Side"))->Visible);
            // Index 2 sets SideFilter to 2. That side holds 2 of the disc's 3 tracks.
            f.cmbSideView->setCurrentIndex(2);
            f.cmbSideViewChange();
            QCOMPARE(G().SideFilter, 2);
            QCOMPARE(dm->qContents->RecordCount(), 2);
            f.close();
        }
        // Closing resets the side filter to 0 and turns the track list off again.
        QCOMPARE(G().SideFilter, 0);
        QVERIFY(!dm->ContentsActive);
        // The main window's track list of the disc is whole again.
        QCOMPARE(dm->qContents->RecordCount(), 3);
        // Turns the tracks on and runs the scroll handler by hand, as the main window's actions
        // would, so a fresh editor reads the disc from scratch.
        dm->ContentsActive = true;
        dm->tblDiscAfterScroll();
        TEdCDForm next(main);
        // The new editor starts on all sides with all 3 tracks, so the earlier choice did not
        // carry over.
        QCOMPARE(next.cmbSideView->currentIndex(), 0);
        QCOMPARE(next.lblCntTracks->text(), QStringLiteral("3"));
    }

    void noteRowMadeOnOpening()
    {
        Catalogue c;
        TCDForm *main = openOn(c, 2);
        TCDDM *dm = G().CDDM;
        // The master link of tblInfo is noted now, to show the note window puts it back as it was.
        TDataSource *master = dm->tblInfo->MasterSource();
        const QString fields = dm->tblInfo->MasterFields();
        const int notes = c.count(QStringLiteral("Info"));
        TEdCDForm f(main);
        f.show();
        QString opened;
        onModal(this, [&](QWidget *w) {
            opened = w->objectName();
            w->close();
        });
        f.cmdNoteClick();
        // Some window opened, and it is not the disc editor itself.
        QVERIFY(!opened.isEmpty() && opened != QLatin1String("EdCDForm"));
        QCOMPARE(c.count(QStringLiteral("Info")), notes + 1);
        const QVariant id = c.value("select InfoID from CD where DiscID = 2");
        QVERIFY(id.toInt() > 1);
        // The InfoID now stored for the disc names exactly one Info row.
        QCOMPARE(c.count(QStringLiteral("Info where ID = %1").arg(id.toInt())), 1);
        QCOMPARE(dm->tblInfo->MasterSource(), master);
        QCOMPARE(dm->tblInfo->MasterFields(), fields);
        // A disc that has its note keeps it.
        onModal(this, [](QWidget *w) { w->close(); });
        f.cmdNoteClick();
        QCOMPARE(c.count(QStringLiteral("Info")), notes + 1);
        QCOMPARE(c.value("select InfoID from CD where DiscID = 2"), id);
    }

    void cover()
    {
        Catalogue c;
        TCDForm *main = openOn(c, 1);
        const QString jpg = c.dir.filePath(QStringLiteral("cover.jpg"));
        // A 40x30 JPEG written into the catalogue's directory serves as the cover file.
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QVERIFY(img.save(jpg, "JPEG"));
        TEdCDForm f(main);
        f.show();
        // Queues the file name the file dialog is answered with.
        c.ui.pushText(jpg);
        QTest::mouseClick(f.Cover->Load, Qt::LeftButton);
        // The request records the dialog's filter, which here offers JPEG files only.
        QCOMPARE(c.ui.requests.last().filter, QStringLiteral("JPEG files (*.jpg *.jpeg)"));
        f.close();
        // More than 100 bytes stored shows the picture itself was saved, not an empty value.
        QVERIFY(c.value("select length(Cover) from CD where DiscID = 1").toInt() > 100);
        TEdCDForm again(main);
        again.show();
        // Clear empties Cover at once, without the editor being closed.
        QTest::mouseClick(again.Cover->Clear, Qt::LeftButton);
        QVERIFY(c.value("select Cover from CD where DiscID = 1").isNull());
        // A cancelled file dialog changes nothing.
        c.ui.pushCancel();
        QTest::mouseClick(again.Cover->Load, Qt::LeftButton);
        // A cancelled load leaves tblDisc in browse, so no edit was even started.
        QCOMPARE(G().CDDM->tblDisc->State(), dsBrowse);
    }

    void parameterAndPlaceLists()
    {
        Catalogue c;
        // PlaceValue rows of type 1 feed the Place pick list and rows of type 2 the Position list,
        // as the checks below show.
        c.exec({"insert into PlaceValue(Value, \"Type\") values ('Шкаф', '1'), ('верх', '2'), ('Box_%', '1')"});
        TCDForm *main = openOn(c, 3);
        TCDDM *dm = G().CDDM;
        TEdCDForm f(main);
        f.show();
        // ParamIDs and ParamValueLists run side by side: entry i holds the values offered for
        // parameter ParamIDs[i].
        QCOMPARE(f.ParamIDs, (QStringList{"1", "2"}));
        QCOMPARE(f.ParamValueLists.value(0), (QStringList{"хорошее", "плохое"}));
        QCOMPARE(f.ParamValueLists.value(1), QStringList{"90"});
        QCOMPARE(f.DBPlace->Column(QStringLiteral("Place")).PickList, (QStringList{"Шкаф", "Box_%"}));
        QCOMPARE(f.DBPlace->Column(QStringLiteral("Position")).PickList, QStringList{"верх"});
        // The editor is made the active window so that focus changes reach the grid and its
        // handlers set ParamGridActive.
        QApplication::setActiveWindow(&f);
        f.PageControl1->setCurrentIndex(1);
        QVERIFY(dm->tblCrParams->Locate(QStringLiteral("TypeID"), 2));
        f.grdMoreInfo->setFocus();
        QVERIFY(dm->ParamGridActive);
        // Moving tblCrParams to type 2 switches the grid's pick list to that type's values and
        // brings tblParams to ID 2.
        QCOMPARE(f.grdMoreInfo->Column(QStringLiteral("ParamValue")).PickList, QStringList{"90"});
        QCOMPARE(dm->tblParams->FieldValue(QStringLiteral("ID")).toInt(), 2);
        QVERIFY(dm->tblCrParams->Locate(QStringLiteral("TypeID"), 1));
        QCOMPARE(f.grdMoreInfo->Column(QStringLiteral("ParamValue")).PickList, (QStringList{"хорошее", "плохое"}));
        // A value typed in the grid is posted when the grid is left.
        dm->tblCrParams->Edit();
        dm->tblCrParams->FieldByName(QStringLiteral("ParamValue"))->setAsString(QStringLiteral("плохое"));
        f.bName->setFocus();
        // Moving focus out of the grid ends its active state and posts the pending value.
        QVERIFY(!dm->ParamGridActive);
        QCOMPARE(dm->tblCrParams->State(), dsBrowse);
        QCOMPARE(c.rows("select ParamValue from CrossParam where DiscID = 3 and TypeID = 1"), QStringList{"плохое"});
        // Enter in the place grid posts its row.
        dm->tblPlaces->Edit();
        dm->tblPlaces->FieldByName(QStringLiteral("Position"))->setAsString(QStringLiteral("верх"));
        f.DBPlace->setFocus();
        QTest::keyClick(f.DBPlace, Qt::Key_Return);
        QCOMPARE(dm->tblPlaces->State(), dsBrowse);
        // "Полка" is the place the row already had; the Enter key posted only the new position.
        QCOMPARE(c.rows("select Place, \"Position\" from Places where DiscID = 3"), QStringList{"Полка/верх"});
        f.close();
    }

    void bothMainWindowActionsOpenIt()
    {
        Catalogue c;
        TCDForm *main = openOn(c, 1);
        TCDDM *dm = G().CDDM;
        // Turned off first, so the check inside the handler shows that each action turns the
        // tracks on before the editor opens.
        dm->ContentsActive = false;
        QStringList seen;
        auto look = [&] {
            onModal(this, [&](QWidget *w) {
                seen << w->objectName() + QLatin1Char(':') + w->windowTitle();
                QVERIFY(dm->ContentsActive);
                w->close();
            });
        };
        look();
        main->cmdEditClick();
        look();
        main->cmdAddClick();
        // A new disc has no name yet: the window's own caption.
        QCOMPARE(seen, (QStringList{"EdCDForm:Группа крови", "EdCDForm:Disc"}));
        // After each editor closes, the track list is off again.
        QVERIFY(!dm->ContentsActive);
        // Adding through the main window leaves a new CD row behind.
        QCOMPARE(c.count(QStringLiteral("CD")), 6);
    }

    void closingPutsListBack_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("plain list") << QString() << QString() << QList<qint64>{1, 2, 3, 4, 5};
        // This row filters the list to discs at home and sorts it by column 6, descending; only
        // discs 1 and 5 pass the filter.
        QTest::newRow("filtered and sorted") << QStringLiteral("Дома") << QStringLiteral("ORDER BY 6 DESC")
                                             << QList<qint64>{1, 5};
    }
    void closingPutsListBack()
    {
        QFETCH(QString, state);
        QFETCH(QString, order);
        QFETCH(QList<qint64>, ids);
        Catalogue c;
        TCDForm *main = openOn(c, 1);
        TCDDM *dm = G().CDDM;
        if (!state.isEmpty())
            main->Filter.State.CondText = state;
        // ReopenList takes a pointer to an ORDER BY text, or nullptr for the default order.
        main->ReopenList(order.isEmpty() ? nullptr : &order);
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), 5));
        // The order clause is recorded before editing, to check that closing the editor reopens
        // the list with the same order.
        const QString orderLine = CdListStatement().Order(*dm->MainQuery);
        onModal(this, [&](QWidget *w) {
            auto *f = qobject_cast<TEdCDForm *>(w);
            QVERIFY(f);
            f->bName->setFocus();
            QTest::keyClicks(f->bName, QStringLiteral("Zz last 'x' 100%_"));
            f->close();
        });
        main->cmdEditClick();
        QCOMPARE(c.rows("select Name from CD where DiscID = 5"), QStringList{"Zz last 'x' 100%_"});
        // After closing, the reopened list still stands on disc 5 and shows its new name.
        QCOMPARE(dm->MainQuery->FieldValue(QStringLiteral("DiscID")).toLongLong(), 5);
        QCOMPARE(dm->MainQuery->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Zz last 'x' 100%_"));
        QCOMPARE(CdListStatement().Order(*dm->MainQuery), orderLine);
        QList<qint64> now;
        for (int r = 0; r < dm->MainQuery->RecordCount(); ++r)
            now << dm->MainQuery->valueAt(r, dm->MainQuery->FieldByName(QStringLiteral("DiscID"))).toLongLong();
        // Sorted before comparing, since the list's own order depends on the order clause.
        std::sort(now.begin(), now.end());
        QCOMPARE(now, ids);
    }

    // A collector's round: the editor opened by a double click in the list, fields typed, the
    // state chosen with the arrow key, a parameter value typed in the grid, Exit clicked; then
    // opened again and left with Escape.
    void mouseAndKeyboard()
    {
        Catalogue c;
        TCDForm *main = openOn(c, 2);
        TCDDM *dm = G().CDDM;
        main->show();
        QApplication::setActiveWindow(main);
        // RecNo counts from 1 while model rows count from 0. This gives the on-screen rect of the
        // current disc's row, which is then double-clicked.
        const QRect row = main->DBGrid1->visualRect(main->DBGrid1->model()->index(dm->MainQuery->RecNo() - 1, 1));
        bool done = false;
        onModal(this, [&](QWidget *w) {
            auto *f = qobject_cast<TEdCDForm *>(w);
            QVERIFY(f);
            QApplication::setActiveWindow(f);
            QTest::mouseClick(f->bName, Qt::LeftButton);
            // Ctrl+A selects the old name so that the typing replaces it.
            QTest::keyClick(f->bName, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f->bName, QStringLiteral("Abbey Road 'Remastered' 50%_"));
            QTest::mouseClick(f->bYear, Qt::LeftButton);
            QTest::keyClicks(f->bYear, QStringLiteral("1969"));
            f->cmdState->setFocus(Qt::TabFocusReason);
            // Up moves the state from disc 2's "Иванов" to "Дома". The check below then expects
            // StateID 1 and DateReturn "-".
            QTest::keyClick(f->cmdState, Qt::Key_Up);
            QCOMPARE(f->cmdState->currentText(), QStringLiteral("Дома"));
            QTest::mouseClick(f->PageControl1->tabBar(), Qt::LeftButton, {}, f->PageControl1->tabBar()->tabRect(1).center());
            QCOMPARE(f->PageControl1->currentIndex(), 1);
            platform::widgets::TDBGrid *g = f->grdMoreInfo;
            g->setFocus(Qt::TabFocusReason);
            g->setCurrentIndex(g->model()->index(0, 1));
            QVERIFY(dm->ParamGridActive);
            // F2 opens the cell editor, and focus moves into it.
            QTest::keyClick(g, Qt::Key_F2);
            QWidget *editor = QApplication::focusWidget();
            QVERIFY(editor && editor != g);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QStringLiteral("ok 100%"));
            // The first Return commits the cell editor. The second, sent to the grid, posts the
            // row, as the browse state shows.
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClick(g, Qt::Key_Return);
            QCOMPARE(dm->tblCrParams->State(), dsBrowse);
            QTest::mouseClick(f->cmdExit, Qt::LeftButton);
            done = true;
        });
        // The double click opens the editor modally. The queued handler does all the typing inside
        // that modal loop.
        QTest::mouseDClick(main->DBGrid1->viewport(), Qt::LeftButton, {}, row.center());
        QVERIFY(done);
        QCOMPARE(c.rows("select Name, \"Year\", StateID, DateReturn from CD where DiscID = 2"),
                 QStringList{"Abbey Road 'Remastered' 50%_/1969/1/-"});
        QCOMPARE(c.rows("select ParamValue from CrossParam where DiscID = 2"), QStringList{"ok 100%"});
        // The main list still stands on disc 2 after the editor closes.
        QCOMPARE(dm->MainQuery->FieldValue(QStringLiteral("DiscID")).toInt(), 2);
        QString shown;
        onModal(this, [&](QWidget *w) {
            shown = static_cast<TEdCDForm *>(w)->bName->text();
            // Escape leaves the editor. The name shown on opening is the one saved by the first
            // round.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // The aEdit action opens the editor as well, not only the double click.
        main->aEdit->trigger();
        QCOMPARE(shown, QStringLiteral("Abbey Road 'Remastered' 50%_"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void refusedPostKeepsEditing()
    {
        Catalogue c;
        c.seed();
        // The trigger aborts any update that sets the name to 'bad', so posting fails with the
        // message "name refused".
        c.exec({"create trigger refuse_disc before update on CD when new.Name = 'bad' "
                "begin select raise(abort, 'name refused'); end"});
        disc::RunForm(7, nullptr);
        TCDDM *dm = G().CDDM;
        QVERIFY(dm->MainQuery->Locate(QStringLiteral("DiscID"), 1));
        // The editor is built directly here, so the tracks are turned on and the scroll handler
        // run by hand, as the main window's actions would do.
        dm->ContentsActive = true;
        dm->tblDiscAfterScroll();
        TEdCDForm f(G().CDForm);
        f.show();
        f.bName->setFocus();
        f.bName->selectAll();
        QTest::keyClicks(f.bName, QStringLiteral("bad"));
        f.bYear->setFocus();
        QTest::keyClicks(f.bYear, QStringLiteral("1988"));
        // Closing with a refused post keeps the window open and shows the database's message.
        f.close();
        QVERIFY(f.isVisible());
        QVERIFY2(c.ui.messages().join(QLatin1Char('|')).contains(QStringLiteral("name refused")),
                 qPrintable(c.ui.messages().join(QLatin1Char('|'))));
        // The table stays in edit with both typed values, so nothing the user typed is lost.
        QCOMPARE(dm->tblDisc->State(), dsEdit);
        QCOMPARE(dm->tblDisc->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("bad"));
        QCOMPARE(dm->tblDisc->FieldValue(QStringLiteral("Year")).toInt(), 1988);
        QVERIFY(dm->ContentsActive);
        // The database row is still the one before editing.
        QCOMPARE(c.rows("select Name, \"Year\" from CD where DiscID = 1"), QStringList{"Группа крови/-"});
        // Put right, it closes and everything typed is there.
        f.bName->setFocus();
        f.bName->selectAll();
        QTest::keyClicks(f.bName, QStringLiteral("good"));
        // Once the name is accepted, closing posts the name and the year together, hides the
        // window and turns the track list off.
        f.close();
        QVERIFY(!f.isVisible());
        QCOMPARE(c.rows("select Name, \"Year\" from CD where DiscID = 1"), QStringList{"good/1988"});
        QVERIFY(!dm->ContentsActive);
    }
};

// QTEST_MAIN builds the QApplication and runs every private slot in turn. The .moc include is
// needed because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCdDiscEdit)
#include "test_cd_discedit.moc"
