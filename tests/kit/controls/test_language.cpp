/*
 * Tests TLanguage, which reads an INI-style language file and writes its texts into the text
 * properties of the objects under a form, along with its message and section lookups and the
 * kit::languageFilePath helper. Each test writes a fresh file into a temporary directory through
 * useFile and builds a Form tree of widgets and plain objects with Russian texts. It then points
 * the form's TLanguage at the file with setLanguageFile, sometimes also setIniSection or
 * setSeparator, and calls Translate or a lookup. Keys are dotted paths that start at the form's
 * object name and are matched without case. The assertions read back which properties changed and
 * which kept their first values.
 */
#include "kit/controls/Language.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using kit::TLanguage;

namespace {

// Truncate makes a test that rewrites the file in place see only the new content. A failing
// QVERIFY here returns only from this helper, so each caller checks QTest::currentTestFailed
// before going on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A small form as a designer would lay it out: nested widgets, a data object and a column.
struct Form {
    // Owns the whole tree: every other pointer below ends up as a descendant of this window,
    // directly, through a layout or through a tab, so none of them needs its own cleanup.
    std::unique_ptr<QWidget> window;
    QPushButton *cmdExit;
    QGroupBox *grp;
    QLabel *lblName;
    QComboBox *cmbKind;
    QGroupBox *rgAuthors;
    QTabWidget *tabs;
    QWidget *pgMain;
    QListWidget *lstGenres;
    QPlainTextEdit *memo;
    QLineEdit *eName;
    QAction *acExit;
    QMenu *mFile;
    QObject *field;   // a dataset field
    QObject *column;  // a grid column
    QObject *query;   // something with an SQL text
    QObject *counter; // an object with an int text
    // A child of window, so Translate works on VideoForm. Its section is set to MainVideo, the
    // section the tests write their form keys under.
    TLanguage *lang;

