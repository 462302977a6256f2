// The cassette editor, the film editor, the film adder, the people dialog and the new-name
// picker on a small catalogue (handlers called as the buttons call them; questions answered
// through the UI service).
#include "fixtures/VideoFixture.h"

#include "kit/notes/NoteRow.h"
#include "kit/controls/STreeView.h"
#include "kit/editors/UNewItem.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "video/UChngPeoples.h"
#include "video/UEditCasset.h"
#include "video/UFilms.h"
#include "video/UNewUnit.h"
#include "video/UVideo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

using namespace reel;
using namespace videotest;

namespace {

// The main window open on cassette id with its contents following it.
void openOn(Catalogue &c, qint64 id)
{
    // RunForm builds the main window and data module that G() hands out. A failed Locate is
    // recorded as a failure but returns only from this helper. ContentsActive is set before the
    // after-scroll handler is called, so the contents are read for the located cassette.
    c.seed();
    reel::RunForm(4, nullptr);
    TVDM *dm = G().VDM;
    QVERIFY(dm->VideoQuery->Locate(QStringLiteral("ID"), id));
    dm->ContentsActive = true;
    dm->tblCassetteAfterScroll();
}

// Returns the first-column texts of the direct children in order. A null node gives an empty list,
// so lookups can be chained without checks.
QStringList childTexts(QTreeWidgetItem *n)
{
    QStringList out;
    for (int i = 0; n && i < n->childCount(); ++i)
        out << n->child(i)->text(0);
    return out;
}

// Returns the first direct child whose first-column text matches exactly, or nullptr. A null node
// also gives nullptr, so calls can be nested.
QTreeWidgetItem *childNamed(QTreeWidgetItem *n, const QString &text)
{
    for (int i = 0; n && i < n->childCount(); ++i)
        if (n->child(i)->text(0) == text)
            return n->child(i);
    return nullptr;
}

// Sends a single key press straight to the widget, with no release, and processes it before
// returning. The text argument is the typed character, which the title filter reads.
void keyText(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &e);
}

// Makes a one-second 320x240 MPEG-4 clip tagged XVID in the given folder. An empty string means
// ffmpeg ended with an error.
QString makeAvi(const QString &dir)
{
    const QString out = dir + QStringLiteral("/film.avi");
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                       QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc=size=320x240:rate=5:duration=1"), QStringLiteral("-c:v"),
                                       QStringLiteral("mpeg4"), QStringLiteral("-vtag"), QStringLiteral("XVID"), out});
    p.waitForFinished(-1);
    return p.exitCode() == 0 ? out : QString();
}

} // namespace

