// What is typed into the editors of the four catalogues is stored as typed or refused with a
// reason: number boxes left with letters, a film's length that is no duration, a text longer
// than its field, a parameter row with a value and no parameter. A save that is refused names
// the box that stopped it, keeps the window open on what was typed and stores nothing; a value
// stored longer than its field by another program never keeps the window from closing.
#include "fixtures/OpenWindows.h"

#include "cd/UEdAlbumForm.h"

#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>

using platform::widgets::TDBComboBox;
using platform::widgets::TDBEdit;
using platform::widgets::TDBGrid;
using namespace platform::db;

namespace {

using namespace editingtest;

QStringList messages(Opened &o) { return static_cast<cataloguetest::CatalogueFolder *>(o.folder)->ui.messages(); }

void showAndActivate(Opened &o)
{
    o.window->show();
    o.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(o.window));
}

// Types text over what a box holds and leaves it with Tab.
void typeOver(QLineEdit *box, const QString &text)
{
    showPageOf(box);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->selectAll();
    key(Qt::Key_Delete);
    typeText(text);
    key(Qt::Key_Tab);
}

// The film editor over film 1 of cassette 1, shown, and its box of that name; before: what
// sql reads before anything is typed.
QLineEdit *filmBox(Opened &o, const char *name, const QString &sql, QVariant &before)
{
    open(o, "video", "film");
    before = o.folder->value(sql);
    showAndActivate(o);
    return o.window->findChild<QLineEdit *>(QLatin1String(name));
}

// The window's save as the user gives it: the save button of the film, song and work editors,
// every other window's close.
void save(Opened &o, const QString &window)
{
    if (window == QLatin1String("film") || window == QLatin1String("song") || window == QLatin1String("work"))
        QTest::mouseClick(o.window->findChild<QPushButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
    else
        o.window->close();
    QCoreApplication::processEvents();
}

// A click as the window system gives it: the button is known to be down while the press is
// handled, as when a collector clicks.
void systemClick(QWidget *w)
{
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), w->rect().center()));
}

// The field of a text box of an editor, and the text it shows.
TField *fieldOf(QWidget *box)
{
    if (auto *e = qobject_cast<TDBEdit *>(box))
        return e->isReadOnly() ? nullptr : e->Field();
    if (auto *c = qobject_cast<TDBComboBox *>(box))
        return c->Field();
    return nullptr;
}
QLineEdit *lineOf(QWidget *box)
{
    auto *c = qobject_cast<QComboBox *>(box);
    return c ? c->lineEdit() : qobject_cast<QLineEdit *>(box);
}

// Every box of a window that the user can type into and that is bound to a text field with a
// width, in creation order.
QList<QWidget *> boxesWithWidth(QWidget *window)
{
    QList<QWidget *> boxes;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        TField *f = fieldOf(w);
        if (f && f->DataType() == ftString && f->Size() > 0 && !w->isHidden() && w->isEnabled())
            boxes << w;
    }
    return boxes;
}

// A text of n characters as a collector types them: Cyrillic, quotes, % and _; no blank at
// either end, nor at n - 1 (the text cut to its field).
QString sample(int n)
{
    const QString base = QStringLiteral("Ёлка«Мир» 5%_\"x\"");
    QString s;
    while (s.size() < n)
        s += base;
    s.truncate(n);
    for (int i : {n - 1, n - 2})
        if (i >= 0 && s[i] == QLatin1Char(' '))
            s[i] = QLatin1Char('y');
    return s;
}

// Types or pastes text over what a box holds, without leaving it.
void putOver(QWidget *box, const QString &text, bool paste)
{
    showPageOf(box);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()));
    lineOf(box)->selectAll();
    key(Qt::Key_Delete);
    if (paste) {
        QGuiApplication::clipboard()->setText(text);
        key(Qt::Key_V, Qt::ControlModifier);
    } else {
        typeText(text);
    }
}