    explicit Form(QWidget *owner = nullptr)
    {
        // With an owner, the form becomes a separate top-level window that is still a child of
        // owner. keyWithoutDotAddressesTheOwnersOwner needs that parent to reach the calling form.
        window = std::make_unique<QWidget>(owner, owner ? Qt::Window : Qt::WindowFlags());
        window->setObjectName(QStringLiteral("VideoForm"));
        window->setWindowTitle(QStringLiteral("Видео"));
        auto *layout = new QVBoxLayout(window.get());
        cmdExit = new QPushButton(QStringLiteral("Выход"), window.get());
        cmdExit->setObjectName(QStringLiteral("cmdExit"));
        layout->addWidget(cmdExit);
        grp = new QGroupBox(QStringLiteral("Группа"), window.get());
        grp->setObjectName(QStringLiteral("grp"));
        auto *inner = new QVBoxLayout(grp);
        lblName = new QLabel(QStringLiteral("Название"), grp);
        lblName->setObjectName(QStringLiteral("lblName"));
        inner->addWidget(lblName);
        cmbKind = new QComboBox(grp);
        cmbKind->setObjectName(QStringLiteral("cmbKind"));
        cmbKind->addItem(QStringLiteral("один"), 10);
        cmbKind->addItem(QStringLiteral("два"), 20);
        cmbKind->addItem(QStringLiteral("три"), 30);
        // Selection at index 1 and data 10, 20, 30 let the main test check that Items with the
        // same count replaces only the texts.
        cmbKind->setCurrentIndex(1);
        inner->addWidget(cmbKind);
        layout->addWidget(grp);
        rgAuthors = new QGroupBox(window.get());
        rgAuthors->setObjectName(QStringLiteral("rgAuthors"));
        // Three radios with texts р0 to р2. The Items value in the main test yields only two
        // entries, so the third radio keeps р2.
        for (int i = 0; i < 3; ++i)
            new QRadioButton(QStringLiteral("р%1").arg(i), rgAuthors);
        tabs = new QTabWidget(window.get());
        tabs->setObjectName(QStringLiteral("tabs"));
        // Created without a parent; addTab reparents it into the tab widget, and its Caption key
        // is expected to set tab text 0.
        pgMain = new QWidget;
        pgMain->setObjectName(QStringLiteral("pgMain"));
        tabs->addTab(pgMain, QStringLiteral("Главная"));
        tabs->addTab(new QWidget, QStringLiteral("Вторая"));
        layout->addWidget(tabs);
        // The list, memo and line edit sit on pgMain, two levels below the window. Keys still name
        // them directly after the form, without the page.
        lstGenres = new QListWidget(pgMain);
        lstGenres->setObjectName(QStringLiteral("lstGenres"));
        memo = new QPlainTextEdit(pgMain);
        memo->setObjectName(QStringLiteral("memo"));
        eName = new QLineEdit(pgMain);
        eName->setObjectName(QStringLiteral("eName"));
        mFile = new QMenu(QStringLiteral("Файл"), window.get());
        mFile->setObjectName(QStringLiteral("mFile"));
        acExit = new QAction(QStringLiteral("Выход"), window.get());
        acExit->setObjectName(QStringLiteral("acExit"));
        // The table is only a parent. The field key names tblCassetteName right after the form,
        // skipping tblCassette.
        auto *table = new QObject(window.get());
        table->setObjectName(QStringLiteral("tblCassette"));
        field = new QObject(table);
        field->setObjectName(QStringLiteral("tblCassetteName"));
        field->setProperty("DisplayLabel", QStringLiteral("Название"));
        column = new QObject(window.get());
        column->setObjectName(QStringLiteral("colTitle"));
        column->setProperty("Caption", QStringLiteral("Заглавие"));
        column->setProperty("Tag", 5);
        // SQL and TableName are string properties that translation must leave untouched;
        // onlyTextPropertiesAreSet checks that.
        query = new QObject(window.get());
        query->setObjectName(QStringLiteral("Query1"));
        query->setProperty("SQL", QStringLiteral("select 1"));
        query->setProperty("TableName", QStringLiteral("T_DISKS.DB"));
        // Text holds an int, 3, so a value that is not a whole number must be rejected rather than
        // stored.
        counter = new QObject(window.get());
        counter->setObjectName(QStringLiteral("counter"));
        counter->setProperty("Text", 3);
        lang = new TLanguage(window.get());
        lang->setIniSection(QStringLiteral("MainVideo"));
    }
};

// Collects item texts in index order so a whole combo box can be compared with one QStringList.
QStringList comboTexts(const QComboBox *c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// Same as comboTexts, for a list widget.
QStringList listTexts(const QListWidget *w)
{
    QStringList l;
    for (int i = 0; i < w->count(); ++i)
        l << w->item(i)->text();
    return l;
}

} // namespace

// m_dir lives for the whole run, so the config folder and the language file share one temporary
// directory. init resets m_file before each test.
class TestLanguage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_file;

