// Screen pictures of the books windows over a few books, for looking at them by eye (not a test).
// Run under an X server (xvfb-run):  books_shots <what> <file.png>
//   what: list-click, filter, setup, preview, contents, note, about
#include "showcase/ShowcaseFolder.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "books/UBooks.h"
#include "books/UFilter.h"
#include "host/schema/DatabaseCheck.h"
#include "host/artwork/Splash.h"
#include "kit/grid/UGridSetup.h"
#include "kit/notes/UNote.h"
#include "kit/notes/UPreview.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <cstdio>
#include <QtTest/QTest>

using namespace platform::db;

namespace {

// Rows are written without a transaction. Book i takes author (i-1) % 6 and that author's title
// plus " (i)", so book 7 is "Foundation (7)". Books 5, 10 and 15 get state 2 and all others state
// 1.
void seed()
{
    TSession s;
    s.OpenAlias(QLatin1String(leaf::kBooksAlias));
    const QStringList authors{"Asimov I.", "Bradbury R.", "Толстой Л.Н.", "O'Brien F.", "Лем С.", "100% Poet_"};
    const QStringList titles{"Foundation", "Fahrenheit 451", "Война и мир", "The Third Policeman", "Солярис", "50% off"};
    for (int i = 0; i < authors.size(); ++i)
        s.ExecSQL(QStringLiteral("insert into Authors(ID, ShortName) values (?, ?)"), {i + 1, authors[i]});
    s.ExecSQL(QStringLiteral("insert into States(ID, Name, LineColor, NotVisible) values (1, 'Home', 16777215, 0), "
                             "(2, 'John', 12648384, 0)"));
    s.ExecSQL(QStringLiteral("insert into Genre(ID, Name, ParentID) values (1, 'Fiction', 0), (2, 'Science fiction', 1), "
                             "(3, 'Adventure', 1), (4, 'Classics', 0)"));
    for (int i = 1; i <= 18; ++i) {
        const int a = (i - 1) % authors.size();
        s.ExecSQL(QStringLiteral("insert into Books(ID, Title, MainAuthor, StateID, Rating, PublishYear) values (?, ?, ?, ?, ?, ?)"),
                  {i, titles[a] + QStringLiteral(" (%1)").arg(i), authors[a], i % 5 ? 1 : 2, i % 6, QString::number(1950 + i)});
        s.ExecSQL(QStringLiteral("insert into Cr_Authors(ID, AuthorID, Type, Main) values (?, ?, '1', 1)"), {i, a + 1});
    }
    // A book whose title is as long as the field takes.
    s.ExecSQL(QStringLiteral("insert into Books(ID, Title, MainAuthor, StateID, PublishYear) values (19, ?, ?, 1, '1869')"),
              {QStringLiteral("Война и мир. Роман в четырёх томах с эпилогом: полное издание в первоначальной редакции, "
                              "с черновыми вариантами, комментариями, указателем имён и иллюстрациями художника"),
               authors[2]});
    s.ExecSQL(QStringLiteral("insert into Cr_Authors(ID, AuthorID, Type, Main) values (19, 3, '1', 1)"));
    s.ExecSQL(QStringLiteral("insert into Cont_Unit(ID, Name, \"Year\") values (1, 'The Sentinel', '1951'), (2, 'Nightfall', '1941')"));
    // Book 1 holds the two works, which gives the contents tab some rows.
    s.ExecSQL(QStringLiteral("insert into Cr_Content(BookID, UnitID, Pos_Start, Pos_End) values (1, 1, 5, 20), (1, 2, 21, 40)"));
    // Rows of type '2' are keyed by the work IDs 1 and 2, both written by author 1.
    s.ExecSQL(QStringLiteral("insert into Cr_Authors(ID, AuthorID, Type, Main) values (1, 1, '2', 1), (2, 1, '2', 1)"));
    s.Close();
}

// Sends a press and then a release to the viewport at the centre of the cell's visual rectangle.
// The release carries NoButton as the held buttons, because the left button is no longer down
// after it.
void clickCell(QAbstractItemView *v, const QModelIndex &idx)
{
    const QPoint p = v->visualRect(idx).center();
    QMouseEvent press(QEvent::MouseButtonPress, p, v->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, v->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &release);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Fewer than two arguments ends the run with code 2, before the catalogue is opened.
    if (argc < 3)
        return 2;
    const QString what = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    showcase::ShowcaseFolder folder;
    if (!folder.openCatalogue(QLatin1String(leaf::kBooksAlias), QStringLiteral("bookdb.ini")))
        return 1;
    seed();
    if (what == QLatin1String("filter")) {
        // A position stored above the top of the screen, as a window manager may leave it.
        QDir().mkpath(platform::configDir());
        platform::IniFile ini(platform::placementFilePath());
        ini.writeInteger(QStringLiteral("BFilter"), QStringLiteral("Left"), 700);
        ini.writeInteger(QStringLiteral("BFilter"), QStringLiteral("Top"), -20);
    }
    leaf::RunForm(1, nullptr, nullptr);
    leaf::TBooksForm *form = leaf::G().BooksForm;
    if (!form)
        return 1;
    // A fixed size and position keep pictures from run to run comparable.
    form->resize(1000, 640);
    form->move(0, 0);
    QWidget *shot = form;
    bool wholeScreen = false;
    // Owns the dialog made for a picture, so it is deleted before DestroyForm.
    std::unique_ptr<QWidget> extra;
    if (what == QLatin1String("list-click")) {
        // Row 4, column 1 is the fifth book in the grid.
        clickCell(form->DBBooks, form->DBBooks->datasetModel()->index(4, 1));
    } else if (what == QLatin1String("filter")) {
        form->cmdFilterClick();
        wholeScreen = true;
    } else if (what == QLatin1String("setup")) {
        // The grid setup dialog is built over the form's layout and reads the english.lng file
        // from the catalogue folder.
        auto *dlg = new kit::TfrmGridSetup(form->Layout, form, platform::joinPath(folder.dir.path(), QStringLiteral("english.lng")),
                                           kit::TGridSetupStyle{true, false});
        dlg->show();
        extra.reset(dlg);
        shot = dlg;
    } else if (what == QLatin1String("preview")) {
        // Uses its own timers and returns from app.exec() here. After 600 ms a message box is
        // opened. The inner timer, armed just before the message box, fires 600 ms later inside
        // that box's loop: it grabs the whole screen and closes the active modal widget, which
        // lets message() return, after which the form is torn down and the run ends.
        form->show();
        form->DBJPEGImage1DblClick();
        QTimer::singleShot(600, &app, [&] {
            platform::QtUiService real;
            QTimer::singleShot(600, &app, [&] {
                QScreen *s = QGuiApplication::primaryScreen();
                s->grabWindow(0).save(out);
                if (QWidget *m = QApplication::activeModalWidget())
                    m->close();
            });
            real.message(form, QStringLiteral("Delete the book 'Foundation (1)'?"), platform::MsgIcon::Question,
                         platform::BtnOk | platform::BtnCancel);
            leaf::DestroyForm();
            app.quit();
        });
        return app.exec();
    } else if (what == QLatin1String("details")) {
        leaf::G().BDM->BookQuery->Locate(QStringLiteral("ID"), 19);
        form->PageControl2->setCurrentWidget(form->TabSheet1);
    } else if (what == QLatin1String("contents")) {
        form->PageControl2->setCurrentWidget(form->TabSheet2);
    } else if (what == QLatin1String("note")) {
        auto *note = new kit::TNoteForm(form);
        // Word offsets in this text: "Bold" is 0..4, "italic" is 5..11 and "underlined" is 12..22,
        // which matches the from and len arrays below.
        note->Editor->setPlainText(QStringLiteral("Bold italic underlined plain"));
        note->show();
        note->Editor->setFocus();
        note->activateWindow();
        extra.reset(note);
        shot = note;
        QTimer::singleShot(300, &app, [note] {
            const int keys[] = {Qt::Key_B, Qt::Key_I, Qt::Key_U};
            const int from[] = {0, 5, 12};
            const int len[] = {4, 6, 10};
            for (int k = 0; k < 3; ++k) {
                QTextCursor c = note->Editor->textCursor();
                c.setPosition(from[k]);
                c.setPosition(from[k] + len[k], QTextCursor::KeepAnchor);
                note->Editor->setTextCursor(c);
                QTest::keyClick(note->Editor, Qt::Key(keys[k]), Qt::ControlModifier);
            }
            QTextCursor c = note->Editor->textCursor();
            c.clearSelection();
            note->Editor->setTextCursor(c);
        });
    } else if (what == QLatin1String("about")) {
        auto *splash = new host::TSplashForm();
        extra.reset(splash);
        // The grab at 600 ms is queued before showAbout is called at 100 ms. Because app.quit()
        // directly follows showAbout, the picture is taken only if showAbout keeps events running
        // until accept() ends it.
        QTimer::singleShot(600, &app, [&, splash] {
            splash->grab().save(out);
            splash->accept();
        });
        QTimer::singleShot(100, &app, [&, splash] {
            splash->showAbout();
            leaf::DestroyForm();
            app.quit();
        });
        return app.exec();
    }
    form->show();
    // 800 ms after show the picture is taken. For "contents", the field, width and hidden flag of
    // each column of the contents grid are first printed to stderr.
    QTimer::singleShot(800, &app, [&] {
        if (what == QLatin1String("contents"))
            for (int c = 0; c < form->DBContent->ColumnCount(); ++c)
                std::fprintf(stderr, "column %d %s width %d hidden %d\n", c,
                             qPrintable(form->DBContent->ColumnField(c)->FieldName()), form->DBContent->columnWidth(c),
                             int(form->DBContent->isColumnHidden(c)));
        if (wholeScreen)
            QGuiApplication::primaryScreen()->grabWindow(0).save(out);
        else
            shot->grab().save(out);
        extra.reset();
        leaf::DestroyForm();
        app.quit();
    });
    return app.exec();
}