// Each test builds its own Catalogue. cleanup runs after every slot and destroys the forms RunForm
// made, so no window or data module carries over into the next test.
class TestVideoEditors : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { reel::DestroyForm(); }

    void cassetteFieldsAndClose()
    {
        Catalogue c;
        openOn(c, 2);
        {
            // The editor is built inside a block so that it is destroyed before the stored row is
            // read back.
            TEdCassetForm f(G().VideoForm);
            QCOMPARE(f.PageControl1->currentIndex(), 0);
            QCOMPARE(f.bName->text(), QStringLiteral("Lawrence"));
            QCOMPARE(f.cmdState->currentText(), QStringLiteral("Иванов"));
            QCOMPARE(f.DBContent->DataSet()->RecordCount(), 1);
            QCOMPARE(f.cmdExit->text(), QStringLiteral("Exit"));
            // The number is right-aligned when the box is left.
            f.DBEdit1->setFocus();
            f.DBEdit1->setText(QStringLiteral("42"));
            f.DBEdit1->Field()->DataSet()->Edit();
            f.DBEdit1->Field()->SetText(QStringLiteral("42"));
            f.DBEdit1Exit();
            QCOMPARE(f.DBEdit1->Field()->Text(), QStringLiteral("        42"));
            // The default state clears the return date.
            f.cmdState->SetKeyValue(1);
            // The state handler reads the key value just set; the return date is checked on the
            // table before anything is stored.
            f.cmdStateClick();
            QVERIFY(G().VDM->tblCassette->FieldValue(QStringLiteral("DateReturn")).isNull());
            f.close();
        }
        // rows() joins columns with "|" and shows null as "-", so this row says: number padded,
        // state 1, no return date.
        QCOMPARE(c.rows(QStringLiteral("select Number, StateID, DateReturn from Cassette where ID = 2")),
                 QStringList{QStringLiteral("        42|1|-")});
        // Closing the editor switches the contents off again and leaves the main list on the
        // edited cassette, showing the stored number.
        QVERIFY(!G().VDM->ContentsActive);
        // The list is on the edited cassette again and shows the change.
        QCOMPARE(G().VDM->VideoQuery->FieldValue(QStringLiteral("ID")).toLongLong(), 2);
        QCOMPARE(G().VDM->VideoQuery->FieldValue(QStringLiteral("Number")).toString(), QStringLiteral("        42"));
    }

    // A cassette row the database refuses keeps the editor open when it closes: the error is
    // shown and the typed value stays; once mended, the editor closes and stores it.
    void refusedPostKeepsTheEditor()
    {
        Catalogue c;
        // The trigger makes the database refuse any update that sets the name to 'bad', so the
        // post on close fails.
        c.exec({"create trigger refuse_cassette before update on Cassette when new.Name = 'bad' "
                "begin select raise(abort, 'name refused'); end"});
        openOn(c, 2);
        TTable *cassette = G().VDM->tblCassette;
        {
            TEdCassetForm f(G().VideoForm);
            f.show();
            cassette->Edit();
            cassette->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("bad"));
            // With the post refused, close leaves the window visible. The database error text
            // reaches the UI service, the table stays in edit with the typed value, and the stored
            // name is unchanged.
            f.close();
            QVERIFY(f.isVisible());
            QVERIFY2(c.ui.messages().join(QLatin1Char('|')).contains(QStringLiteral("name refused")),
                     qPrintable(c.ui.messages().join(QLatin1Char('|'))));
            QCOMPARE(cassette->State(), dsEdit);
            QCOMPARE(f.bName->text(), QStringLiteral("bad"));
            QCOMPARE(c.rows(QStringLiteral("select Name from Cassette where ID = 2")), QStringList{QStringLiteral("Lawrence")});
            // Mended, the same close stores it and the window goes.
            cassette->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Lawrence of Arabia"));
            // The same close, once the value is acceptable, posts the row and hides the window.
            f.close();
            QVERIFY(!f.isVisible());
        }
        QCOMPARE(cassette->State(), dsBrowse);
        QCOMPARE(c.rows(QStringLiteral("select Name from Cassette where ID = 2")),
                 QStringList{QStringLiteral("Lawrence of Arabia")});
        QVERIFY(!G().VDM->ContentsActive);
    }

    void otherStateSetsToday()
    {
        Catalogue c;
        openOn(c, 1);
        {
            TEdCassetForm f(G().VideoForm);
            f.cmdState->SetKeyValue(2);
            f.cmdStateClick();
            f.close();
        }
        // A state other than the default stores today's date, compared in ISO form.
        QCOMPARE(c.value(QStringLiteral("select DateReturn from Cassette where ID = 1")).toString(),
                 QDate::currentDate().toString(Qt::ISODate));
    }

    void removeFilmKeepsIt()
    {
        Catalogue c;
        openOn(c, 1);
        TEdCassetForm f(G().VideoForm);
        TQuery *q = G().VDM->ContQuery;
        QVERIFY(q->Locate(QStringLiteral("FilmID"), 3));
        // pushButton queues the answer to the next question. Cancel leaves both of cassette 1's
        // film links in place.
        c.ui.pushButton(platform::BtnCancel);
        f.cmdDeleteClick();
        QCOMPARE(c.count(QStringLiteral("Cr_Films where ID = 1")), 2);
        c.ui.pushButton(platform::BtnOk);
        // With OK, only the link between the cassette and film 3 goes. The film stays in Films
        // with no links, the message names it in quotes, and the contents list drops to one row.
        f.cmdDeleteClick();
        QVERIFY2(c.ui.messages().last().contains(QStringLiteral("'Кавказская пленница'")), qPrintable(c.ui.messages().join(QLatin1Char(10))));
        QCOMPARE(c.rows(QStringLiteral("select FilmID from Cr_Films where ID = 1")), QStringList{QStringLiteral("1")});
        QCOMPARE(c.count(QStringLiteral("Films where ID = 3")), 1);
        QCOMPARE(c.count(QStringLiteral("Cr_Films where FilmID = 3")), 0);
        QCOMPARE(q->RecordCount(), 1);
        f.close();
    }

    void firstNoteMakesInfoRow()
    {
        Catalogue c;
        openOn(c, 2);
        const int before = c.count(QStringLiteral("Info"));
        TEdCassetForm f(G().VideoForm);
        // Cassette 2 has no note row yet. EnsureNoteRow adds one row to Info, stores its id in the
        // cassette's InfoID, and leaves tblInfo positioned on that row.
        kit::EnsureNoteRow(G().VDM->tblCassette, G().VDM->tblInfo);
        QCOMPARE(c.count(QStringLiteral("Info")), before + 1);
        const qint64 info = c.value(QStringLiteral("select InfoID from Cassette where ID = 2")).toLongLong();
        QVERIFY(info > 1);
        QCOMPARE(G().VDM->tblInfo->FieldValue(QStringLiteral("ID")).toLongLong(), info);
        f.close();
    }

    void paramPickList()
    {
        Catalogue c;
        openOn(c, 3);
        TEdCassetForm f(G().VideoForm);
        // ParamIDs and ParamValueLists run in parallel: the list at index 0 holds the values
        // offered for parameter type 1.
        QCOMPARE(f.ParamIDs, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(f.ParamValueLists.value(0), (QStringList{QStringLiteral("хорошее"), QStringLiteral("плохое")}));
        TTable *cr = G().VDM->tblCrParam;
        QVERIFY(cr->Locate(QStringLiteral("TypeID"), 2));
        // The pick list follows the TypeID of the current tblCrParam row. Type 2 offers its single
        // value, and type 1 offers the two values listed above.
        f.grdMoreInfoPickList();
        QCOMPARE(f.grdMoreInfo->Column(QStringLiteral("ParamValue")).PickList, QStringList{QStringLiteral("90")});
        QVERIFY(cr->Locate(QStringLiteral("TypeID"), 1));
        f.grdMoreInfoPickList();
        QCOMPARE(f.grdMoreInfo->Column(QStringLiteral("ParamValue")).PickList.size(), 2);
        f.close();
    }

    void filmGenresById()
    {
        Catalogue c;
        openOn(c, 3);
        G().VDM->ContQuery->Locate(QStringLiteral("FilmID"), 4);
        G().EditFilmID = 4;
        {
            TEdFilmForm f;
            // The film name and the genre name contain %, _, a quote and a semicolon, all special
            // in SQL text or LIKE patterns. The genres are still matched and stored by id.
            QCOMPARE(f.DBEdit1->text(), QStringLiteral("100% O'Brien; _x_"));
            const QStringList items = f.lstGenre->Items();
            const int sci = items.indexOf(QStringLiteral("Sci_Fi 100%"));
            const int drama = items.indexOf(QStringLiteral("Drama"));
            QVERIFY(sci >= 0 && drama >= 0);
            QVERIFY(f.lstGenre->Checked(sci));
            QVERIFY(!f.lstGenre->Checked(drama));
            f.lstGenre->SetChecked(sci, false);
            f.lstGenre->SetChecked(drama, true);
            f.close();
        }
        // After the swap, film 4 is linked only to genre 2.
        QCOMPARE(c.rows(QStringLiteral("select GenreID from Cr_Genre where ID = 4")), QStringList{QStringLiteral("2")});
        // Other films keep their genres, whatever the genres' names hold.
        QCOMPARE(c.count(QStringLiteral("Cr_Genre")), 5);
        // Checking a genre already linked adds nothing.
        G().EditFilmID = 4;
        {
            TEdFilmForm f;
            f.close();
        }
        QCOMPARE(c.count(QStringLiteral("Cr_Genre where ID = 4")), 1);
    }

    // The companies of a film each show their country; a company without one shows none.
    void filmCompaniesShowTheirCountry()
    {
        Catalogue c;
        openOn(c, 1);
        // Countries are added and two companies are tied to them. The two tables are refreshed so
        // the grid's country column can look up the new values.
        c.exec({"insert into Country(ID, Name) values (1, 'СССР'), (2, 'USA 100%_')",
                "update Company set CountryID = 1 where ID = 3", "update Company set CountryID = 2 where ID = 5"});
        G().VDM->tblCountry->Refresh();
        G().VDM->tblComCreator->Refresh();
        QVERIFY(G().VDM->ContQuery->Locate(QStringLiteral("FilmID"), 3));
        G().EditFilmID = 3;
        TEdFilmForm f;
        // ColumnOf gives -1 for a missing column, and the check below catches that.
        const int col = f.DBGridEh1->ColumnOf(QStringLiteral("Country"));
        QVERIFY(col >= 0);
        QCOMPARE(f.DBGridEh1->model()->headerData(col, Qt::Horizontal).toString(), QStringLiteral("Country"));
        QStringList shown;
        for (int r = 0; r < f.DBGridEh1->model()->rowCount(); ++r)
            shown << f.DBGridEh1->model()->index(r, f.DBGridEh1->ColumnOf(QStringLiteral("Company"))).data().toString() + QLatin1Char('/')
                         + f.DBGridEh1->model()->index(r, col).data().toString();
        // Sorting makes the comparison independent of row order. A company with no country shows
        // nothing after the slash.
        shown.sort();
        QCOMPARE(shown, (QStringList{"Paramount/", "Мосфильм/СССР"}));
        TDataSet *links = G().VDM->tblCrCreator;
        QVERIFY(links->FieldByName(QStringLiteral("Country"))->ReadOnly);
        // Another company picked for a row shows that one's country.
        QVERIFY(links->Locate(QStringLiteral("CompanyID"), 4));
        links->Edit();
        links->FieldByName(QStringLiteral("CompanyID"))->SetValue(5);
        QCOMPARE(links->FieldValue(QStringLiteral("Country")).toString(), QStringLiteral("USA 100%_"));
        links->Cancel();
        f.close();
    }

    void closeWithoutSaveCancels()
    {
        Catalogue c;
        openOn(c, 1);
        G().VDM->ContQuery->Locate(QStringLiteral("FilmID"), 1);
        G().EditFilmID = 1;
        {
            TEdFilmForm f;
            G().VDM->tblFilms->Edit();
            G().VDM->tblFilms->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("changed"));
            G().VDM->tblCrFilms->Edit();
            G().VDM->tblCrFilms->FieldByName(QStringLiteral("Sound"))->SetValue(QStringLiteral("DOLBY"));
            // Closing without saving cancels the edits on both the film and the copy tables, so
            // nothing reaches the database.
            f.close();
        }
        QCOMPARE(G().VDM->tblFilms->State(), dsBrowse);
        QCOMPARE(G().VDM->tblCrFilms->State(), dsBrowse);
        QCOMPARE(c.value(QStringLiteral("select Name from Films where ID = 1")).toString(), QStringLiteral("Бриллиантовая рука"));
        QCOMPARE(c.value(QStringLiteral("select Sound from Cr_Films where ID = 1 and FilmID = 1")).toString(), QStringLiteral("STEREO"));
        {
            TEdFilmForm f;
            G().VDM->tblFilms->Edit();
            G().VDM->tblFilms->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Бриллиантовая рука (1968)"));
            f.cmbSound->setEditText(QStringLiteral("DOLBY"));
            G().VDM->tblCrFilms->Edit();
            G().VDM->tblCrFilms->FieldByName(QStringLiteral("Sound"))->SetValue(QStringLiteral("DOLBY"));
            // Saving posts both tables, and the contents list stays on the edited film.
            f.cmdSaveClick();
        }
        QCOMPARE(c.value(QStringLiteral("select Name from Films where ID = 1")).toString(),
                 QStringLiteral("Бриллиантовая рука (1968)"));
        QCOMPARE(c.value(QStringLiteral("select Sound from Cr_Films where ID = 1 and FilmID = 1")).toString(), QStringLiteral("DOLBY"));
        QCOMPARE(G().VDM->ContQuery->FieldValue(QStringLiteral("FilmID")).toLongLong(), 1);
    }

    void typeFlagsDecideTabs()
    {
        Catalogue c;
        // Type 2's flags are all off, so the label position, the speed and the first three tabs
        // are hidden.
        openOn(c, 2); // a DVD: no mark, no speed, no tabs allowed
        G().VDM->ContQuery->Locate(QStringLiteral("FilmID"), 2);
        G().EditFilmID = 2;
        {
            TEdFilmForm f;
            QVERIFY(f.eLabPos->isHidden());
            QVERIFY(f.cmbSpeed->isHidden());
            for (int i = 0; i < 3; ++i)
                QVERIFY(!f.PageControl1->isTabVisible(i));
            f.close();
        }
        // The flags are changed in the database and tblTypes is refreshed, so the editor built
        // next reads the new values.
        c.exec({"update CTypes set ShowMainT = 1, ShowDigiT = 1, ShowNoteT = 1 where ID = 2"});
        G().VDM->tblTypes->Refresh();
        {
            // From the reference lists: the type list's current row decides, after the copy's
            // pages were hidden.
            G().FilmOnlyMode = true;
            QVERIFY(G().VDM->tblTypes->Locate(QStringLiteral("ID"), 2));
            TEdFilmForm f;
            // FilmOnlyMode is read while the editor is built and is reset straight after, so later
            // tests and forms see the normal mode.
            G().FilmOnlyMode = false;
            QVERIFY(f.PageControl1->isTabVisible(0) && f.PageControl1->isTabVisible(1) && f.PageControl1->isTabVisible(2));
            QVERIFY(f.eLabPos->isHidden());
            f.close();
        }
    }

    void aviIntoTheCopy()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QFAIL("ffmpeg is needed");
        Catalogue c;
        const QString avi = makeAvi(c.dir.path());
        QVERIFY(!avi.isEmpty());
        openOn(c, 1);
        G().VDM->ContQuery->Locate(QStringLiteral("FilmID"), 3);
        G().EditFilmID = 3;
        TEdFilmForm f;
        // A file that is not an AVI file: the message, nothing changed.
        const QString wav = c.dir.path() + QStringLiteral("/x.avi");
        QFile w(wav);
        QVERIFY(w.open(QIODevice::WriteOnly));
        // The explicit length keeps the zero bytes inside the literal. The result is a 16-byte
        // RIFF/WAVE head followed by 80 zero bytes, under an .avi name.
        w.write(QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) + QByteArray(80, '\0'));
        w.close();
        f.ReadAviInfo(wav);
        // ReadAviInfo reports the file through the UI service and fills neither the file size nor
        // the picture size.
        QVERIFY(c.ui.messages().last().contains(QStringLiteral("Could not open %1 because it is not a valid video file").arg(wav)));
        QVERIFY(f.DBEditEh1->text().isEmpty() && f.DBEditEh2->text().isEmpty());
        // An MPG file only fills the file name.
        c.ui.pushText(c.dir.path() + QStringLiteral("/film.MPG"));
        f.DBEditEh3EditButtons0Click();
        QCOMPARE(f.DBEditEh3->text(), c.dir.path() + QStringLiteral("/film.MPG"));
        QVERIFY(f.DBEditEh1->text().isEmpty());
        // An AVI file fills all three.
        c.ui.pushText(avi);
        f.DBEditEh3EditButtons0Click();
        QCOMPARE(f.DBEditEh2->text(), QStringLiteral("320x240"));
        QCOMPARE(f.dbcbCodec->currentText(), QStringLiteral("XVID"));
        // Only a decimal point is required in the file size text, not an exact value.
        QVERIFY(f.DBEditEh1->text().endsWith(QLatin1String("0.0")) || f.DBEditEh1->text().contains(QLatin1Char('.')));
        f.cmdSaveClick();
        // After saving, the copy row holds the picture size, the codec and the full path of the
        // AVI file.
        QCOMPARE(c.rows(QStringLiteral("select ScrSize, Codec, FileName from Cr_Films where ID = 1 and FilmID = 3")),
                 QStringList{QStringLiteral("320x240|XVID|") + avi});
    }

    void peopleTrees()
    {
        Catalogue c;
        // Person 1 gets one more director link, on another film (ID 5), and person 4 has no film
        // at all. This lets the test check that a person linked many times is listed once, and
        // that a person with no film still shows up on the right.
        c.exec({"insert into Cr_People(ID, SpecialtyID, PeopleID) values (5, 1, 1)", "insert into Peoples(ID, Name) values (4, 'Tarkovsky A.')"});
        openOn(c, 1);
        G().EditFilmID = 3;
        TPeoplesForm f;
        QTreeWidgetItem *left = f.TreeView1->topLevelItem(0);
        QTreeWidgetItem *right = f.TreeView2->topLevelItem(0);
        QCOMPARE(left->text(0), QStringLiteral("(all)"));
        QCOMPARE(childTexts(left), (QStringList{QStringLiteral("Актер"), QStringLiteral("Режиссер")}));
        QCOMPARE(childTexts(childNamed(left, QStringLiteral("Режиссер"))), QStringList{QStringLiteral("Гайдай Л.")});
        // Linked to three films as director, listed once; the specialty sorts before people.
        QCOMPARE(childTexts(childNamed(right, QStringLiteral("Режиссер"))), QStringList{QStringLiteral("Гайдай Л.")});
        // Specialties first, shown without a leading mark, then the people of no film.
        QCOMPARE(childTexts(right), (QStringList{QStringLiteral("Актер"), QStringLiteral("Режиссер"), QStringLiteral("Tarkovsky A.")}));
        // Root, specialties and people each have their own picture, in both trees.
        QTreeWidgetItem *director = childNamed(left, QStringLiteral("Режиссер"));
        QTreeWidgetItem *person = director->child(0);
        for (QTreeWidgetItem *n : {left, right, director, person, childNamed(right, QStringLiteral("Tarkovsky A."))})
            QVERIFY(!n->icon(0).isNull());
        // cacheKey tells the icons apart: the root, a specialty and a person each have their own
        // picture. People share one picture in both trees.
        QVERIFY(left->icon(0).cacheKey() != director->icon(0).cacheKey());
        QVERIFY(director->icon(0).cacheKey() != person->icon(0).cacheKey());
        QCOMPARE(person->icon(0).cacheKey(), childNamed(right, QStringLiteral("Tarkovsky A."))->icon(0).cacheKey());
        // Adding the same person twice to one specialty keeps one node.
        f.TreeView2->setCurrentItem(childNamed(right, QStringLiteral("Tarkovsky A.")));
        f.TreeView1->setCurrentItem(childNamed(left, QStringLiteral("Режиссер")));
        f.cmdAddClick();
        f.TreeView1->setCurrentItem(childNamed(childNamed(left, QStringLiteral("Режиссер")), QStringLiteral("Гайдай Л.")));
        f.cmdAddClick();
        QCOMPARE(childTexts(childNamed(left, QStringLiteral("Режиссер"))),
                 (QStringList{QStringLiteral("Tarkovsky A."), QStringLiteral("Гайдай Л.")}));
        // Nothing selected on the right: nothing happens.
        f.TreeView2->setCurrentItem(nullptr);
        // With nothing chosen on the right, the add changes nothing, and the save stores exactly
        // the two specialty 1 links plus the existing specialty 2 link.
        f.cmdAddClick();
        f.cmdSaveClick();
        QCOMPARE(c.rows(QStringLiteral("select SpecialtyID, PeopleID from Cr_People where ID = 3 order by 1, 2")),
                 (QStringList{QStringLiteral("1|1"), QStringLiteral("1|4"), QStringLiteral("2|3")}));
    }

    void removeAllAndSave()
    {
        Catalogue c;
        openOn(c, 1);
        G().EditFilmID = 3;
        TPeoplesForm f;
        // Remove-all empties the film's specialty nodes. Saving then deletes only film 3's rows
        // from Cr_People, and the two rows of other films stay.
        f.cmdRemoveAllClick();
        QCOMPARE(childTexts(f.TreeView1->topLevelItem(0)->child(0)), QStringList());
        f.cmdSaveClick();
        QCOMPARE(c.count(QStringLiteral("Cr_People where ID = 3")), 0);
        QCOMPARE(c.count(QStringLiteral("Cr_People")), 2);
    }

    void pickerAddsOnceAndBindsFilter()
    {
        Catalogue c;
        openOn(c, 1);
        TTable *people = G().VDM->tblPeople;
        kit::TfrmNewItem p;
        // The picker offers and stores names from this table's Name field. AskBeforeAdd returning
        // true means a new name needs a question first, which is answered through the UI service
        // queue.
        p.SetList(people, QStringLiteral("Name"));
        p.AskBeforeAdd = [] { return true; };
        // The typed text is compared, not put into a filter: a quote is harmless.
        QCOMPARE(p.Offered(QStringLiteral("O'")), QStringList{QStringLiteral("O'Toole P.")});
        QCOMPARE(p.Offered(QStringLiteral("o'")), QStringList());
        // An existing name (any letter case) is chosen, not added.
        p.cbName->setEditText(QStringLiteral("o'toole p."));
        QVERIFY(p.CommitName());
        // The existing person's id 2 is chosen and the table still has three rows.
        QCOMPARE(p.Key().toLongLong(), 2);
        QCOMPARE(c.count(QStringLiteral("Peoples")), 3);
        // A new name after a refused question: nothing.
        p.cbName->setEditText(QStringLiteral("Миронов А."));
        // A "No" answer makes CommitName return false and adds no row.
        c.ui.pushButton(platform::BtnNo);
        QVERIFY(!p.CommitName());
        QCOMPARE(c.count(QStringLiteral("Peoples")), 3);
        c.ui.pushButton(platform::BtnYes);
        // A "Yes" answer adds the row, and Key then returns its new id.
        QVERIFY(p.CommitName());
        QCOMPARE(c.rows(QStringLiteral("select Name from Peoples where ID = ") + p.Key().toString()),
                 QStringList{QStringLiteral("Миронов А.")});
        // The new person is under the right root (no film yet).
        G().EditFilmID = 1;
        TPeoplesForm f;
        // A person with no film is listed directly under the root of the right tree.
        QVERIFY(childNamed(f.TreeView2->topLevelItem(0), QStringLiteral("Миронов А.")));
    }

    void adderChoosesAndCreates()
    {
        Catalogue c;
        openOn(c, 1);
        TNewUnitForm a;
        // The list shows three companies.
        QCOMPARE(a.lstAuthors->count(), 3);
        // "Add film" waits for a company: a typed title alone offers only "Add company". (The
        // picker stands on the company of the reference lists when they have one: none here.)
        a.lstAuthors->setCurrentItem(nullptr);
        a.show();
        QTest::keyClicks(a.eName, "Solaris 2");
        QVERIFY(a.cmdAddAuthor->isEnabled());
        QVERIFY(!a.cmdAddTitle->isEnabled());
        QListWidgetItem *mosfilm = a.lstAuthors->findItems(QStringLiteral("Мосфильм"), Qt::MatchExactly).first();
        // Clicking at the item's centre selects it through the view, as a real click would, and
        // that enables the add-film button; clearing the title disables it again.
        QTest::mouseClick(a.lstAuthors->viewport(), Qt::LeftButton, {}, a.lstAuthors->visualItemRect(mosfilm).center());
        QCOMPARE(a.lstAuthors->currentItem(), mosfilm);
        QVERIFY(a.cmdAddTitle->isEnabled());
        a.eName->clear();
        QVERIFY(!a.cmdAddTitle->isEnabled());
        a.hide();
        a.lstAuthors->setCurrentItem(a.lstAuthors->findItems(QStringLiteral("Мосфильм"), Qt::MatchExactly).first());
        // The click handler is called by hand after the company is set, which fills TMPQuery with
        // that company's two films.
        a.lstAuthorsClick();
        QCOMPARE(a.TMPQuery->RecordCount(), 2);
        // Already on the cassette: the message, still OK.
        QVERIFY(a.TMPQuery->Locate(QStringLiteral("ID"), 1));
        // Choosing a film that is already on the cassette still accepts the dialog, shows the
        // message and adds no second link.
        a.cmdSelectClick();
        QCOMPARE(a.result(), int(QDialog::Accepted));
        QCOMPARE(c.ui.messages().last(), QStringLiteral("The cassette already holds this film."));
        QCOMPARE(c.count(QStringLiteral("Cr_Films where ID = 1")), 2);

        TNewUnitForm b;
        b.lstAuthors->setCurrentItem(b.lstAuthors->findItems(QStringLiteral("Мосфильм"), Qt::MatchExactly).first());
        b.lstAuthorsClick();
        // A title the company has (any letter case): nothing added.
        b.eName->setText(QStringLiteral("БРИЛЛИАНТОВАЯ РУКА"));
        // A title the company already has, in any letter case, clears the box and adds no film;
        // there are still five.
        b.cmdAddTitleClick();
        QVERIFY(b.eName->text().isEmpty());
        QCOMPARE(c.count(QStringLiteral("Films")), 5);
        // A listed company is chosen, not added again.
        b.eName->setText(QStringLiteral("Paramount"));
        // A typed company name that is already listed is chosen in the list, not inserted again.
        b.cmdAddAuthorClick();
        QCOMPARE(b.lstAuthors->currentItem()->text(), QStringLiteral("Paramount"));
        QCOMPARE(c.count(QStringLiteral("Company where Name = 'Paramount'")), 1);
        // A new film of the company, put on the cassette at 00:00:00.
        b.eName->setText(QStringLiteral("Служебный роман"));
        // The new film is linked to the company just chosen (id 4), and TMPQuery moves onto it.
        b.cmdAddTitleClick();
        QCOMPARE(b.TMPQuery->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Служебный роман"));
        const qint64 film = b.TMPQuery->FieldValue(QStringLiteral("ID")).toLongLong();
        QCOMPARE(c.value(QStringLiteral("select CompanyID from Cr_Creator where FilmID = ?"), {film}).toLongLong(), 4);
        // Choosing it puts it on cassette 1 at label position "00:00:00" and moves the contents
        // list onto it.
        b.cmdSelectClick();
        QCOMPARE(c.value(QStringLiteral("select LabelPos from Cr_Films where ID = 1 and FilmID = ?"), {film}).toString(),
                 QStringLiteral("00:00:00"));
        QCOMPARE(G().VDM->ContQuery->FieldValue(QStringLiteral("FilmID")).toLongLong(), film);
    }

    void adderTypedFilter()
    {
        Catalogue c;
        // Three more films are added to company 4, giving it five: "abc" 1990, "abd" 1991 and
        // "xab" 1990. They are used to test the typed filter.
        c.exec({"insert into Films(ID, Name, \"Year\") values (10, 'abc', 1990), (11, 'abd', 1991), (12, 'xab', 1990)",
                "insert into Cr_Creator(FilmID, CompanyID) values (10, 4), (11, 4), (12, 4)"});
        openOn(c, 1);
        TNewUnitForm a;
        a.lstAuthors->setCurrentItem(a.lstAuthors->findItems(QStringLiteral("Paramount"), Qt::MatchExactly).first());
        a.lstAuthorsClick();
        QCOMPARE(a.TMPQuery->RecordCount(), 5);
        a.dbTitles->setCurrentIndex(a.dbTitles->model()->index(0, 0));
        // Typing "a" then "b" in the name column keeps names that start with "ab": "abc" and
        // "abd", but not "xab". Label3 shows the filter between angle brackets.
        keyText(a.dbTitles, Qt::Key_A, QStringLiteral("a"));
        keyText(a.dbTitles, Qt::Key_B, QStringLiteral("b"));
        QCOMPARE(a.TMPQuery->RecordCount(), 2);
        QCOMPARE(a.Label3->text(), QStringLiteral("<ab>"));
        keyText(a.dbTitles, Qt::Key_Backspace);
        QCOMPARE(a.Label3->text(), QStringLiteral("<a>"));
        // Backspace removes the last character of the filter, and Delete clears the filter,
        // leaving the label empty and all five films listed again.
        keyText(a.dbTitles, Qt::Key_Delete);
        QCOMPARE(a.Label3->text(), QString()); // no filter typed: no stray "<>"
        QCOMPARE(a.TMPQuery->RecordCount(), 5);
        // Another column starts a new filter.
        a.dbTitles->setCurrentIndex(a.dbTitles->model()->index(0, 2));
        // In the year column, typing "1991" starts a new filter that leaves only "abd".
        keyText(a.dbTitles, Qt::Key_1, QStringLiteral("1"));
        keyText(a.dbTitles, Qt::Key_9, QStringLiteral("9"));
        keyText(a.dbTitles, Qt::Key_9, QStringLiteral("9"));
        keyText(a.dbTitles, Qt::Key_1, QStringLiteral("1"));
        QCOMPARE(a.Label3->text(), QStringLiteral("<1991>"));
        QCOMPARE(a.TMPQuery->RecordCount(), 1);
        // In film-only mode choosing does nothing.
        G().FilmOnlyMode = true;
        // The dialog reads FilmOnlyMode when it is built. In that mode the select button is
        // disabled, calling its handler by hand does nothing, and the result stays 0.
        TNewUnitForm b;
        G().FilmOnlyMode = false;
        QVERIFY(!b.cmdSelect->isEnabled());
        b.cmdSelectClick();
        QCOMPARE(b.result(), 0);
    }
};

// A full application object is made because these tests build widgets.
QTEST_MAIN(TestVideoEditors)
#include "test_video_editors.moc"