    void useFile(const QByteArray &content) { writeFile(m_file, content); }

private slots:
    // Never the user's own settings, also when run by hand outside CTest.
    void initTestCase() { qputenv("CATALOG_CONFIG_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("config")))); }

    // Removes the previous test's file so that a test whose write fails never reads stale keys.
    void init()
    {
        m_file = m_dir.filePath(QStringLiteral("test.lng"));
        QFile::remove(m_file);
    }

    // One file covers segments matched without case, keys that skip intermediate parents, and
    // per-class meanings of property names. Caption becomes a window title, button text, group
    // title, tab text, action text or menu title, Hint becomes a tool tip, and Items and Lines are
    // split at the separator. The last line shows that blanks around dots and around the equals
    // sign are ignored, and that each item of a list value is trimmed.
    void translatesNestedWidgetsWithoutCase()
    {
        useFile("[General]\nCharset=204\n"
                "[MainVideo]\n"
                "VideoForm.Caption=Video\n"
                "VIDEOFORM.CMDEXIT.caption=Exit\n"
                "VideoForm.cmdExit.Hint=Close the window\n"
                "VideoForm.lblName.Caption=Name\n"          // two levels down, found anyway
                "VideoForm.grp.cmbKind.Items=One,Two,Three\n"
                "VideoForm.grp.Caption=Group\n"
                "VideoForm.pgMain.Caption=Main\n"
                "VideoForm.eName.Text=nothing\n"
                "VideoForm.acExit.Caption=E&xit\n"
                "VideoForm.acExit.Hint=Ctrl+Q\n"
                "VideoForm.mFile.Caption=&File\n"
                "VideoForm.rgAuthors.Items=Title,Series,\n"
                "VideoForm.tblCassetteName.DisplayLabel=Title\n"
                "VideoForm.colTitle.Caption=Book title\n"
                " VideoForm . memo . Lines = first , second \n");
        // useFile cannot end this test from inside the helper, so the test stops here after a
        // failed write.
        if (QTest::currentTestFailed())
            return;
        Form f;
        f.lang->setLanguageFile(m_file);
        f.lang->setSeparator(QStringLiteral(","));
        // Each signal must fire exactly once per Translate call.
        QSignalSpy before(f.lang, &TLanguage::OnBeforeTranslation);
        QSignalSpy after(f.lang, &TLanguage::OnAfterTranslation);
        f.lang->Translate();
        QCOMPARE(before.count(), 1);
        QCOMPARE(after.count(), 1);
        // Charset is read from [General] during Translate, not from the form's section.
        QCOMPARE(f.lang->Charset(), 204);
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Video"));
        QCOMPARE(f.cmdExit->text(), QStringLiteral("Exit"));
        QCOMPARE(f.cmdExit->toolTip(), QStringLiteral("Close the window"));
        QCOMPARE(f.lblName->text(), QStringLiteral("Name"));
        QCOMPARE(f.grp->title(), QStringLiteral("Group"));
        QCOMPARE(f.tabs->tabText(0), QStringLiteral("Main"));
        QCOMPARE(f.eName->text(), QStringLiteral("nothing"));
        QCOMPARE(f.acExit->text(), QStringLiteral("E&xit"));
        QCOMPARE(f.acExit->toolTip(), QStringLiteral("Ctrl+Q"));
        QCOMPARE(f.mFile->title(), QStringLiteral("&File"));
        QCOMPARE(f.field->property("DisplayLabel").toString(), QStringLiteral("Title"));
        QCOMPARE(f.column->property("Caption").toString(), QStringLiteral("Book title"));
        QCOMPARE(f.memo->toPlainText(), QStringLiteral("first\nsecond"));
        // Same number of entries: texts change, data and selection stay.
        QCOMPARE(comboTexts(f.cmbKind), (QStringList{"One", "Two", "Three"}));
        QCOMPARE(f.cmbKind->currentIndex(), 1);
        QCOMPARE(f.cmbKind->itemData(2).toInt(), 30);
        // findChildren returns the radios in creation order, so index 0 is р0.
        const auto radios = f.rgAuthors->findChildren<QRadioButton *>();
        QCOMPARE(radios[0]->text(), QStringLiteral("Title"));
        QCOMPARE(radios[1]->text(), QStringLiteral("Series"));
        QCOMPARE(radios[2]->text(), QString::fromUtf8("р2"));
    }

    // A language text is shown as written: markup in it brings no picture and no link, also in
    // a label the code fills with a message later.
    void labelsShowPlainText()
    {
        useFile("[MainVideo]\nVideoForm.lblName.Caption=<img src=\"/etc/x.png\"><a href=\"http://example.org\">Name</a>\n");
        Form f;
        // This label is created after the Form and has no key in the file. The test still expects
        // plain text format on it after Translate, so the format is set on labels that get no text
        // as well.
        auto *status = new QLabel(f.window.get());
        status->setObjectName(QStringLiteral("lblStatus"));
        f.lang->setLanguageFile(m_file);
        f.lang->Translate();
        QCOMPARE(f.lblName->text(), QStringLiteral("<img src=\"/etc/x.png\"><a href=\"http://example.org\">Name</a>"));
        QCOMPARE(f.lblName->textFormat(), Qt::PlainText);
        QCOMPARE(status->textFormat(), Qt::PlainText);
        // Drawn as text: as wide as the characters, not as a picture and a word.
        QVERIFY(f.lblName->sizeHint().width() >= f.lblName->fontMetrics().horizontalAdvance(f.lblName->text()));
    }

    // The comma row splits into "One", " Two", "", "Three" and " "; each item is trimmed, the
    // empty middle item is kept and the blank last one is dropped. An empty separator column means
    // setSeparator is never called, and the value stays one line. "\\n" is the two characters
    // backslash and n. With " ; " the value splits only at the whole three-character separator,
    // giving "a" and "b;c".
    void listSeparators_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("comma, empty line kept, blank tail dropped")
            << "," << QByteArray("One, Two,,Three, ") << QStringList{"One", "Two", "", "Three"};
        QTest::newRow("bar") << "|" << QByteArray("A|B|") << QStringList{"A", "B"};
        QTest::newRow("no separator: one line") << "" << QByteArray("A,B") << QStringList{"A,B"};
        QTest::newRow("two-character separator") << "\\n" << QByteArray("Top\\nBottom") << QStringList{"Top", "Bottom"};
        QTest::newRow("separator with blanks kept") << " ; " << QByteArray("a ; b;c") << QStringList{"a", "b;c"};
        QTest::newRow("leading separator") << "|" << QByteArray("|x") << QStringList{"", "x"};
    }
    // Both the list widget after Translate and a direct SplitLines call must give the same lines
    // for each row.
    void listSeparators()
    {
        QFETCH(QString, separator);
        QFETCH(QByteArray, value);
        QFETCH(QStringList, lines);
        useFile("[MainVideo]\nVideoForm.lstGenres.Items=" + value + "\n");
        if (QTest::currentTestFailed())
            return;
        Form f;
        f.lang->setLanguageFile(m_file);
        if (!separator.isEmpty())
            f.lang->setSeparator(separator);
        f.lang->Translate();
        QCOMPARE(listTexts(f.lstGenres), lines);
        QCOMPARE(f.lang->SplitLines(QString::fromUtf8(value)), lines);
    }

    // Empty or all-blank input stores ",". Any other input is stored as given, blanks included.
    void separatorSetter_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "" << ",";
        QTest::newRow("blanks") << "   " << ",";
        QTest::newRow("blank semicolon blank") << " ; " << " ; ";
        QTest::newRow("bar") << "|" << "|";
    }
    void separatorSetter()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        TLanguage lang(nullptr);
        QCOMPARE(lang.Separator(), QString()); // empty until set
        lang.setSeparator(given);
        QCOMPARE(lang.Separator(), stored);
    }

    // Keys for an int property, for string properties that are not texts (SQL, TableName), and for
    // objectName, enabled, the nested Font.Name and styleSheet must all be skipped. The last
    // Caption key shows that skipping one key does not stop the rest.
    void onlyTextPropertiesAreSet()
    {
        useFile("[MainVideo]\n"
                "VideoForm.colTitle.Tag=7\n"
                "VideoForm.Query1.SQL=delete from books\n"
                "VideoForm.Query1.TableName=/etc/passwd\n"
                "VideoForm.objectName=Renamed\n"
                "VideoForm.cmdExit.objectName=x\n"
                "VideoForm.cmdExit.enabled=false\n"
                "VideoForm.cmdExit.Font.Name=Courier\n"
                "VideoForm.cmdExit.styleSheet=color: red\n"
                "VideoForm.cmdExit.Caption=Exit\n");
        if (QTest::currentTestFailed())
            return;
        Form f;
        // The font is captured before Translate so the Font.Name key can be shown to have changed
        // nothing.
        const QFont font = f.cmdExit->font();
        f.lang->setLanguageFile(m_file);
        f.lang->Translate();
        QCOMPARE(f.column->property("Tag").toInt(), 5);
        QCOMPARE(f.query->property("SQL").toString(), QStringLiteral("select 1"));
        QCOMPARE(f.query->property("TableName").toString(), QStringLiteral("T_DISKS.DB"));
        QCOMPARE(f.window->objectName(), QStringLiteral("VideoForm"));
        QCOMPARE(f.cmdExit->objectName(), QStringLiteral("cmdExit"));
        QVERIFY(f.cmdExit->isEnabled());
        QCOMPARE(f.cmdExit->font(), font);
        QVERIFY(f.cmdExit->styleSheet().isEmpty());
        // ... and the keys after them still apply.
        QCOMPARE(f.cmdExit->text(), QStringLiteral("Exit"));
    }

    // A child QDialog is a window of its own. Its components are reached only through its name, as
    // in VideoForm.dlgFind.lblInner, while the short VideoForm.lblInner finds nothing. Actions
    // added to a menu still count as the form's.
    void anotherFormKeepsItsOwnComponents()
    {
        Form f;
        auto *dialog = new QDialog(f.window.get());
        dialog->setObjectName(QStringLiteral("dlgFind"));
        auto *inner = new QLabel(QStringLiteral("внутри"), dialog);
        inner->setObjectName(QStringLiteral("lblInner"));
        // A menu is a popup window, but its actions are still the form's.
        auto *acOpen = f.mFile->addAction(QStringLiteral("Открыть"));
        acOpen->setObjectName(QStringLiteral("acOpen"));
        // The file is written after the tree is built. That is enough, because Translate reads the
        // file when it is called.
        useFile("[MainVideo]\n"
                "VideoForm.lblInner.Caption=leaked\n"
                "VideoForm.dlgFind.Caption=Find\n"
                "VideoForm.dlgFind.lblInner.Caption=Inside\n"
                "VideoForm.acOpen.Caption=Open\n");
        if (QTest::currentTestFailed())
            return;
        f.lang->setLanguageFile(m_file);
        f.lang->Translate();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Find"));
        QCOMPARE(inner->text(), QStringLiteral("Inside")); // by its full path only
        QCOMPARE(acOpen->text(), QStringLiteral("Open"));
        // Resetting the label shows that TranslateProperty with the short key does not reach into
        // the dialog either.
        inner->setText(QStringLiteral("x"));
        f.lang->TranslateProperty(QStringLiteral("VideoForm.lblInner.Caption"), QStringLiteral("leaked"));
        QCOMPARE(inner->text(), QStringLiteral("x"));
    }

    // Each bad line is skipped on its own, and Translate still ends with one OnAfterTranslation.
    // An empty value leaves the caption as it was. A key given twice takes its first value.
    void badKeysAreSkippedAndTheRestApplied()
    {
        useFile("[MainVideo]\n"
                "VideoForm.counter.Text=abc\n"       // no whole number for an int property
                "VideoForm.noSuchButton.Caption=x\n" // no such component
                "Other.cmdExit.Caption=x\n"          // first segment is not the form
                "VideoForm.cmdExit.Nothing=x\n"      // no such property
                "VideoForm.cmdExit.Caption=\n"       // empty value
                "=orphan\n"
                "VideoForm.lblName.Caption=Name\n"
                "VideoForm.lblName.Caption=Second\n"); // the first of two wins
        Form f;
        if (QTest::currentTestFailed())
            return;
        f.lang->setLanguageFile(m_file);
        QSignalSpy after(f.lang, &TLanguage::OnAfterTranslation);
        f.lang->Translate();
        QCOMPARE(after.count(), 1);
        QCOMPARE(f.counter->property("Text").toInt(), 3);
        QCOMPARE(f.cmdExit->text(), QString::fromUtf8("Выход"));
        QCOMPARE(f.lblName->text(), QStringLiteral("Name"));
        // A whole number for it does apply.
        f.lang->TranslateProperty(QStringLiteral("VideoForm.counter.Text"), QStringLiteral(" 12 "));
        QCOMPARE(f.counter->property("Text").toInt(), 12);
    }

    // A key without a dot names the object above the form's window. With an owner, that is the
    // calling widget. For a form without an owner, the comment below says the key reaches the
    // application object, and the form's own title still comes from VideoForm.Caption.
    void keyWithoutDotAddressesTheOwnersOwner()
    {
        QWidget caller;
        caller.setObjectName(QStringLiteral("BooksForm"));
        caller.setWindowTitle(QStringLiteral("Книги"));
        Form dialog(&caller);
        useFile("[MainVideo]\nCaption=Caller title\nVideoForm.Caption=Dialog title\n");
        if (QTest::currentTestFailed())
            return;
        dialog.lang->setLanguageFile(m_file);
        dialog.lang->Translate();
        QCOMPARE(caller.windowTitle(), QStringLiteral("Caller title"));
        QCOMPARE(dialog.window->windowTitle(), QStringLiteral("Dialog title"));
        // A form of its own: the key reaches the application object, which has no such text.
        Form alone;
        alone.lang->setLanguageFile(m_file);
        alone.lang->Translate();
        QCOMPARE(alone.window->windowTitle(), QStringLiteral("Dialog title"));
    }

    // The first segment "vdm" matches the object name VDM without case, and the field is found two
    // levels down, below the table. Setting the file before it is written works because the file
    // is read at Translate time.
    void dataModuleDisplayLabels()
    {
        // A data module is no widget; its fields are objects below it.
        QObject app;
        auto *dm = new QObject(&app);
        dm->setObjectName(QStringLiteral("VDM"));
        auto *table = new QObject(dm);
        table->setObjectName(QStringLiteral("tblCassette"));
        auto *field = new QObject(table);
        field->setObjectName(QStringLiteral("tblCassetteName"));
        field->setProperty("DisplayLabel", QStringLiteral("Название"));
        auto *lang = new TLanguage(dm);
        lang->setLanguageFile(m_file);
        lang->setIniSection(QStringLiteral("DMVideo"));
        useFile("[DMVideo]\nvdm.TBLCASSETTENAME.displaylabel=Name\n");
        if (QTest::currentTestFailed())
            return;
        lang->Translate();
        QCOMPARE(field->property("DisplayLabel").toString(), QStringLiteral("Name"));
    }

    // OnTranslate is assigned a callable that gets the sender, the component, the property name,
    // the old value and a writable new value. It runs before a value is applied, and an appended
    // "!" shows up in the button text.
    void onTranslateChangesTheValue()
    {
        useFile("[MainVideo]\nVideoForm.cmdExit.Caption=Exit\nVideoForm.colTitle.Tag=9\nVideoForm.cmdExit.Hint=\n");
        if (QTest::currentTestFailed())
            return;
        Form f;
        f.lang->setLanguageFile(m_file);
        QStringList seen;
        // Each call is recorded as name.property=old>new; for Caption that reads
        // "cmdExit.Caption=Выход>Exit".
        f.lang->OnTranslate = [&](TLanguage *sender, QObject *component, const QString &property,
                                  const QString &oldValue, QString &newValue) {
            QCOMPARE(sender, f.lang);
            seen << component->objectName() + QLatin1Char('.') + property + QLatin1Char('=') + oldValue
                        + QLatin1Char('>') + newValue;
            newValue += QStringLiteral("!");
        };
        f.lang->Translate();
        QCOMPARE(f.cmdExit->text(), QStringLiteral("Exit!"));
        QCOMPARE(f.column->property("Tag").toInt(), 5); // told, but still never set
        // Empty values are not offered at all.
        QCOMPARE(seen, (QStringList{QString::fromUtf8("cmdExit.Caption=Выход>Exit"), "colTitle.Tag=>9"}));
    }

    // GetMessageText looks up an id in [Messages] without case and returns the id itself when the
    // key is missing. A key that exists with an empty value gives an empty string. GetSectionText
    // does the same for any named section.
    void messagesAndSectionTexts()
    {
        useFile("[Messages]\nDEL1=Delete the record\nEmpty=\n[VideoReport]\nvTitle=Title\n");
        if (QTest::currentTestFailed())
            return;
        TLanguage lang(nullptr);
        lang.setLanguageFile(m_file);
        QCOMPARE(lang.GetMessageText(QStringLiteral("del1")), QStringLiteral("Delete the record"));
        QCOMPARE(lang.GetMessageText(QStringLiteral("NoSuchId")), QStringLiteral("NoSuchId"));
        QCOMPARE(lang.GetMessageText(QStringLiteral("Empty")), QString());
        QCOMPARE(lang.GetSectionText(QStringLiteral("VideoReport"), QStringLiteral("vtitle")), QStringLiteral("Title"));
        QCOMPARE(lang.GetSectionText(QStringLiteral("VideoReport"), QStringLiteral("vYear")), QStringLiteral("vYear"));
        // Read afresh: a changed file counts at the next call.
        useFile("[Messages]\nDEL1=Remove the record\n");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(lang.GetMessageText(QStringLiteral("DEL1")), QStringLiteral("Remove the record"));
    }

    // Texts are joined with other texts ("...the film " + "'Name'"), so a value keeps its blanks
    // as written; only a value wholly in one pair of quotes loses them.
    void valuesKeptAsWritten_data()
    {
        // Quotes are removed only when the whole value sits in one pair, and the blanks inside
        // them stay. In the CRLF row the trailing \r is dropped, but the blank before it is kept.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing blank") << QByteArray("VFDel1=Remove from the cassette the film ")
                                        << QStringLiteral("Remove from the cassette the film ");
        QTest::newRow("blanks both sides") << QByteArray("Pad= Pages ") << QStringLiteral(" Pages ");
        QTest::newRow("several trailing") << QByteArray("Count=Number  -  ") << QStringLiteral("Number  -  ");
        QTest::newRow("blank key side") << QByteArray("  Key = value ") << QStringLiteral(" value ");
        QTest::newRow("quoted") << QByteArray("Q=\" keep \"") << QStringLiteral(" keep ");
        QTest::newRow("quote at the start only") << QByteArray("Bad=\"%1\" is wrong ") << QStringLiteral("\"%1\" is wrong ");
        QTest::newRow("CRLF") << QByteArray("Crlf=Line \r") << QStringLiteral("Line ");
        QTest::newRow("only blanks") << QByteArray("Blank=   ") << QStringLiteral("   ");
    }

    // Each line goes through three readers: GetMessageText, GetSectionText on [Messages], and
    // Translate from a [Form] section. All three must give the same text.
    void valuesKeptAsWritten()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        // The key is the trimmed text before the first equals sign; "  Key = value " gives "Key".
        const QString key = QString::fromLatin1(line.left(line.indexOf('=')).trimmed());
        // Everything after the first equals sign is reused unchanged as the Caption value, so
        // Translate sees exactly the same raw value.
        useFile("[Messages]\n" + line + "\n[Form]\nVideoForm.cmdExit.Caption=" + line.mid(line.indexOf('=') + 1) + "\n");
        if (QTest::currentTestFailed())
            return;
        TLanguage lang(nullptr);
        lang.setLanguageFile(m_file);
        QCOMPARE(lang.GetMessageText(key), text);
        QCOMPARE(lang.GetSectionText(QStringLiteral("Messages"), key), text);
        Form f;
        f.lang->setIniSection(QStringLiteral("Form"));
        f.lang->setLanguageFile(m_file);
        f.lang->Translate();
        QCOMPARE(f.cmdExit->text(), text);
    }

    // After a good file has set Charset to 204, switching to a missing file resets Charset to 0
    // and changes no text. OnAfterTranslation is still emitted, and lookups fall back to the id.
    void missingFileAppliesNothing()
    {
        useFile("[General]\nCharset=204\n");
        if (QTest::currentTestFailed())
            return;
        Form f;
        f.lang->setLanguageFile(m_file);
        f.lang->Translate();
        QCOMPARE(f.lang->Charset(), 204);
        f.lang->setLanguageFile(m_dir.filePath(QStringLiteral("missing.lng")));
        QSignalSpy after(f.lang, &TLanguage::OnAfterTranslation);
        f.lang->Translate();
        QCOMPARE(after.count(), 1);
        QCOMPARE(f.lang->Charset(), 0);
        QCOMPARE(f.window->windowTitle(), QString::fromUtf8("Видео"));
        QCOMPARE(f.lang->GetMessageText(QStringLiteral("AddSQ")), QStringLiteral("AddSQ"));
    }

    // The value is written as raw single-byte text, not UTF-8. With Charset given in [General],
    // Translate must decode it into the same Unicode text the assertion expects.
    void codePageFileIsDecoded()
    {
        useFile("[General]\nCharset=204\n[MainVideo]\nVideoForm.cmdExit.Caption=\xc2\xfb\xf5\xee\xe4\n");
        if (QTest::currentTestFailed())
            return;
        Form f;
        f.lang->setLanguageFile(m_file);
        f.lang->Translate();
        QCOMPARE(f.cmdExit->text(), QString::fromUtf8("Выход"));
    }

    // languageFilePath takes the file name from the CurLanguage setting, or the given default when
    // the setting is absent, and joins it to the program directory. Only the last path component
    // is kept, so "../../etc/passwd" gives prog/passwd. A setting such as "..", which names no
    // file, makes the call with no argument give english.lng.
    void languageFilePathFromTheSetting()
    {
        QTemporaryDir prog;
        platform::setProgramDir(prog.path());
        // Settings are written under the config folder set in initTestCase, not the user's own.
        platform::Settings settings;
        settings.DeleteValue(QStringLiteral("CurLanguage"));
        QCOMPARE(kit::languageFilePath(QStringLiteral("russian.lng")), prog.path() + QStringLiteral("/russian.lng"));
        settings.WriteString(QStringLiteral("CurLanguage"), QStringLiteral("english.lng"));
        QCOMPARE(kit::languageFilePath(QStringLiteral("russian.lng")), prog.path() + QStringLiteral("/english.lng"));
        // Only a file of the program folder, whatever the setting holds.
        settings.WriteString(QStringLiteral("CurLanguage"), QStringLiteral("../../etc/passwd"));
        QCOMPARE(kit::languageFilePath(), prog.path() + QStringLiteral("/passwd"));
        settings.WriteString(QStringLiteral("CurLanguage"), QStringLiteral(".."));
        QCOMPARE(kit::languageFilePath(), prog.path() + QStringLiteral("/english.lng"));
        // Removes the setting and clears the program directory so that later tests do not inherit
        // them.
        settings.DeleteValue(QStringLiteral("CurLanguage"));
        platform::setProgramDir(QString());
    }

    // The shipped files: both start right, and every text is in both.
    void shippedLanguageFiles()
    {
        // CATALOG_SOURCE_DIR is a compile-time string pasted in front of the data folder.
        const QString dir = QStringLiteral(CATALOG_SOURCE_DIR "/data/");
        const platform::IniFile en(dir + QStringLiteral("english.lng"));
        const platform::IniFile ru(dir + QStringLiteral("russian.lng"));
        QVERIFY(en.fileExists() && ru.fileExists());
        // The English file must declare Charset 0 and the Russian one 204; -1 as the default makes
        // a missing key fail.
        QCOMPARE(en.readInteger(QStringLiteral("General"), QStringLiteral("Charset"), -1), 0);
        QCOMPARE(ru.readInteger(QStringLiteral("General"), QStringLiteral("Charset"), -1), 204);
        // Any letter in U+0400 to U+04FF in an English value counts as untranslated.
        const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        for (const QString &section : en.readSections()) {
            QVERIFY2(ru.sectionExists(section), qPrintable(QStringLiteral("russian.lng lacks [%1]").arg(section)));
            const QStringList enKeys = en.readSectionKeys(section);
            const QStringList ruKeys = ru.readSectionKeys(section);
            for (const QString &key : enKeys) {
                // Keys are compared without case, in the same way TLanguage matches them.
                QVERIFY2(ruKeys.contains(key, Qt::CaseInsensitive),
                         qPrintable(QStringLiteral("russian.lng lacks [%1] %2").arg(section, key)));
                QVERIFY2(!en.readString(section, key).contains(cyrillic),
                         qPrintable(QStringLiteral("english.lng [%1] %2 is not translated").arg(section, key)));
            }
            for (const QString &key : ruKeys)
                QVERIFY2(enKeys.contains(key, Qt::CaseInsensitive),
                         qPrintable(QStringLiteral("english.lng lacks [%1] %2").arg(section, key)));
        }
        // The reverse pass catches sections that exist only in the Russian file.
        for (const QString &section : ru.readSections())
            QVERIFY2(en.sectionExists(section), qPrintable(QStringLiteral("english.lng lacks [%1]").arg(section)));
    }
};

// QTEST_MAIN creates the QApplication the widgets need. The moc include is required because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLanguage)
#include "test_language.moc"