// How many rows of the box's table hold the text in the box's field.
int storedCount(Opened &o, QWidget *box, const QString &text)
{
    TField *f = fieldOf(box);
    auto *table = qobject_cast<TTable *>(f->DataSet());
    if (!table)
        return -1;
    QString name = table->TableName;
    name = name.section(QLatin1Char('.'), 0, 0);
    return o.folder->value(QStringLiteral("select count(*) from \"%1\" where \"%2\" = ?").arg(name, f->FieldName()), {text})
        .toInt();
}

} // namespace

class TestTypedValues : public QObject {
    Q_OBJECT
private slots:
    // A number box left with what is no number says why; the save then stops at it, naming
    // it, and the record keeps its number.
    void numberBoxes_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");   // the box's label, as the refused save names it
        QTest::addColumn<QString>("stored"); // the stored value, the same before and after
        auto row = [](const char *cat, const char *win, const char *box, const char *typed, const char *name,
                      const char *stored) {
            QTest::addRow("%s %s %s", cat, win, box)
                << QString(cat) << QString(win) << QString(box) << QString::fromUtf8(typed) << QString(name)
                << QString(stored);
        };
        row("books", "book", "bYear", "19x5", "Year", "select PublishYear from Books where ID = 1");
        row("books", "book", "DBNumberEditEh1", "abc12.5xyz", "Price", "select Price from Books where ID = 1");
        row("books", "book", "DBNumberEditEh2", "5к", "Copies printed", "select Circulation from Books where ID = 1");
        row("video", "cassette", "bYear", "19x5", "Year of issue", "select \"Year\" from Cassette where ID = 1");
        row("video", "film", "DBEdit2", "l968", "Year", "select \"Year\" from Films where ID = 1");
        row("cd", "disc", "bYear", "19x5", "Year of issue", "select \"Year\" from CD where DiscID = 1");
        row("disks", "disk", "edNom", "x2", "No.", "select F_DISKNOM from T_DISKS where F_DISKID = 1");
    }
    void numberBoxes()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        Opened o;
        open(o, catalogue, window);
        QVERIFY(o.window);
        const QVariant before = o.folder->value(stored);
        showAndActivate(o);
        auto *b = o.window->findChild<QLineEdit *>(box);
        QVERIFY2(b, qPrintable(box + " not found"));
        typeOver(b, typed);
        const QString reason = QStringLiteral("\"%1\" is not a number.").arg(typed);
        QCOMPARE(messages(o), QStringList{name + QStringLiteral(": ") + reason});
        save(o, window);
        QCOMPARE(messages(o), (QStringList{name + QStringLiteral(": ") + reason, QStringLiteral("Not saved. %1: %2").arg(name, reason)}));
        QVERIFY(o.window->isVisible());
        QCOMPARE(QApplication::focusWidget(), b); // where the user mends it
        QCOMPARE(b->text(), typed);
        QCOMPARE(o.folder->value(stored), before);
    }

    // A film's length is a duration as the user types it, or refused with the reason.
    void filmLength_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("hours, minutes, seconds") << "1:35:00" << true;
        QTest::newRow("two-digit hours") << "01:35:07" << true;
        QTest::newRow("hours and minutes") << "1:35" << true;
        QTest::newRow("minutes") << "95" << true;
        QTest::newRow("emptied") << "" << true;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("minutes past 59") << "1:75" << false;
        QTest::newRow("seconds past 59") << "1:35:60" << false;
        QTest::newRow("four parts") << "1:35:00:00" << false;
        QTest::newRow("four parts, longer than the field") << "12:34:56:78" << false;
        QTest::newRow("words") << "1h 35m" << false;
        QTest::newRow("a fraction") << "1.5" << false;
    }
    void filmLength()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        Opened o;
        const QString sql = QStringLiteral("select FilmLength from Films where ID = 1");
        QVariant before;
        QLineEdit *box = filmBox(o, "eFilmLength", sql, before);
        QVERIFY(box);
        typeOver(box, typed);
        save(o, "film");
        if (taken) {
            QCOMPARE(messages(o), QStringList());
            QCOMPARE(o.folder->value(sql).toString(), typed);
            return;
        }
        const QString reason =
            QStringLiteral("\"%1\" is not a duration: type hours:minutes:seconds (1:35:00), hours:minutes (1:35) or "
                           "minutes (95).")
                .arg(typed);
        // One reason, told when the box is left, and the save names the box.
        QCOMPARE(messages(o), (QStringList{QStringLiteral("Length: ") + reason, QStringLiteral("Not saved. Length: %1").arg(reason)}));
        QVERIFY(o.window->isVisible());
        QCOMPARE(box->text(), typed);
        QCOMPARE(o.folder->value(sql), before);
    }

    // Every box of the record editors bound to a text field with a width, typed or pasted one
    // character past the width: refused with the width when it is left, the text kept in the
    // box with the focus, nothing written; the save names the box and stores nothing cut; the
    // text mended to the width is stored whole.
    void longTextRefused_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("paste");
        const char *windows[][2] = {{"books", "book"}, {"books", "work"}, {"video", "cassette"}, {"video", "film"},
                                    {"cd", "disc"},    {"cd", "song"},    {"cd", "album"},       {"disks", "disk"}};
        for (const auto &w : windows)
            for (bool paste : {false, true})
                QTest::addRow("%s %s %s", w[0], w[1], paste ? "pasted" : "typed")
                    << QString(w[0]) << QString(w[1]) << paste;
    }
    void longTextRefused()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(bool, paste);
        Opened o;
        open(o, catalogue, window);
        QVERIFY(o.window);
        showAndActivate(o);
        const QList<QWidget *> boxes = boxesWithWidth(o.window);
        QVERIFY(!boxes.isEmpty());
        QWidget *first = boxes.first();
        QString firstText, firstReason;
        const QString durationReason = QStringLiteral(
            "is not a duration: type hours:minutes:seconds (1:35:00), hours:minutes (1:35) or minutes (95).");
        // One message for the box, naming it by its caption, with the reason.
        auto toldOnce = [&](int told, const QString &prefix, const QString &reason) {
            const QStringList said = messages(o).mid(told);
            return said.size() == 1 && said.first().startsWith(prefix) && said.first().endsWith(reason)
                   && said.first().size() > prefix.size() + reason.size() + 2;
        };
        for (QWidget *box : boxes) {
            TField *f = fieldOf(box);
            const QString name = box->objectName() + QLatin1Char(' ') + f->FieldName();
            const QString before = f->AsString();
            // Boxes that take a number or a duration are given digits.
            const bool digits = f->FieldName().contains(QLatin1String("Year"), Qt::CaseInsensitive)
                                || f->FieldName() == QLatin1String("FilmLength");
            const QString text = digits ? QString(f->Size() + 1, QLatin1Char('1')) : sample(f->Size() + 1);
            const QString reason =
                f->FieldName() == QLatin1String("FilmLength")
                    ? QStringLiteral("\"%1\" ").arg(text) + durationReason
                    : QStringLiteral("The text is %1 characters long; this field holds at most %2. Shorten it.")
                          .arg(f->Size() + 1)
                          .arg(f->Size());
            const int told = int(messages(o).size());
            putOver(box, text, paste);
            QVERIFY2(lineOf(box)->text() == text, qPrintable(name + ": " + lineOf(box)->text()));
            key(Qt::Key_Tab);
            QVERIFY2(toldOnce(told, QString(), QStringLiteral(": ") + reason), qPrintable(name + ": " + messages(o).mid(told).join(" / ")));
            QTRY_VERIFY2(QApplication::focusWidget() == box || box->isAncestorOf(QApplication::focusWidget()),
                         qPrintable(name));
            QCOMPARE(lineOf(box)->text(), text);
            QCOMPARE(storedCount(o, box, text.left(f->Size())), 0); // nothing stored cut
            if (box == first) {
                firstText = text;
                firstReason = reason;
            }
            // Put back as it was: nothing more is said.
            putOver(box, before, false);
            key(Qt::Key_Tab);
            QCOMPARE(messages(o).size(), told + 1);
        }
        // The first box given its long text again, and the window saved without leaving it: the
        // save stops at the box, naming it.
        putOver(first, firstText, paste);
        const int told = int(messages(o).size());
        save(o, window);
        QVERIFY2(toldOnce(told, QStringLiteral("Not saved. "), QStringLiteral(": ") + firstReason),
                 qPrintable(messages(o).mid(told).join(" / ")));
        QVERIFY(o.window->isVisible());
        QTRY_VERIFY(QApplication::focusWidget() == first || first->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(lineOf(first)->text(), firstText);
        QCOMPARE(storedCount(o, first, firstText.left(fieldOf(first)->Size())), 0);
        // Mended to the width, it is stored whole.
        TField *f = fieldOf(first);
        const QString whole = firstText.left(f->Size());
        const int stored = storedCount(o, first, whole);
        putOver(first, whole, paste);
        key(Qt::Key_Tab);
        save(o, window);
        QCOMPARE(messages(o).mid(told + 1), QStringList());
        QCOMPARE(storedCount(o, first, whole), stored + 1);
    }

    // A value stored longer than its field by another program is shown as it is and never
    // keeps the editor from closing, whichever way it is left; a box the user did not touch is
    // not checked, and the value is not cut by a save of the other boxes.
    void storedTooLongDoesNotTrap_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("table"); // table|field|key
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("leave");
        struct Row {
            const char *cat, *win, *box, *table;
            int width;
            const char *exit; // the window's Exit button; none: no Ctrl+Q either
        };
        const Row rows[] = {{"books", "book", "bName", "Books|Title|ID = 1", 200, "cmdExit"},
                            {"video", "cassette", "bName", "Cassette|Name|ID = 1", 100, "cmdExit"},
                            {"video", "film", "DBEdit1", "Films|Name|ID = 1", 80, "cmdSave"},
                            {"cd", "disc", "bName", "CD|Name|DiscID = 1", 100, "cmdExit"},
                            {"cd", "album", "DBEdit1", "Albums|Album|AlbumID = 2", 60, ""},
                            {"disks", "disk", "edNum", "T_DISKS|F_DISKNUM|F_DISKID = 1", 10, "cmdClose"}};
        for (const Row &r : rows)
            for (const char *leave : {"close box", "Esc", "Ctrl+Q", "Exit"}) {
                if ((QByteArray(leave) == "Ctrl+Q" && QByteArray(r.cat) != "books" && QByteArray(r.cat) != "video")
                    || (QByteArray(leave) == "Exit" && !*r.exit))
                    continue;
                QTest::addRow("%s %s %s", r.cat, r.win, leave)
                    << QString(r.cat) << QString(r.win) << QString(r.box) << QString(r.table) << r.width
                    << (QByteArray(leave) == "Exit" ? QString(r.exit) : QString(leave));
            }
    }
    void storedTooLongDoesNotTrap()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, table);
        QFETCH(int, width);
        QFETCH(QString, leave);
        const QStringList t = table.split(QLatin1Char('|'));
        const QString stored = sample(width + 1);
        Opened o;
        o.moreRows = [&](cataloguetest::CatalogueFolder &c) {
            c.exec({QStringLiteral("update \"%1\" set \"%2\" = '%3' where %4").arg(t[0], t[1], stored, t[2])});
        };
        open(o, catalogue, window);
        QVERIFY(o.window);
        showAndActivate(o);
        auto *b = o.window->findChild<QWidget *>(box);
        QVERIFY(b);
        QCOMPARE(lineOf(b)->text(), stored);
        showPageOf(b);
        b->setFocus();
        QTRY_VERIFY(b->hasFocus());
        key(Qt::Key_Tab); // the box is passed through, untouched
        QPointer<QWidget> w(o.window);
        if (leave == QLatin1String("close box")) {
            w->close();
        } else if (leave == QLatin1String("Esc")) {
            key(Qt::Key_Escape);
        } else if (leave == QLatin1String("Ctrl+Q")) {
            key(Qt::Key_Q, Qt::ControlModifier);
        } else {
            auto *exit = w->findChild<QPushButton *>(leave);
            QVERIFY(exit);
            QTest::mouseClick(exit, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        QCOMPARE(messages(o), QStringList());
        QVERIFY(!w || !w->isVisible());
        QCOMPARE(o.folder->value(QStringLiteral("select \"%1\" from \"%2\" where %3").arg(t[1], t[0], t[2])).toString(),
                 stored);
    }

    // The film's mark on the tape is a time of day behind a mask: nothing is said while it is
    // typed; a box left with what is no time says so once, with the box's caption, and keeps
    // the focus; a time is stored.
    void filmMark_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("a whole time") << "012345" << "01:23:45";
        QTest::newRow("hours only") << "1" << "";
        QTest::newRow("minutes past 59") << "017500" << "";
    }
    void filmMark()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Opened o;
        const QString sql = QStringLiteral("select LabelPos from Cr_Films where FilmID = 1 and ID = 1");
        QVariant before;
        QLineEdit *box = filmBox(o, "eLabPos", sql, before);
        QVERIFY(box);
        typeOver(box, typed); // one message at most: nothing is said while it is typed
        if (!stored.isEmpty()) {
            QCOMPARE(messages(o), QStringList());
            save(o, "film");
            QCOMPARE(messages(o), QStringList());
            QCOMPARE(o.folder->value(sql).toString(), stored);
            return;
        }
        const QStringList said = messages(o);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().startsWith(QStringLiteral("Mark: \"")) && said.first().contains(QStringLiteral("is not a time")),
                 qPrintable(said.first()));
        QVERIFY2(!said.first().contains(QStringLiteral("LabelPos")), qPrintable(said.first()));
        QTRY_COMPARE(QApplication::focusWidget(), box);
        save(o, "film");
        QCOMPARE(messages(o).size(), 2);
        QVERIFY(messages(o).last().startsWith(QStringLiteral("Not saved. Mark: ")));
        QCOMPARE(o.folder->value(sql), before);
    }

    // A parameter row refused on Enter is not refused again by the click on Exit: the Exit asks
    // about the row once; No goes back to it, Yes drops it and the window closes.
    void valueWithoutParameterOnExit_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("exit");
        QTest::newRow("books book") << "books" << "book" << "grdMoreInfo" << "cmdExit";
        QTest::newRow("video cassette") << "video" << "cassette" << "grdMoreInfo" << "cmdExit";
        QTest::newRow("cd disc") << "cd" << "disc" << "grdMoreInfo" << "cmdExit";
        QTest::newRow("disks disk") << "disks" << "disk" << "gParams" << "cmdClose";
    }
    void valueWithoutParameterOnExit()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, grid);
        QFETCH(QString, exit);
        Opened o;
        open(o, catalogue, window);
        QVERIFY(o.window);
        const QString orphans = QStringLiteral("select count(*) from CrossParam where TypeID is null");
        showAndActivate(o);
        auto *g = o.window->findChild<TDBGrid *>(grid);
        QVERIFY(g);
        showPageOf(g);
        g->setFocus();
        QTRY_VERIFY(g->hasFocus());
        TDataSet *ds = g->DataSet();
        const int col = g->ColumnOf(QStringLiteral("ParamValue"));
        if (ds->RecordCount())
            g->setCurrentIndex(g->datasetModel()->index(ds->RecordCount() - 1, col));
        key(Qt::Key_Down);
        QCOMPARE(ds->State(), dsInsert);
        g->setCurrentIndex(g->datasetModel()->index(g->currentIndex().row(), col));
        typeText(QStringLiteral("90 мин"));
        key(Qt::Key_Return);
        if (messages(o).isEmpty())
            key(Qt::Key_Return); // the cell first, then the row
        QCOMPARE(messages(o).size(), 1);
        auto *button = o.window->findChild<QPushButton *>(exit);
        QVERIFY(button);
        auto &ui = static_cast<cataloguetest::CatalogueFolder *>(o.folder)->ui;
        ui.pushButton(platform::BtnNo);
        systemClick(button);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY2(messages(o).size() == 2, qPrintable(messages(o).join(" / "))); // the question, nothing more
        QVERIFY2(messages(o).last().contains(QStringLiteral("This row cannot be saved")), qPrintable(messages(o).last()));
        QVERIFY(o.window->isVisible());
        QCOMPARE(ds->State(), dsInsert);
        ui.pushButton(platform::BtnYes);
        systemClick(button);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(messages(o).size(), 3);
        QVERIFY(!o.window->isVisible());
        QCOMPARE(o.folder->value(orphans).toInt(), 0);
    }

    // A parameter row typed with a value and no parameter is refused when it is posted; Esc
    // drops it and nothing is stored.
    void valueWithoutParameter_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("grid");
        QTest::newRow("books book") << "books" << "book" << "grdMoreInfo";
        QTest::newRow("video cassette") << "video" << "cassette" << "grdMoreInfo";
        QTest::newRow("cd disc") << "cd" << "disc" << "grdMoreInfo";
        QTest::newRow("disks disk") << "disks" << "disk" << "gParams";
    }
    void valueWithoutParameter()
    {
        QFETCH(QString, catalogue);
        QFETCH(QString, window);
        QFETCH(QString, grid);
        Opened o;
        open(o, catalogue, window);
        QVERIFY(o.window);
        const QString orphans = QStringLiteral("select count(*) from CrossParam where TypeID is null");
        const QString all = QStringLiteral("select count(*) from CrossParam");
        const int rows = o.folder->value(all).toInt();
        showAndActivate(o);
        auto *g = o.window->findChild<TDBGrid *>(grid);
        QVERIFY(g);
        showPageOf(g);
        g->setFocus();
        QTRY_VERIFY(g->hasFocus());
        TDataSet *ds = g->DataSet();
        const int col = g->ColumnOf(QStringLiteral("ParamValue"));
        QVERIFY(col >= 0);
        if (ds->RecordCount())
            g->setCurrentIndex(g->datasetModel()->index(ds->RecordCount() - 1, col));
        key(Qt::Key_Down);
        QCOMPARE(ds->State(), dsInsert);
        g->setCurrentIndex(g->datasetModel()->index(g->currentIndex().row(), col));
        typeText(QStringLiteral("90 мин"));
        key(Qt::Key_Return);
        if (messages(o).isEmpty())
            key(Qt::Key_Return); // the cell first, then the row
        QCOMPARE(messages(o),
                 QStringList{QStringLiteral("The value \"90 мин\" has no parameter: choose the parameter or clear the value.")});
        QCOMPARE(ds->State(), dsInsert); // kept for mending
        QCOMPARE(o.folder->value(orphans).toInt(), 0);
        key(Qt::Key_Escape);
        if (ds->State() != dsBrowse)
            key(Qt::Key_Escape);
        QCOMPARE(ds->State(), dsBrowse);
        o.window->close();
        QCOMPARE(o.folder->value(orphans).toInt(), 0);
        QCOMPARE(o.folder->value(all).toInt(), rows);
    }
};

QTEST_MAIN(TestTypedValues)
#include "test_typed_values.moc"
