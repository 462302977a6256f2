/*
 * Exercises the data-aware editors against the Books fixture, covering each kind of control. These
 * include lookup combo boxes, date, text, number and spin edits, check boxes, JPEG images, rich
 * text, memo, navigator and check list. Each test builds its own catalogue, binds a control with
 * SetDataSource and SetDataField, drives it, then checks both the control and the stored row via
 * stored(). User questions go through the scripted UI service, which init() resets before every
 * test function. Answers are queued with pushButton, and requests and messages are inspected
 * afterwards.
 */
#include "tests/platform/widgets/WidgetsFixture.h"

#include "platform/core/UiService.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"
#include "platform/widgets/DBImageFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace platform::widgets;
using namespace platform::db;

namespace {

// A window that notes when its own destructor has begun, and handler calls after that.
struct Window : QWidget {
    // Both are static so that capture-less handlers can reach them. gone is set in the body of
    // ~Window, which runs before QWidget's destructor deletes the children. Any handler that runs
    // while the children are being destroyed therefore sees it as true.
    static inline bool gone = false;
    static inline int lateCalls = 0;
    ~Window() override { gone = true; }
};

} // namespace

class TestDbEditors : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so each starts with an empty request list and no queued
    // answers.
    void init() { wtest::installUi(ui); }

    // A typed state that is not in the list: the usual handler of the editing dialogs.
    void lookupNotInList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("stateRows");
        QTest::addColumn<QString>("shown");
        // Whitespace alone is refused before any question is asked, so the queued Yes is never
        // used and the state stays as it was.
        QTest::newRow("empty refused") << "   " << true << int(platform::BtnYes) << 0 << 2 << "Дома";
        QTest::newRow("declined reverts") << "В ремонте" << true << int(platform::BtnNo) << 1 << 2 << "Дома";
        QTest::newRow("accepted appends and re-finds") << "В ремонте" << true << int(platform::BtnYes) << 1 << 3
                                                       << "В ремонте";
        // When the ask callback returns false, the text is appended without a question and keeps
        // its trailing space as typed.
        QTest::newRow("unasked appends") << "На полке " << false << 0 << 0 << 3 << "На полке ";
        // The typed text matches an existing entry without regard to case. It is taken with the
        // list's own spelling, and no question is asked.
        QTest::newRow("list entry in other case") << "выдана" << true << 0 << 0 << 2 << "Выдана";
    }
    void lookupNotInList()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(int, stateRows);
        QFETCH(QString, shown);
        wtest::Books db;
        db.books->First(); // StateID 1: "Дома"
        TDBLookupComboBox box;
        box.SetListSource(&db.dsStates);
        box.SetListFields(QStringLiteral("ID"), QStringLiteral("Name"));
        box.SetDataSource(&db.dsBooks);
        box.SetDataField(QStringLiteral("StateID"));
        QCOMPARE(box.currentText(), QStringLiteral("Дома"));
        int changes = 0;
        // OnChange must fire once when the shown state changes and not at all when it reverts or
        // stays the same; see the check at the end.
        box.OnChange = [&](TDBLookupComboBox &) { ++changes; };
        box.OnNotInList = TDBLookupComboBox::addToList([ask] { return ask; },
                                                       [](const QString &t) { return QStringLiteral("Add \"%1\"?").arg(t); });
        if (answer)
            ui.pushButton(unsigned(answer));
        box.setEditText(typed);
        box.commitText();

        QCOMPARE(int(ui.requests.size()), questions);
        if (questions)
            QCOMPARE(ui.requests[0].text, QStringLiteral("Add \"%1\"?").arg(typed));
        QCOMPARE(db.stored("SELECT count(*) FROM states").toInt(), stateRows);
        QCOMPARE(box.currentText(), shown);
        const QVariant key = db.books->FieldByName("StateID")->getAsVariant();
        // Looking up the key now in the book's StateID must give the shown name, so an appended
        // state has its new ID written into the field.
        QCOMPARE(db.states->Lookup("ID", key, "Name").toString(), shown);
        QCOMPARE(changes, shown == QStringLiteral("Дома") ? 0 : 1);
    }

    void lookupChoosesFromList()
    {
        wtest::Books db;
        TDBLookupComboBox box;
        box.SetListSource(&db.dsStates);
        // No list fields are set here, unlike lookupNotInList; the box still shows the two state
        // names.
        box.SetDataSource(&db.dsBooks);
        box.SetDataField(QStringLiteral("StateID"));
        QCOMPARE(box.count(), 2);
        // Activating item 1 picks the second state. That puts the books dataset into edit mode and
        // writes ID 2 into StateID.
        emit box.activated(1);
        QCOMPARE(db.books->State(), dsEdit);
        QCOMPARE(db.books->FieldByName("StateID")->getAsInteger(), 2);
        db.books->Post();
        db.books->Next(); // record 2 has state 2
        QCOMPARE(box.currentText(), QStringLiteral("Выдана"));
        // A row added to the list elsewhere shows up.
        db.states->Append();
        db.states->FieldByName("Name")->setAsString(QStringLiteral("Утеряна"));
        db.states->Post();
        QCOMPARE(box.count(), 3);
    }

    // Empty is allowed (null), years keep four digits, a text that is no date is refused.
    void nullableDate_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("errors");
        QTest::newRow("date") << "dd.MM.yyyy" << "05.03.2024" << QVariant("2024-03-05") << "05.03.2024" << 0;
        // An empty entry stores NULL, and the box then shows only the format's separators.
        QTest::newRow("empty is null") << "dd.MM.yyyy" << "" << QVariant() << ".." << 0;
        // A two-digit year format is widened to four digits, so 1999 is not cut to 99.
        QTest::newRow("two-digit format widened") << "dd.MM.yy" << "31.12.1999" << QVariant("1999-12-31")
                                                  << "31.12.1999" << 0;
        // 31 February is refused with one message. The old 2020-01-02 stays stored and is shown
        // again.
        QTest::newRow("no such day") << "dd.MM.yyyy" << "31.02.2024" << QVariant("2020-01-02") << "02.01.2020" << 1;
        QTest::newRow("iso") << "yyyy-MM-dd" << "2031-07-09" << QVariant("2031-07-09") << "2031-07-09" << 0;
    }
    void nullableDate()
    {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(int, errors);
        wtest::Books db;
        // The date is changed behind the dataset with SQL, so Refresh is needed before the control
        // reads it.
        db.session->ExecSQL(QStringLiteral("UPDATE books SET DateReturn = '2020-01-02' WHERE ID = 1"));
        db.books->Refresh();
        db.books->First();
        TDBDateEdit edit;
        edit.SetDateFormat(format);
        QVERIFY(edit.DateFormat().contains(QStringLiteral("yyyy")));
        edit.SetDataSource(&db.dsBooks);
        edit.SetDataField(QStringLiteral("DateReturn"));
        QCOMPARE(edit.Date(), QDate(2020, 1, 2));
        edit.SetText(typed);
        QCOMPARE(edit.commit(), errors == 0);
        QCOMPARE(int(ui.messages().size()), errors);
        // A refused commit may leave the dataset in browse mode, and Post is only valid while
        // editing.
        if (db.books->State() != dsBrowse)
            db.books->Post();
        QCOMPARE(db.stored("SELECT DateReturn FROM books WHERE ID = 1"), stored);
        QCOMPARE(edit.Text(), shown);
        // Typed and posted without leaving the box.
        if (errors == 0) {
            // The text is set without calling commit. Posting the record must still write it.
            db.books->Edit();
            edit.SetText(QDate(2011, 11, 11).toString(edit.DateFormat()));
            db.books->Post();
            QCOMPARE(db.stored("SELECT DateReturn FROM books WHERE ID = 1").toString(), QStringLiteral("2011-11-11"));
        }
        // Round trip: what is shown reads back as the same date.
        bool ok = false;
        // Whatever text is shown, including the empty-date text, must parse back to the same
        // Date() with ok set.
        QCOMPARE(TDBDateEdit::parse(edit.Text(), edit.DateFormat(), &ok), edit.Date());
        QVERIFY(ok);
    }

    void jpegLoad()
    {
        wtest::Books db;
        db.books->First();
        TDBJPEGImage image;
        image.SetDataSource(&db.dsBooks);
        image.SetDataField(QStringLiteral("Image"));
        QTemporaryDir dir;
        QImage pic(40, 20, QImage::Format_RGB32);
        pic.fill(Qt::darkCyan);
        // The file has a .jpg name but PNG contents, and it must be refused on its contents.
        const QString png = dir.filePath(QStringLiteral("cover.jpg")); // a PNG under a JPEG name
        QVERIFY(pic.save(png, "PNG"));
        const QString txt = dir.filePath(QStringLiteral("note.jpg"));
        {
            QFile f(txt);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Only the opening bytes look like JPEG. The decoder warns about the rest, and the
            // ignoreMessage below keeps those warnings from failing the test.
            f.write("\xFF\xD8\xFFnot really a picture");
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, loadJpegFile(image, png));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("marker|JPEG|Premature")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, loadJpegFile(image, txt));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, loadJpegFile(image, dir.filePath(QStringLiteral("missing.jpg"))));
        // Three failed loads leave no picture and do not move the dataset out of browse mode.
        QVERIFY(!image.HasPicture());
        QCOMPARE(db.books->State(), dsBrowse);

        const QString jpg = dir.filePath(QStringLiteral("real.jpeg"));
        QVERIFY(pic.save(jpg, "JPEG", 90));
        QFile f(jpg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray fileBytes = f.readAll();
        loadJpegFile(image, jpg);
        QVERIFY(image.HasPicture());
        db.books->Post();
        // The blob must equal the file's bytes exactly, so the file is stored as read and not
        // re-encoded from the decoded image.
        QCOMPARE(db.stored("SELECT Image FROM books WHERE ID = 1").toByteArray(), fileBytes);
        db.books->Edit();
        image.ClearPicture();
        db.books->Post();
        // ClearPicture writes NULL, not an empty blob.
        QVERIFY(db.stored("SELECT Image FROM books WHERE ID = 1").isNull());
    }

    // A window's handlers never run once its destructor has begun: the data-aware children say
    // nothing while they go (the source outlives them, as a data module's does).
    void windowTeardownIsSilent()
    {
        wtest::Books db;
        QImage pic(8, 8, QImage::Format_RGB32);
        pic.fill(Qt::red);
        QByteArray png;
        {
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            pic.save(&b, "PNG");
        }
        db.books->First();
        db.books->Edit();
        // The picture is stored through the dataset first, so the image control has something
        // loaded before the window is torn down.
        db.books->FieldByName(QStringLiteral("Image"))->setAsBytes(png);
        db.books->Post();

        Window::gone = false;
        Window::lateCalls = 0;
        auto *w = new Window;
        auto *grid = new TDBGrid(w);
        auto *image = new TDBJPEGImage(w);
        TDataSource *source = &db.dsBooks;
        grid->SetDataSource(source);
        // The field is set before the source here, the opposite order from the other tests, and
        // the picture must still load.
        image->SetDataField(QStringLiteral("Image"));
        image->SetDataSource(source);
        QVERIFY(image->HasPicture());
        const auto late = [] {
            if (Window::gone)
                ++Window::lateCalls;
        };
        // Each connection uses w as its context. QObject removes such connections only in its own
        // destructor, which runs after QWidget has deleted the children. The connections are
        // therefore still live while grid and image are destroyed.
        QObject::connect(grid->datasetModel(), &QAbstractItemModel::modelReset, w, late);
        QObject::connect(grid->datasetModel(), &TDatasetModel::currentRowChanged, w, late);
        QObject::connect(grid, &TDBGrid::SelectionChanged, w, late);
        QObject::connect(image, &TDBJPEGImage::PictureChanged, w, late);
        // A plain callback with no context object, so only the grid itself can stop it from
        // running.
        grid->OnSelectionChanged = [late](TDBGrid &) { late(); };
        delete w;
        QVERIFY(Window::gone);
        QCOMPARE(Window::lateCalls, 0);
    }

    void checkBoxStoresText()
    {
        wtest::Books db;
        db.books->First();
        TDBCheckBox text;
        text.SetDataSource(&db.dsBooks);
        text.SetDataField(QStringLiteral("Done"));
        // Row 1 has Done set to NULL, so the box starts unchecked.
        QVERIFY(!text.isChecked());
        text.click();
        db.books->Post();
        // Done is a VARCHAR column, so the check state is stored as the text "True" or "False".
        // Each click starts editing by itself, which lets Post follow directly.
        QCOMPARE(db.stored("SELECT Done FROM books WHERE ID = 1").toString(), QStringLiteral("True"));
        text.click();
        db.books->Post();
        QCOMPARE(db.stored("SELECT Done FROM books WHERE ID = 1").toString(), QStringLiteral("False"));

        TDBCheckBox flag;
        flag.SetDataSource(&db.dsBooks);
        flag.SetDataField(QStringLiteral("Lent"));
        db.books->Next();
        // Row 2 has Lent = 1, so the box shows checked as soon as the record changes.
        QVERIFY(flag.isChecked());
        flag.click();
        db.books->Post();
        QCOMPARE(db.stored("SELECT Lent FROM books WHERE ID = 2").toInt(), 0);
    }

    // What is typed into a box is written only when the field can hold it; otherwise it stays in
    // the box with the reason, and a post stops with nothing partial stored.
    void typedValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("stored");  // after the post (or the old value when refused)
        QTest::newRow("a year") << "PubYear" << "1905" << "" << "1905";
        QTest::newRow("letters in a year") << "PubYear" << "19x5" << "\"19x5\" is not a number." << "1869";
        // A decimal fraction is refused with a different message from letters.
        QTest::newRow("a fraction in a whole number") << "PubYear" << "19.5" << "\"19.5\" is not a whole number." << "1869";
        // 99999999999 is outside the 32-bit range that the message quotes.
        QTest::newRow("more than the field holds") << "PubYear" << "99999999999"
                                                   << "99999999999 does not fit here: numbers from -2147483648 to 2147483647."
                                                   << "1869";
        // Emptying the box is accepted and stores NULL, and toString gives "" for it.
        QTest::newRow("emptied") << "PubYear" << "" << "" << "";
        // 45 characters exceed VARCHAR(40). The count is in characters, not bytes, although the
        // text is Cyrillic.
        QTest::newRow("a title too long") << "Title" << QString(45, u'я')
                                          << "The text is 45 characters long; this field holds at most 40. Shorten it."
                                          << "Война и мир";
    }
    void typedValues()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        wtest::Books db;
        db.books->First();
        QWidget w;
        auto *edit = new TDBEdit(&w);
        auto *other = new QLineEdit(&w);
        other->move(0, 40);
        edit->SetDataSource(&db.dsBooks);
        edit->SetDataField(field);
        w.show();
        w.activateWindow();
        // Moving the focus later only produces a focus-out once the window is really active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        edit->setFocus();
        edit->selectAll();
        // The old value is removed before typing, so only the typed text remains.
        QTest::keyClick(edit, Qt::Key_Delete);
        for (QChar c : typed) {
            // Key_unknown with the character as the event text delivers Cyrillic and other
            // characters no matter which keyboard layout is active.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        other->setFocus(); // the box is left
        QCoreApplication::processEvents(); // what leaving it says comes once the focus has moved
        const bool refused = !message.isEmpty();
        QCOMPARE(ui.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // Refused text stays in the box for correction; accepted text is shown as stored.
        QCOMPARE(edit->text(), refused ? typed : stored);
        bool posted = true;
        try {
            db.books->Post();
        } catch (const EDatabaseError &e) {
            posted = false;
            // Post throws EDatabaseError carrying the same text the user was shown, and nothing is
            // written.
            QCOMPARE(e.message(), message); // the post stops with the same reason
        }
        QCOMPARE(posted, !refused);
        QCOMPARE(db.stored(QStringLiteral("SELECT \"%1\" FROM books WHERE ID = 1").arg(field)).toString(), stored);
    }

    void editAndNumbers()
    {
        wtest::Books db;
        db.books->First();
        TDBEdit edit;
        edit.SetDataSource(&db.dsBooks);
        edit.SetDataField(QStringLiteral("Title"));
        QCOMPARE(edit.text(), QStringLiteral("Война и мир"));
        int exits = 0;
        edit.OnExit = [&](TDBEdit &) { ++exits; };
        edit.setFocus();
        // Key presses put the dataset into edit mode and write into the field at once. The field
        // value is checked before the box is left.
        QTest::keyClick(&edit, Qt::Key_End);
        QTest::keyClicks(&edit, QStringLiteral(" 2"));
        QCOMPARE(db.books->State(), dsEdit);
        QCOMPARE(db.books->FieldByName("Title")->getAsString(), QStringLiteral("Война и мир 2"));
        QFocusEvent out(QEvent::FocusOut);
        // The focus-out is sent directly, so OnExit runs even without a visible window.
        QApplication::sendEvent(&edit, &out);
        QCOMPARE(exits, 1);
        // Moving to the next record posts the pending edit, and the box then shows the new
        // record's title.
        db.books->Next(); // posts
        QCOMPARE(db.stored("SELECT Title FROM books WHERE ID = 1").toString(), QStringLiteral("Война и мир 2"));
        QCOMPARE(edit.text(), QStringLiteral("Анна Каренина"));

        TDBNumberEdit num;
        num.SetDataSource(&db.dsBooks);
        num.SetDataField(QStringLiteral("PubYear"));
        QCOMPARE(num.text(), QStringLiteral("1877"));
        num.setText(QStringLiteral("abc"));
        // A failed commit keeps the bad text, leaves the field as it was and raises one message.
        QVERIFY(!num.commit());
        QCOMPARE(num.text(), QStringLiteral("abc")); // kept for mending
        QCOMPARE(db.books->FieldByName("PubYear")->getAsString(), QStringLiteral("1877"));
        QCOMPARE(ui.messages().size(), 1);
        // An empty number commits as NULL.
        num.setText(QString());
        QVERIFY(num.commit());
        db.books->Post();
        QVERIFY(db.stored("SELECT PubYear FROM books WHERE ID = 2").isNull());
        // Typed text not yet written goes into the field when the record is posted.
        db.books->Edit();
        num.setText(QStringLiteral("1878"));
        db.books->Post();
        QCOMPARE(db.stored("SELECT PubYear FROM books WHERE ID = 2").toInt(), 1878);

        TDBSpinEdit spin;
        spin.SetDataSource(&db.dsBooks);
        spin.SetDataField(QStringLiteral("LColor"));
        // setValue starts editing by itself: the dataset was in browse mode after the previous
        // Post.
        spin.setValue(7);
        db.books->Post();
        QCOMPARE(db.stored("SELECT LColor FROM books WHERE ID = 2").toInt(), 7);

        TDBText label;
        label.SetDataSource(&db.dsBooks);
        label.SetDataField(QStringLiteral("Author"));
        // Still on record 2, whose author the label shows.
        QCOMPARE(label.text(), QStringLiteral("Толстой"));
    }

    void navigator()
    {
        wtest::Books db;
        TDBNavigator nav;
        nav.SetDataSource(&db.dsBooks);
        // Only the first three hints are given, and the rest keep their defaults, as the check on
        // index 3 shows.
        nav.SetHints(QStringLiteral("Первая,Предыдущая,Следующая").split(u','));
        QCOMPARE(nav.Hints().at(2), QStringLiteral("Следующая"));
        QCOMPARE(nav.Hints().at(3), QStringLiteral("Last record"));
        db.books->First();
        // On the first record the Prior button is disabled.
        QVERIFY(!nav.ButtonEnabled(TDBNavigator::nbPrior));
        nav.BtnClick(TDBNavigator::nbNext);
        QCOMPARE(db.books->RecNo(), 2);
        QVERIFY(nav.ButtonEnabled(TDBNavigator::nbPrior));
        // The delete confirmation is answered with Cancel, so all five records remain.
        ui.pushButton(platform::BtnCancel);
        nav.BtnClick(TDBNavigator::nbDelete);
        QCOMPARE(db.books->RecordCount(), 5);
        nav.BtnClick(TDBNavigator::nbEdit);
        // While editing, Post is enabled and navigation such as Next is disabled.
        QVERIFY(nav.ButtonEnabled(TDBNavigator::nbPost));
        QVERIFY(!nav.ButtonEnabled(TDBNavigator::nbNext));
        nav.BtnClick(TDBNavigator::nbCancel);
        QCOMPARE(db.books->State(), dsBrowse);
    }

    void richViewAndMemo()
    {
        wtest::Books db;
        db.session->ExecSQL(QStringLiteral("UPDATE books SET Done = ? WHERE ID = 1"),
                            {QStringLiteral("{\\rtf1 {\\b \\u1055?\\u1088?\\u1080?}}")});
        db.books->Refresh();
        db.books->First();
        TDBRichView view;
        view.SetDataSource(&db.dsBooks);
        view.SetDataField(QStringLiteral("Done"));
        QCOMPARE(view.toPlainText().trimmed(), QStringLiteral("При"));

        TDBMemo memo;
        memo.SetDataSource(&db.dsBooks);
        memo.SetDataField(QStringLiteral("Author"));
        // The memo starts editing on its own, and the line break must be stored unchanged.
        memo.setPlainText(QStringLiteral("Лев\nТолстой"));
        db.books->Post();
        QCOMPARE(db.stored("SELECT Author FROM books WHERE ID = 1").toString(), QStringLiteral("Лев\nТолстой"));
    }

    void checkList()
    {
        TCheckList list;
        list.SetItems({"a", "b", "c"});
        int clicks = 0;
        list.OnClickCheck = [&](TCheckList &, int) { ++clicks; };
        // A change made from code does not fire OnClickCheck.
        list.SetChecked(1, true);
        QCOMPARE(list.CheckedIndexes(), QList<int>{1});
        QCOMPARE(clicks, 0);
        // A change made through the item's check state, as a click would make, fires it exactly
        // once.
        list.item(2)->setCheckState(Qt::Checked);
        QCOMPARE(clicks, 1);
        QCOMPARE(list.Items().size(), 3);
    }

private:
    // Shared by every test function and reset by init() through installUi.
    platform::ScriptedUiService ui;
};

QTEST_MAIN(TestDbEditors)
#include "test_db_editors.moc"
