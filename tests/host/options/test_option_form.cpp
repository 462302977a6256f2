/*
 * Drives the options dialog TOptionForm end to end with QtTest. initTestCase builds four catalogue
 * databases once, from schema files copied into a temporary program folder. Before each test, init
 * gives it a fresh copy of those databases, an emptied registry file and alias file, an empty
 * in-memory keyring and a reset scripted UI service. That service's queued answers take the place
 * of file, colour and font dialogs, and its recorded requests and messages are checked afterwards.
 * Each test opens the form with a TOptionShared pointing into this object, works its named child
 * controls, presses OK or Close, then inspects the registry, alias folders, keyring or databases.
 */
#include "catalogs/Catalogues.h"
#include "catalogs/SettingsCatalogue.h"
#include "host/schema/DatabaseCheck.h"
#include "host/options/CheckGroupBox.h"
#include "host/options/MenuTreeView.h"
#include "host/artwork/Splash.h"
#include "host/shell/UMain.h"
#include "host/options/UOption.h"
#include "kit/notes/Exlibris.h"
#include "kit/controls/colorbtn.h"
#include "platform/core/Help.h"
#include "platform/core/Paths.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/db/Aliases.h"
#include "platform/db/Connection.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace host;

namespace {

// The catalogue table's aliases and schema files, by index 0..3.
const char *kAliases[catalogs::kCatalogueCount];
// Schema file names, parallel to kAliases: index i of both arrays refers to the same catalogue.
const char *kSchemas[catalogs::kCatalogueCount];
// Runs once during static initialisation and copies each catalogue's alias and schema file
// pointers into the two arrays. The arrays point at the catalogue table's own strings rather than
// owning copies.
const bool kTablesRead = [] {
    for (int i = 0; i < catalogs::kCatalogueCount; ++i) {
        kAliases[i] = catalogs::kCatalogues[i].alias;
        kSchemas[i] = catalogs::kCatalogues[i].schemaFile;
    }
    return true;
}();
// Column that holds the state text in each catalogue's STATES table, indexed like kAliases. The
// spellings differ per catalogue and are pasted verbatim into quoted SQL identifiers, so they must
// match the schema exactly.
const char *const kStateFields[4] = {"Name", "State", "Name", "NAME"};

// A keyring that keeps its secrets in memory, or answers nothing at all.
class MemoryKeyring : public platform::SecretStore {
public:
    // When false, every operation returns Unavailable with the error "no keyring". proxyPassword
    // uses this to reach the dialog's branch where the password cannot be kept.
    bool available = true;
    // Secrets keyed by key alone; the first argument of each operation is ignored, so two services
    // sharing a key would collide here.
    QHash<QString, QString> secrets;
    // On NotFound or Unavailable the output secret is left as the caller passed it.
    Status read(const QString &, const QString &key, QString &secret, QString &error) override
    {
        if (!available) {
            error = QStringLiteral("no keyring");
            return Unavailable;
        }
        if (!secrets.contains(key))
            return NotFound;
        secret = secrets.value(key);
        return Ok;
    }
    // Overwrites any secret already stored under the same key.
    Status write(const QString &, const QString &key, const QString &secret, QString &error) override
    {
        if (!available) {
            error = QStringLiteral("no keyring");
            return Unavailable;
        }
        secrets.insert(key, secret);
        return Ok;
    }
    // Reports NotFound when the key was absent, so a caller can tell a real removal from a no-op.
    Status remove(const QString &, const QString &key, QString &error) override
    {
        if (!available) {
            error = QStringLiteral("no keyring");
            return Unavailable;
        }
        return secrets.remove(key) ? Ok : NotFound;
    }
};

// Returns an empty array when the file cannot be opened. A missing file and an empty file
// therefore compare equal in the before/after snapshots.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs one statement against a catalogue database on its own connection, binding values
// positionally in order. A failure aborts the whole test run through qFatal, because every later
// check would rest on a broken fixture.
void exec(const QString &alias, const QString &sql, const QVariantList &values = {})
{
    // The counter makes each connection name unique (fixture1, fixture2, ...), so a name is never
    // reused while an older connection could still be registered.
    static int counter = 0;
    const QString name = QStringLiteral("fixture%1").arg(++counter);
    {
        QSqlDatabase db = platform::db::openConnection(platform::db::aliasDatabaseFile(alias), name, false);
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("fixture: %s", qPrintable(q.lastError().text()));
        db.close();
    }
    // Unregisters the connection so repeated calls do not pile up open connections to files that
    // tests later copy, pack or compare.
    QSqlDatabase::removeDatabase(name);
}

// Returns the first column of the first row, or an invalid QVariant when the query fails or yields
// no rows. Callers using toInt() therefore see 0 in those cases.
QVariant scalar(const QString &alias, const QString &sql)
{
    // A separate counter and "probe" prefix keep these connection names apart from exec's.
    static int counter = 0;
    const QString name = QStringLiteral("probe%1").arg(++counter);
    QVariant v;
    {
        QSqlDatabase db = platform::db::openConnection(platform::db::aliasDatabaseFile(alias), name, false);
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            v = q.value(0);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return v;
}

// How a row of the round trip changes its control.
enum class Change { Click, Group, Text, Color, Combo, Lookup, Radio, Server, Language, Font, Picture, Reader, Protocol };

} // namespace

// Registers Change with the meta-type system so QTest::addColumn<Change> and QFETCH can carry it
// in data rows.
Q_DECLARE_METATYPE(Change)

class TestOptionForm : public QObject {
    Q_OBJECT

    platform::ScriptedUiService ui;
    // Installed as the platform secret store in initTestCase and emptied in init; proxyPassword
    // reads its map directly.
    MemoryKeyring keyring;
    // Temporary program folder holding the two language files and every schema file; it is
    // registered as the program directory.
    std::unique_ptr<QTemporaryDir> prog;
    // Per-test catalogue folders. init replaces this object, and the old QTemporaryDir removes the
    // previous test's copies when it is destroyed.
    std::unique_ptr<QTemporaryDir> folders;
    // Holds the catalogues built once in initTestCase; each test copies its database files from
    // here.
    std::unique_ptr<QTemporaryDir> templates;
    // The form writes through a pointer to this string, so its value after a test shows what
    // language the dialog chose. init resets it to english.lng.
    QString CurLanguage;
    // Arrays the form gets by pointer and updates while it is open, with no OK needed; index order
    // follows kAliases. init refills them.
    bool CheckOnLoad[4] = {true, true, true, true};
    // Same sharing as CheckOnLoad; init resets every entry to false.
    bool PackOnCheck[4] = {false, false, false, false};

    // Builds the form's shared state, pointing into members of this test object, which outlives
    // every form. found marks which catalogues' plug-ins exist; the default shows all four.
    TOptionShared shared(std::array<bool, 4> found = {true, true, true, true})
    {
        TOptionShared s;
        s.CurLanguage = &CurLanguage;
        s.CheckOnLoad = CheckOnLoad;
        s.PackOnCheck = PackOnCheck;
        s.Found = found;
        return s;
    }

    // The per-test folder of catalogue i is named after its alias inside the current folders
    // directory.
    QString folder(int i) const { return folders->filePath(QLatin1String(kAliases[i])); }

    // The registry file the settings store writes to; tests delete it or take byte snapshots of
    // it.
    static QString registryPath() { return platform::RegistryStore::defaultPath(); }

    // Looks a control up by object name and aborts the run with qFatal when it is absent. Tests
    // can then dereference the result without null checks.
    template <class W>
    static W *child(QObject *form, const char *name)
    {
        W *w = form->findChild<W *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    // Collects column 0 of every item in depth-first pre-order, the order in which the test data
    // lists tree entries. The const_cast is needed because QTreeWidgetItemIterator takes a
    // non-const tree.
    static QStringList treeTexts(const QTreeWidget *tree)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
            out << (*it)->text(0);
        return out;
    }

private slots:
    // The UI service and secret store are installed before any form exists, because forms built
    // later reach them through the platform functions.
    void initTestCase()
    {
        platform::setUi(&ui);
        platform::setSecretStore(&keyring);
        prog = std::make_unique<QTemporaryDir>();
        // Both language files are needed: languageSwitch and the CurLanguage row move from
        // english.lng to russian.lng.
        QStringList files = {QStringLiteral("english.lng"), QStringLiteral("russian.lng")};
        for (const catalogs::CatalogueInfo &c : catalogs::kCatalogues)
            files << QLatin1String(c.schemaFile);
        for (const QString &f : files)
            QVERIFY(QFile::copy(QStringLiteral(CATALOG_SOURCE_DIR "/data/") + f, prog->filePath(f)));
        // Set after the copies, so the program directory already holds every file a form may look
        // up.
        platform::setProgramDir(prog->path());

        // Four catalogues with their tables, states and the lists of the default values of new books.
        templates = std::make_unique<QTemporaryDir>();
        // Each alias first points at its template folder. CheckDatabase must succeed there,
        // because the STATES inserts below need its tables.
        for (int i = 0; i < 4; ++i) {
            const QString alias = QLatin1String(kAliases[i]);
            platform::db::setAliasFolder(alias, templates->filePath(alias));
            QVERIFY(CheckDatabase(QLatin1String(kSchemas[i]), alias, false, false));
            // The three rows are the states the tests rely on. Lookup rows choose ids 2 and 3,
            // checkAndPack deletes every id above 3 to keep them, and a three-item look-up count
            // is expected afterwards.
            for (const char *state : {"На месте", "Выдана", "Утеряна"})
                exec(alias, QStringLiteral("INSERT INTO \"STATES\" (\"%1\") VALUES (?)").arg(QLatin1String(kStateFields[i])),
                     {QString::fromUtf8(state)});
        }
        // Each of the six book tables gets three names suffixed with the table name, for example
        // "Second 'quoted' Formats". The names hold a quote, a percent sign and underscores, and
        // are bound as parameters. The Combo rows then expect four items: an empty one and these
        // three.
        const QStringList tables = {"Formats", "Binding", "Condition", "PubPlace", "PubOrg", "Languages"};
        for (const QString &t : tables)
            for (const char *name : {"Первый", "Second 'quoted'", "100% _x_"})
                exec(catalogs::catalogueAlias(catalogs::kBooks), QStringLiteral("INSERT INTO \"%1\" (\"Name\") VALUES (?)").arg(t),
                     {QString::fromUtf8(name) + QLatin1Char(' ') + t});
    }

    // Unhooks the secret store and program directory; the scripted UI service stays installed.
    void cleanupTestCase()
    {
        platform::setSecretStore(nullptr);
        platform::setProgramDir(QString());
    }

    // Empties the scripted answers, requests and handler, makes the keyring available again and
    // deletes the registry and alias files. Each test therefore starts with no stored settings and
    // no aliases beyond those re-registered below.
    void init()
    {
        ui.requests.clear();
        ui.answers.clear();
        ui.handler = nullptr;
        keyring.available = true;
        keyring.secrets.clear();
        QFile::remove(registryPath());
        QFile::remove(platform::db::aliasFilePath());
        // Removes both possible ex-libris picture files, so a picture saved by one test is never
        // seen by the next.
        for (const char *type : {".png", ".bmp"})
            QFile::remove(kit::ExlibPicturePath(QLatin1String(type)));
        CurLanguage = QStringLiteral("english.lng");
        std::fill(std::begin(CheckOnLoad), std::end(CheckOnLoad), true);
        std::fill(std::begin(PackOnCheck), std::end(PackOnCheck), false);
        // Each test gets its own copy of the catalogues built once.
        folders = std::make_unique<QTemporaryDir>();
        for (int i = 0; i < 4; ++i) {
            QDir().mkpath(folder(i));
            QVERIFY(QFile::copy(platform::db::folderDatabaseFile(templates->filePath(QLatin1String(kAliases[i]))),
                                platform::db::folderDatabaseFile(folder(i))));
            // Re-registers each alias at the fresh copy. This also rebuilds the alias file deleted
            // above.
            platform::db::setAliasFolder(QLatin1String(kAliases[i]), folder(i));
        }
        // Leaves the registry holding a language value, so forms open in English even though the
        // file was just deleted.
        platform::Settings settings;
        settings.WriteString(QStringLiteral("CurLanguage"), QStringLiteral("english.lng"));
    }

    // SplashForm is pointed at a stack splash window in checkAndPack; clearing it keeps the global
    // from dangling after that window is gone.
    void cleanup()
    {
        SplashForm = nullptr;
    }

    // Every value of the dialog: stored, shown, changed through its control, written with its
    // type on OK and shown again at the next opening.
    void valuesRoundTrip_data()
    {
        // name is the setting, control the child's object name, change how the control is driven
        // and page the page shown before driving it (0 means no switch). stored is written
        // beforehand; changed is expected back from the store after OK.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("control");
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("page");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("changed");

        // Boolean settings on plain check boxes: each starts false and one click makes it true.
        const struct {
            const char *name, *control;
        } boxes[] = {
            {"BookInfo", "ChkInfo"}, {"BookContent", "ChkContent"}, {"BookNote", "ChkNote"}, {"BookPlace", "chkPlace"},
            {"VideoInfo", "chkVInfo"}, {"VideoContent", "chkVContent"}, {"VideoNote", "chkVNote"},
            {"VideoPlace", "chkVPlace"}, {"CDInfo", "chkCDInfo"}, {"CDContent", "chkCDContent"},
            {"CDNote", "chkCDNote"}, {"AddQuery", "chkAddQuery"}, {"AddEmpty", "chkAddEmpty"},
            {"CheckOnLoadBook", "chkOnLoadBook"}, {"CheckOnLoadVideo", "chkOnLoadVideo"},
            {"CheckOnLoadCD", "chkOnLoadCD"}, {"CheckOnLoadComp", "chkOnLoadComp"}, {"PackOnCheckBook", "chkBPack"},
            {"PackOnCheckVideo", "chkVPack"}, {"PackOnCheckCD", "chkCDPack"}, {"PackOnCheckComp", "chkCompPack"},
            {"OutFirst", "chkOutFirst"}, {"AddSprQuery", "chkAddSpr"}, {"CreateDesktopShortcut", "chkShortcut"},
            {"UseProxyAut", "chkProxyAut"},
        };
        // All check boxes are reached on page 0 as far as ShowPage is concerned; a box inside a
        // closed group is opened in the test itself.
        for (const auto &b : boxes)
            QTest::newRow(b.name) << b.name << b.control << Change::Click << 0 << QVariant(false) << QVariant(true);
        // Check groups start true; one click on the caption box turns them false.
        const struct {
            const char *name, *control;
        } groups[] = {{"ShowAddBookInfo", "ChkGrpInfo"}, {"ShowAddVideoInfo", "ChkGrpVInfo"},
                      {"ShowAddCDInfo", "chkGrpCDInfo"}, {"UseProxy", "chkUseProxy"}};
        for (const auto &g : groups)
            QTest::newRow(g.name) << g.name << g.control << Change::Group << 0 << QVariant(true) << QVariant(false);
        // Text settings start with non-ASCII characters and a percent sign, and end with a quote
        // and underscores. These cover passing text through unchanged in both directions.
        const struct {
            const char *name, *control;
        } edits[] = {{"BReportPath", "eBReportPath"}, {"VReportPath", "eVReportPath"},
                     {"BookFiles", "eBookFilesPath"}, {"BookCollectAuthorStr", "Edit1"},
                     {"CDDBPort", "eCDDBPort"}, {"HTTPPort", "eHTTPPort"}, {"CGIPath", "eHTTPCGIPath"},
                     {"ProxyServer", "eProxyServer"}, {"ProxyPort", "eProxyPort"}, {"ProxyUser", "eProxyUser"}};
        for (const auto &e : edits)
            QTest::newRow(e.name) << e.name << e.control << Change::Text << 0
                                  << QVariant(QStringLiteral("/old/«путь» 50%")) << QVariant(QStringLiteral("/new/'x'_y"));
        // Colours are stored as integers. The change goes through a scripted colour answer
        // converted with kit::ColorToQColor.
        const struct {
            const char *name, *control;
        } colors[] = {{"OutBookColor", "ColorBtn"}, {"OutVideoColor", "ColorBtn1"},
                      {"OutAudioColor", "ColorBtn2"}, {"OutDataColor", "ColorBtn3"}};
        for (const auto &c : colors)
            QTest::newRow(c.name) << c.name << c.control << Change::Color << 0 << QVariant(0x00FF00) << QVariant(0x123456);
        // Default-value combos backed by the book tables filled in initTestCase.
        const struct {
            const char *name, *control, *table;
        } combos[] = {{"DefFormats", "cmbFormats", "Formats"},       {"DefBinding", "cmbBinding", "Binding"},
                      {"DefCondition", "cmbCondition", "Condition"}, {"DefPubPlace", "cmbPubPlace", "PubPlace"},
                      {"DefPubOrg", "cmbPubOrg", "PubOrg"},          {"DefLanguages", "cmbLanguages", "Languages"}};
        // The stored text differs from the table row only in letter case. The test expects the
        // combo to select that row anyway and compares in lower case.
        for (const auto &c : combos)
            QTest::newRow(c.name) << c.name << c.control << Change::Combo << 0
                                  << QVariant(QStringLiteral("первый ") + QLatin1String(c.table)) // case ignored
                                  << QVariant(QStringLiteral("100% _x_ ") + QLatin1String(c.table));
        // State look-ups, one per catalogue, each on its own page; the values are STATES row ids.
        const struct {
            const char *name, *control;
            int page;
        } lookups[] = {{"DefaultBookState", "cmbBState", 1}, {"DefaultVideoState", "cmbVState", 3},
                       {"DefaultCDState", "cmbCDState", 4}, {"DefaultDataState", "cmbDataState", 5}};
        // Ids 2 and 3 both exist among the three rows inserted per catalogue.
        for (const auto &l : lookups)
            QTest::newRow(l.name) << l.name << l.control << Change::Lookup << l.page << QVariant(2) << QVariant(3);
        // Value 0 maps to rbAuthors0 and 2 to rbAuthors2; choosing 2 must also enable Edit1.
        QTest::newRow("BookCollectAuthors") << "BookCollectAuthors" << "rgBookAuthors" << Change::Radio << 0
                                            << QVariant(0) << QVariant(2);
        // CDDBServer is the current server text; CDDBServers is the newline-separated list of
        // servers. Both are driven through the same editable combo.
        QTest::newRow("CDDBServer") << "CDDBServer" << "cbCDDBServer" << Change::Server << 0
                                    << QVariant(QStringLiteral("one.example")) << QVariant(QStringLiteral("two.example"));
        // The list row types c.example into the combo and expects it appended as a third line,
        // giving "a.example\nb.example\nc.example".
        QTest::newRow("CDDBServers") << "CDDBServers" << "cbCDDBServer" << Change::Server << 0
                                     << QVariant(QStringLiteral("a.example\nb.example"))
                                     << QVariant(QStringLiteral("a.example\nb.example\nc.example"));
        // 0 selects the CDDB protocol and 1 HTTP; clicking rbProtHTTP moves the stored value from
        // 0 to 1.
        QTest::newRow("CDDBProt") << "CDDBProt" << "rbProtHTTP" << Change::Protocol << 0 << QVariant(0) << QVariant(1);
        // Switching the combo to russian.lng must be what OK stores.
        QTest::newRow("CurLanguage") << "CurLanguage" << "LangBox" << Change::Language << 0
                                     << QVariant(QStringLiteral("english.lng")) << QVariant(QStringLiteral("russian.lng"));
        // The three font rows share one button and one scripted font answer.
        QTest::newRow("FontName") << "FontName" << "bFont" << Change::Font << 0
                                  << QVariant(QStringLiteral("DejaVu Sans")) << QVariant(QStringLiteral("DejaVu Serif"));
        QTest::newRow("FontSize") << "FontSize" << "bFont" << Change::Font << 0 << QVariant(9) << QVariant(11);
        // FontStyle packs bold as 1 and italic as 2, so 3 means both; the test reads the form's
        // font in that encoding.
        QTest::newRow("FontStyle") << "FontStyle" << "bFont" << Change::Font << 0 << QVariant(0) << QVariant(3);
        // The picture page is 2; no picture is stored before, and choosing a PNG must store
        // ".png".
        QTest::newRow("ExlibImageType") << "ExlibImageType" << "Button1" << Change::Picture << 2
                                        << QVariant(QString()) << QVariant(QStringLiteral(".png"));
        // The reader command holds a quoted program path followed by %1. Only the quoted part is
        // replaced when a new program is picked.
        QTest::newRow("BookReader") << "BookReader" << "bReaderPath" << Change::Reader << 1
                                    << QVariant(QStringLiteral("\"/opt/old reader\" %1"))
                                    << QVariant(QStringLiteral("\"/opt/new reader\" %1"));
    }

    void valuesRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, control);
        QFETCH(Change, change);
        QFETCH(int, page);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, changed);
        // The row's setting must exist in the settings catalogue and be marked as shown in the
        // dialog; its type decides how it is written and read back.
        const catalogs::SettingInfo *info = catalogs::findSetting(name);
        QVERIFY(info && info->inDialog);

        // Writes the value with the setting's declared type: booleans as bools, integers as
        // integers, everything else as a string.
        auto write = [&](const QVariant &v) {
            platform::Settings s;
            switch (info->type) {
            case catalogs::SettingType::Bool: s.WriteBool(name, v.toBool()); break;
            case catalogs::SettingType::Integer: s.WriteInteger(name, v.toInt()); break;
            default: s.WriteString(name, v.toString()); break;
            }
        };
        write(stored);

        {
            TOptionShared sh = shared();
            TOptionForm form(sh);
            // The form must first report exactly the value written, before any control is touched.
            QCOMPARE(form.Value(name), stored);
            QWidget *w = child<QWidget>(&form, control.toLatin1().constData());
            // Page 0 is where the form opens, so ShowPage is called only for other pages.
            if (page)
                form.ShowPage(page);
            switch (change) {
            case Change::Click: {
                auto *box = qobject_cast<QCheckBox *>(w);
                QCOMPARE(box->isChecked(), stored.toBool());
                // A box inside an unchecked group cannot be clicked: the group is checked here.
                for (auto *g : form.findChildren<TCheckGroupBox *>())
                    if (g->isAncestorOf(box) && !g->Checked())
                        g->CaptionBox()->click();
                // After the group is open, one click flips the box from false to true.
                box->click();
                break;
            }
            case Change::Group: {
                auto *g = qobject_cast<TCheckGroupBox *>(w);
                QCOMPARE(g->Checked(), stored.toBool());
                g->CaptionBox()->click();
                break;
            }
            // The line edit must show the stored text exactly, and the new text is set without any
            // key events.
            case Change::Text:
                QCOMPARE(qobject_cast<QLineEdit *>(w)->text(), stored.toString());
                qobject_cast<QLineEdit *>(w)->setText(changed.toString());
                break;
            // The scripted colour answer is queued before the click, so the colour request the
            // button raises takes it.
            case Change::Color: {
                auto *btn = qobject_cast<kit::TColorBtn *>(w);
                QCOMPARE(int(btn->ButtonColor()), stored.toInt());
                platform::UiAnswer a;
                a.color = kit::ColorToQColor(changed.toInt());
                ui.push(a);
                btn->click();
                break;
            }
            // Four items means the empty entry plus the three rows inserted for that table in
            // initTestCase.
            case Change::Combo: {
                auto *c = qobject_cast<QComboBox *>(w);
                QCOMPARE(c->count(), 4); // the empty item and the three rows
                QCOMPARE(c->currentText().toLower(), stored.toString().toLower());
                c->setCurrentIndex(c->findText(changed.toString()));
                break;
            }
            // The state look-up must be enabled, since the catalogue's STATES table is readable.
            case Change::Lookup: {
                auto *l = qobject_cast<TStateLookup *>(w);
                QVERIFY(l->isEnabled());
                QCOMPARE(l->Value(), stored);
                const int index = l->findData(changed);
                QVERIFY(index >= 0);
                l->setCurrentIndex(index);
                // QComboBox emits activated only on user interaction, so it is emitted by hand
                // after setCurrentIndex.
                emit l->activated(index);
                form.ShowPage(0); // leaving the page takes the value over
                break;
            }
            // The stored value picks which radio button must already be checked.
            case Change::Radio: {
                auto *r = child<QRadioButton>(&form, stored.toInt() == 0 ? "rbAuthors0" : "rbAuthors2");
                QVERIFY(r->isChecked());
                child<QRadioButton>(&form, changed.toInt() == 2 ? "rbAuthors2" : "rbAuthors0")->click();
                QVERIFY(child<QLineEdit>(&form, "Edit1")->isEnabled());
                break;
            }
            // For the single server the combo must show the stored text, which is then replaced.
            // For the list, the two stored lines become two items, and typing c.example must add a
            // third line to CDDBServers.
            case Change::Server: {
                auto *c = qobject_cast<QComboBox *>(w);
                if (name == QLatin1String("CDDBServer")) {
                    QCOMPARE(c->currentText(), stored.toString());
                    c->setEditText(changed.toString());
                } else {
                    QCOMPARE(c->count(), 2);
                    c->setEditText(QStringLiteral("c.example"));
                }
                break;
            }
            // With CDDBProt 0, CDDB is checked, and only the CDDB port is enabled. Clicking HTTP
            // must swap which port edit is enabled.
            case Change::Protocol:
                QVERIFY(child<QRadioButton>(&form, "rbProtCDDB")->isChecked());
                QVERIFY(!child<QLineEdit>(&form, "eHTTPPort")->isEnabled());
                QVERIFY(child<QLineEdit>(&form, "eCDDBPort")->isEnabled());
                qobject_cast<QRadioButton *>(w)->click();
                QVERIFY(child<QLineEdit>(&form, "eHTTPPort")->isEnabled());
                QVERIFY(!child<QLineEdit>(&form, "eCDDBPort")->isEnabled());
                break;
            // activated is emitted by hand, as for the look-up, because setCurrentIndex alone does
            // not emit it.
            case Change::Language: {
                auto *c = qobject_cast<QComboBox *>(w);
                QCOMPARE(c->currentText(), stored.toString());
                const int index = c->findText(changed.toString());
                c->setCurrentIndex(index);
                emit c->activated(index);
                break;
            }
            // Reads the form's current font in the setting's own encoding. FontStyle is bold as 1
            // plus italic as 2, so stored 0 means neither; after setting both, the expected value
            // is 3.
            case Change::Font: {
                QFont f = form.font();
                QCOMPARE(name == QLatin1String("FontName") ? QVariant(f.family())
                         : name == QLatin1String("FontSize") ? QVariant(f.pointSize())
                                                             : QVariant((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0)),
                         stored);
                if (name == QLatin1String("FontName"))
                    f.setFamily(changed.toString());
                else if (name == QLatin1String("FontSize"))
                    f.setPointSize(changed.toInt());
                else {
                    f.setBold(true);
                    f.setItalic(true);
                }
                // The chosen font is queued as the answer to the font request the bFont click
                // raises.
                platform::UiAnswer a;
                a.font = f;
                ui.push(a);
                qobject_cast<QPushButton *>(w)->click();
                break;
            }
            // A 40x20 blue PNG is saved among the test's folders, and its path is queued as the
            // file dialog's answer. The picture label must then hold a pixmap.
            case Change::Picture: {
                QImage img(40, 20, QImage::Format_RGB32);
                img.fill(Qt::blue);
                const QString file = folders->filePath(QStringLiteral("mark.png"));
                QVERIFY(img.save(file));
                ui.pushText(file);
                qobject_cast<QPushButton *>(w)->click();
                QVERIFY(!child<QLabel>(&form, "Image1")->pixmap().isNull());
                break;
            }
            // Picking "/opt/new reader" must give "\"/opt/new reader\" %1". The file request must
            // start in "/opt/old reader", the path between the quotes of the stored command.
            case Change::Reader:
                QCOMPARE(child<QLineEdit>(&form, "eBookReader")->text(), stored.toString());
                ui.pushText(QStringLiteral("/opt/new reader"));
                qobject_cast<QPushButton *>(w)->click();
                // The file dialog started at the program found between the quotes.
                QCOMPARE(ui.requests.last().dir, QStringLiteral("/opt/old reader"));
                break;
            }
            // OK must accept the dialog with no message shown, which the check after the block
            // confirms.
            child<QPushButton>(&form, "cmdOk")->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        // Any message shown while the form was open fails the row, and the messages are printed.
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('\n'))));

        // Written with its type.
        platform::RegistryStore store;
        // Settings live under this catalog key in the registry store.
        const QString key = platform::Settings::catalogKey();
        // Integers must be stored as DWORD values; booleans and strings are both expected as
        // string values.
        const platform::RegType expectedType = info->type == catalogs::SettingType::Integer ? platform::RegType::Dword
                                                                                           : platform::RegType::String;
        QCOMPARE(store.valueType(key, name), expectedType);
        platform::Settings s;
        QVariant now;
        switch (info->type) {
        // Each fallback differs from the expected value (the opposite bool, -12345, "missing"), so
        // a value that was never written cannot pass the comparison.
        case catalogs::SettingType::Bool: now = s.ReadBool(name, !changed.toBool()); break;
        case catalogs::SettingType::Integer: now = s.ReadInteger(name, -12345); break;
        default: now = s.ReadString(name, QStringLiteral("missing")); break;
        }
        const QVariant expected = changed;
        QCOMPARE(now, expected);
        // Choosing the picture must also have saved it at the ex-libris path for ".png".
        if (change == Change::Picture)
            QVERIFY(!QImage(kit::ExlibPicturePath(QStringLiteral(".png"))).isNull());
        // Every value of the dialog was written by the one OK.
        for (const catalogs::SettingInfo &x : catalogs::settingsCatalogue())
            if (x.inDialog && x.name != platform::Settings::ProxyPassName)
                QVERIFY2(store.valueExists(key, x.name), qPrintable(x.name));

        // Shown again at the next opening.
        TOptionShared sh = shared();
        // A fresh form over the same store must show the changed value.
        TOptionForm again(sh);
        QCOMPARE(again.Value(name), expected);
    }

    // Close keeps the store and the alias file as they were, whatever was changed.
    void closeWritesNothing()
    {
        // Writes one value, so the registry file exists and its snapshot below is not empty.
        platform::Settings().WriteBool(QStringLiteral("AddQuery"), true);
        // Snapshots the registry and alias files byte for byte, so any write at all shows up as a
        // difference.
        const QByteArray registry = fileBytes(registryPath());
        const QByteArray aliases = fileBytes(platform::db::aliasFilePath());
        QVERIFY(!registry.isEmpty());
        {
            TOptionShared sh = shared();
            TOptionForm form(sh);
            // The changes span a check box, an alias folder, the proxy password and a check group.
            // None of them may reach the registry, the alias file or the keyring.
            child<QCheckBox>(&form, "chkAddQuery")->click();
            child<QLineEdit>(&form, "BookDir")->setText(folders->filePath(QStringLiteral("elsewhere")));
            child<QLineEdit>(&form, "eProxyPass")->setText(QStringLiteral("secret"));
            child<TCheckGroupBox>(&form, "ChkGrpInfo")->CaptionBox()->click();
            // Close must end the dialog as Rejected.
            child<QPushButton>(&form, "cmdClose")->click();
            QCOMPARE(form.result(), int(QDialog::Rejected));
        }
        QCOMPARE(fileBytes(registryPath()), registry);
        QCOMPARE(fileBytes(platform::db::aliasFilePath()), aliases);
        // The password typed before Close must not have reached the keyring.
        QVERIFY(keyring.secrets.isEmpty());
    }

    // A setting that keeps a short string takes whatever is typed or pasted; a longer text is
    // refused on OK (its page shown, the box in focus, the text left), nothing is written; the
    // longest that fits is stored whole.
    void longSettingRefused_data()
    {
        // box is the edit to fill. setting, when not empty, names the setting that the
        // 255-character retry must store.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("setting");
        // These rows check only the refusal, then reject the dialog.
        for (const char *b : {"Edit1", "eHTTPCGIPath", "eProxyServer", "eProxyUser"})
            QTest::newRow(b) << QString(b) << QString();
        // This row also checks that a text of exactly 255 characters is accepted and stored whole.
        QTest::newRow("eProxyServer stored") << "eProxyServer" << "ProxyServer";
    }
    void longSettingRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, setting);
        const QByteArray registry = fileBytes(registryPath());
        TOptionShared sh = shared();
        TOptionForm form(sh);
        form.show();
        auto *edit = child<QLineEdit>(&form, box.toLatin1().constData());
        // Repeats the chunk until it reaches at least 256 characters, then cuts it to exactly 256.
        // Every character lies in the basic plane, so QString size and character count agree.
        QString text;
        while (text.size() < 256)
            text += QStringLiteral("/Путь «x» 50%_");
        text.truncate(256);
        edit->setText(QString());
        edit->insert(text); // as a paste
        // The edit must keep all 256 characters, so the limit is not enforced by a maximum length
        // on the edit.
        QCOMPARE(edit->text(), text);
        // Clears earlier requests, so the messages compared next come only from this OK.
        ui.requests.clear();
        child<QPushButton>(&form, "cmdOk")->click();
        // The message must give the actual length, 256, against the limit of 255.
        QCOMPARE(ui.messages(),
                 QStringList{QStringLiteral("The text is 256 characters long; this setting keeps at most 255. Shorten it.")});
        QVERIFY(form.result() != int(QDialog::Accepted));
        // The form was shown, so the edit is visible only if OK switched to its page.
        QVERIFY(edit->isVisible());
        QCOMPARE(edit->text(), text);
        // The refused OK must not have written anything.
        QCOMPARE(fileBytes(registryPath()), registry);
        // Rows without a setting stop here; reject closes the dialog that OK left open.
        if (setting.isEmpty()) {
            form.reject();
            return;
        }
        // Shortening to the first 255 characters must let the same OK go through.
        edit->setText(text.left(255));
        ui.requests.clear();
        child<QPushButton>(&form, "cmdOk")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(platform::Settings().ReadString(setting, QString()), text.left(255));
    }

    // A changed start-up flag reaches the main window's variable at once.
    void startUpFlagsAreShared()
    {
        // No OK is pressed in this test; the changes must reach the arrays while the form is open.
        TOptionShared sh = shared();
        TOptionForm form(sh);
        // init left every start-up flag true and every pack flag false. The CD entry is index 2
        // and the computer media entry index 3.
        QVERIFY(CheckOnLoad[2]);
        child<QCheckBox>(&form, "chkOnLoadCD")->click();
        child<QCheckBox>(&form, "chkCompPack")->click();
        QVERIFY(!CheckOnLoad[2]);
        QVERIFY(PackOnCheck[3]);
        // reject closes the form without saving, yet the arrays keep the new values.
        form.reject();
    }

    // The dialog switches language at once; the main window follows when the dialog has closed,
    // with OK or not.
    void languageSwitch_data()
    {
        // ok chooses whether the dialog ends with OK or with Close after the language switch.
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("close") << false;
    }

    // The dialog is opened through the main window, so the main window's own retranslation can be
    // checked afterwards.
    void languageSwitch()
    {
        QFETCH(bool, ok);
        TMainForm main;
        main.CurLanguage = QStringLiteral("english.lng");
        // Starts the main window in English, so its first catalogue action shows the English name.
        main.TranslateForm();
        QCOMPARE(main.acDLL[0]->text(), QStringLiteral("Book catalogue"));
        bool seen = false;
        // Runs while the dialog is open, in place of the modal loop.
        auto use = [&](TOptionForm &form) {
            auto *close = child<QPushButton>(&form, "cmdClose");
            auto *tree = child<TMenuTreeView>(&form, "MenuTreeView1");
            QCOMPARE(close->text(), QStringLiteral("&Close"));
            QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("General"));
            auto *lang = child<QComboBox>(&form, "LangBox");
            const int index = lang->findText(QStringLiteral("russian.lng"));
            lang->setCurrentIndex(index);
            emit lang->activated(index);
            // Choosing russian.lng must retranslate the open dialog at once: button, tree and
            // title.
            QCOMPARE(close->text(), QString::fromUtf8("&Закрыть"));
            QCOMPARE(tree->topLevelItem(0)->text(0), QString::fromUtf8("Общее"));
            QCOMPARE(form.windowTitle(), QString::fromUtf8("Настройки"));
            // The main window's language string must change before the dialog closes.
            QCOMPARE(main.CurLanguage, QStringLiteral("russian.lng"));
            seen = true;
            if (ok)
                child<QPushButton>(&form, "cmdOk")->click();
            else
                close->click();
        };
        // execOptions replaces the modal exec, so the dialog is driven synchronously; the form's
        // result is returned as exec would return it.
        TMainForm::execOptions = [&](TOptionForm &form) {
            use(form);
            return form.result();
        };
        // Opens the options dialog the way the menu does.
        main.mOptionsClick();
        // execOptions is static, so the ordinary modal exec is put back for later tests.
        TMainForm::execOptions = [](TOptionForm &form) { return form.exec(); };
        QVERIFY(seen);
        // The main window retranslates after the dialog closes, whichever button closed it.
        QCOMPARE(main.acDLL[0]->text(), QString::fromUtf8("Каталог книг"));
        // Only OK stores the new language; after Close the registry keeps english.lng.
        QCOMPARE(platform::Settings().ReadString(QStringLiteral("CurLanguage"), QString()),
                 ok ? QStringLiteral("russian.lng") : QStringLiteral("english.lng"));
    }

    // With english.lng no Cyrillic text is left on any control of the dialog.
    void englishEverywhere()
    {
        // The form opens in english.lng, which init stored.
        TOptionShared sh = shared();
        TOptionForm form(sh);
        // Matches any character in the Unicode Cyrillic block U+0400 to U+04FF.
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        QStringList left;
        // Records the object name and text of every control that still shows Cyrillic, so a
        // failure lists them all.
        auto look = [&](QObject *o, const QString &text) {
            if (text.contains(cyrillic))
                left << o->objectName() + QStringLiteral(": ") + text;
        };
        look(&form, form.windowTitle());
        for (QAbstractButton *b : form.findChildren<QAbstractButton *>())
            look(b, b->text());
        for (QLabel *l : form.findChildren<QLabel *>())
            look(l, l->text());
        for (QGroupBox *g : form.findChildren<QGroupBox *>())
            look(g, g->title());
        // Tree items are not QObjects, so hits among them are reported under the form's name.
        for (QTreeWidgetItemIterator it(child<TMenuTreeView>(&form, "MenuTreeView1")); *it; ++it)
            look(&form, (*it)->text(0));
        // Memo1's text is checked with the rest, as a whole.
        look(&form, child<QPlainTextEdit>(&form, "Memo1")->toPlainText());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
        // The memo must have text, so the Cyrillic check on it does not pass on an empty box.
        QVERIFY(!child<QPlainTextEdit>(&form, "Memo1")->toPlainText().isEmpty());
    }

    // Pages of catalogues whose plug-in was not found (or whose alias is missing) are hidden and
    // absent from the tree; OK touches only the aliases of the catalogues shown.
    void missingCatalogues_data()
    {
        // found gives plug-in presence per catalogue in kAliases order: books, video, CD, computer
        // media. dropAlias names an alias deleted before the form opens. tree lists the expected
        // entries in pre-order.
        QTest::addColumn<QList<bool>>("found");
        QTest::addColumn<QString>("dropAlias");
        QTest::addColumn<QStringList>("tree");
        // With books absent, Ex-libris goes with Books, as the "no books" row shows.
        const QStringList all = {"General", "Books", "Ex-libris", "Video", "Audio", "Computer media", "Plug-ins", "Thanks"};
        QTest::newRow("all") << QList<bool>{true, true, true, true} << QString() << all;
        QTest::newRow("disks only") << QList<bool>{false, false, false, true} << QString()
                                    << QStringList{"General", "Computer media", "Plug-ins", "Thanks"};
        QTest::newRow("no books") << QList<bool>{false, true, true, true} << QString()
                                  << QStringList{"General", "Video", "Audio", "Computer media", "Plug-ins", "Thanks"};
        // The video plug-in is found here, yet deleting its alias must still hide the Video page.
        QTest::newRow("video alias missing") << QList<bool>{true, true, true, true} << catalogs::catalogueAlias(catalogs::kVideo)
                                             << QStringList{"General", "Books", "Ex-libris", "Audio", "Computer media",
                                                            "Plug-ins", "Thanks"};
    }

    // Every folder edit gets a new path, and after OK only the catalogues whose pages are shown
    // may have moved.
    void missingCatalogues()
    {
        QFETCH(QList<bool>, found);
        QFETCH(QString, dropAlias);
        QFETCH(QStringList, tree);
        // Deletes the alias from the alias file created in init.
        if (!dropAlias.isEmpty())
            platform::db::deleteAlias(dropAlias);
        const QString elsewhere = folders->filePath(QStringLiteral("moved"));
        TOptionShared sh = shared({found[0], found[1], found[2], found[3]});
        {
            TOptionForm form(sh);
            QCOMPARE(treeTexts(child<TMenuTreeView>(&form, "MenuTreeView1")), tree);
            const char *edits[4] = {"BookDir", "VideoDir", "CDDir", "DataDir"};
            const char *pages[4] = {"Books", "Video", "Audio", "Computer media"};
            for (int i = 0; i < 4; ++i) {
                auto *e = child<QLineEdit>(&form, edits[i]);
                // A folder edit is enabled exactly when its catalogue's page is in the tree.
                QCOMPARE(e->isEnabled(), tree.contains(QLatin1String(pages[i])));
                // Disabled edits are changed too, so that OK writing a hidden catalogue's alias
                // would show below.
                e->setText(elsewhere + QString::number(i));
            }
            child<QPushButton>(&form, "cmdOk")->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        const char *pages[4] = {"Books", "Video", "Audio", "Computer media"};
        for (int i = 0; i < 4; ++i) {
            const QString alias = QLatin1String(kAliases[i]);
            // A shown catalogue must have moved to its new folder. A deleted alias must stay
            // absent, read as an empty folder. Any other catalogue keeps its per-test folder.
            const QString expected = tree.contains(QLatin1String(pages[i])) ? elsewhere + QString::number(i)
                                     : alias == dropAlias                     ? QString()
                                                                              : folder(i);
            QCOMPARE(platform::db::aliasFolder(alias), expected);
        }
    }

    // An alias folder that is empty, relative or cannot be created is refused with a message
    // naming it, and nothing at all is written.
    void aliasFolderRefused_data()
    {
        // dir is typed into VideoDir; shown is the single message expected. The word FILE in both
        // is replaced at run time by the path of a plain file.
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << QStringLiteral("No folder is given for the catalogue \"Video\".");
        // A string of spaces counts as no folder, the same as an empty one.
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("No folder is given for the catalogue \"Video\".");
        QTest::newRow("relative") << QStringLiteral("data/video")
                                  << QStringLiteral("The folder \"data/video\" of the catalogue \"Video\" must be a full path.");
        // A folder below a regular file cannot be created, which gives the third refusal.
        QTest::newRow("under a file") << QStringLiteral("FILE/sub")
                                      << QStringLiteral("The folder \"FILE/sub\" of the catalogue \"Video\" cannot be created.");
    }

    void aliasFolderRefused()
    {
        QFETCH(QString, dir);
        QFETCH(QString, shown);
        // Creates the empty plain file that the FILE placeholder stands for.
        const QString file = folders->filePath(QStringLiteral("plain.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        dir.replace(QStringLiteral("FILE"), file);
        shown.replace(QStringLiteral("FILE"), file);
        // Snapshots both files, so that nothing at all being written can be checked below.
        const QByteArray registry = fileBytes(registryPath());
        const QByteArray aliases = fileBytes(platform::db::aliasFilePath());
        TOptionShared sh = shared();
        TOptionForm form(sh);
        // Changing an unrelated setting first checks that a refused folder also holds back every
        // other value.
        child<QCheckBox>(&form, "chkAddQuery")->click();
        child<QLineEdit>(&form, "VideoDir")->setText(dir);
        child<QPushButton>(&form, "cmdOk")->click();
        QCOMPARE(ui.messages(), QStringList{shown});
        QVERIFY(form.result() != int(QDialog::Accepted));
        QCOMPARE(fileBytes(registryPath()), registry);
        QCOMPARE(fileBytes(platform::db::aliasFilePath()), aliases);

        // The same rule outside the dialog.
        QString problem;
        // SetAliasDir must refuse the same folder outside the dialog, fill in a reason and leave
        // the alias file untouched.
        QVERIFY(!SetAliasDir(catalogs::catalogueAlias(catalogs::kVideo), dir, &problem));
        QVERIFY(!problem.isEmpty());
        QCOMPARE(fileBytes(platform::db::aliasFilePath()), aliases);
    }

    void aliasFolderCreatedAndAdded()
    {
        // The nested path ends with a slash and does not exist yet.
        const QString fresh = folders->filePath(QStringLiteral("new/deeper/"));
        // SetAliasDir must create the folders and add an alias that was not registered before.
        QVERIFY(SetAliasDir(QStringLiteral("OtherDB"), fresh));
        QVERIFY(QFileInfo(fresh).isDir());
        // The stored folder is the cleaned path, so the trailing slash is gone.
        QCOMPARE(GetAliasDir(QStringLiteral("OtherDB")), QDir::cleanPath(fresh));
        // An alias that was never registered reads back as an empty string.
        QCOMPARE(GetAliasDir(QStringLiteral("NoSuchDB")), QString());
        // The other aliases are untouched.
        QCOMPARE(GetAliasDir(catalogs::catalogueAlias(catalogs::kBooks)), folder(0));
    }

    // Check rebuilds a table of the catalogue, pack compacts it; each shows its status on the
    // splash window.
    void checkAndPack_data()
    {
        // n is the catalogue index, button the Check or Pack button, pack which action it is, and
        // status the text the splash window must show last.
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("pack");
        QTest::addColumn<QString>("status");
        // The four arrays follow kAliases order.
        const char *checks[4] = {"cmdBCheck", "cmdVCheck", "cmdCDCheck", "cmdDataCheck"};
        const char *packs[4] = {"cmdBPack", "cmdVPack", "cmdCDPack", "cmdDataPack"};
        const char *checkStatus[4] = {"Checking the book tables...", "Checking the video tables...",
                                      "Checking the CD tables...", "Checking the computer media tables..."};
        const char *packStatus[4] = {"Packing the book tables...", "Packing the video tables...",
                                     "Packing the CD tables...", "Packing the computer media tables..."};
        // Two rows per catalogue: its check button and its pack button.
        for (int i = 0; i < 4; ++i) {
            QTest::newRow(checks[i]) << i << checks[i] << false << checkStatus[i];
            QTest::newRow(packs[i]) << i << packs[i] << true << packStatus[i];
        }
    }

    void checkAndPack()
    {
        QFETCH(int, n);
        QFETCH(QString, button);
        QFETCH(bool, pack);
        QFETCH(QString, status);
        const QString alias = QLatin1String(kAliases[n]);
        // For packing, 300 rows of 25 characters are added and then deleted, leaving pages on the
        // SQLite free list. The three original rows, ids 1 to 3, survive the DELETE.
        if (pack) {
            // Rows deleted leave free pages that packing gives back.
            for (int r = 0; r < 300; ++r)
                exec(alias, QStringLiteral("INSERT INTO \"STATES\" (\"%1\") VALUES (?)").arg(QLatin1String(kStateFields[n])),
                     {QString(25, QLatin1Char('x'))});
            exec(alias, QStringLiteral("DELETE FROM \"STATES\" WHERE \"ID\" > 3"));
            // Confirms the free list is non-empty before packing, so its being zero afterwards
            // means something.
            QVERIFY(scalar(alias, QStringLiteral("PRAGMA freelist_count")).toInt() > 0);
        } else {
            // For checking, the STATES table is dropped, so the check has a table to rebuild.
            exec(alias, QStringLiteral("DROP TABLE \"STATES\""));
        }
        // The splash window lives on the stack and is published through the global SplashForm;
        // cleanup clears the pointer after the test.
        TSplashForm splash;
        SplashForm = &splash;
        TOptionShared sh = shared();
        TOptionForm form(sh);
        // Page index of each catalogue; page 2 belongs to Ex-libris, so the catalogue pages are 1,
        // 3, 4 and 5.
        const int pages[4] = {1, 3, 4, 5};
        form.ShowPage(pages[n]);
        child<QPushButton>(&form, button.toLatin1().constData())->click();
        // Packing must show no message. Checking must show exactly one, which names the rebuilt
        // STATES table.
        if (pack)
            QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('\n'))));
        else // the dropped table is named as made anew
            QVERIFY2(ui.messages().size() == 1 && ui.messages().first().contains(QStringLiteral("STATES")),
                     qPrintable(ui.messages().join(QLatin1Char('\n'))));
        // The status must be the catalogue-specific text, and the splash window must be hidden
        // again afterwards.
        QCOMPARE(splash.lblInit->text(), status);
        QVERIFY(splash.isHidden());
        // After packing, the free list must be empty. After checking, STATES must exist again with
        // no rows, since the query returns 0 only when it runs and finds none.
        if (pack)
            QCOMPARE(scalar(alias, QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
        else
            QCOMPARE(scalar(alias, QStringLiteral("SELECT COUNT(*) FROM \"STATES\"")).toInt(), 0);
        // The page's state look-up reads the table again afterwards.
        const char *lookups[4] = {"cmbBState", "cmbVState", "cmbCDState", "cmbDataState"};
        // The look-up must read the table again: three rows survive packing, while the rebuilt
        // table is empty.
        QCOMPARE(child<TStateLookup>(&form, lookups[n])->count(), pack ? 3 : 0);
    }

    // A catalogue whose check fails shows why, and the dialog goes on.
    void checkFailureIsShown()
    {
        // Removes the schema file of catalogue 2 from the program folder, so its check has no
        // schema to read.
        QVERIFY(QFile::remove(prog->filePath(QLatin1String(kSchemas[2]))));
        TOptionShared sh = shared();
        TOptionForm form(sh);
        // The click must return normally, and the dialog stays open.
        child<QPushButton>(&form, "cmdCDCheck")->click();
        // Restores the schema before any assertion, so a failing comparison, which returns early,
        // cannot leave later tests without it.
        QVERIFY(QFile::copy(QStringLiteral(CATALOG_SOURCE_DIR "/data/") + QLatin1String(kSchemas[2]), prog->filePath(QLatin1String(kSchemas[2]))));
        QCOMPARE(ui.messages().size(), 1);
        // The single message must name cddb.ini.
        QVERIFY(ui.messages().at(0).contains(QStringLiteral("cddb.ini")));
    }

    // The proxy password goes to the keyring only and is never shown; without a keyring the
    // dialog says that it was not kept.
    void proxyPassword_data()
    {
        // keyringThere sets the keyring's availability; shown is the exact list of messages
        // expected after OK.
        QTest::addColumn<bool>("keyringThere");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("keyring") << true << QStringList();
        QTest::newRow("no keyring") << false
                                    << QStringList{"The proxy password was not saved: no desktop keyring is available."};
    }

    // Enables the proxy and authentication, types a password, presses OK, then opens the dialog a
    // second time with a password already stored.
    void proxyPassword()
    {
        QFETCH(bool, keyringThere);
        QFETCH(QStringList, shown);
        // The keyring reports Unavailable for every call when this is false.
        keyring.available = keyringThere;
        {
            TOptionShared sh = shared();
            TOptionForm form(sh);
            // The proxy group starts unchecked, and authentication off keeps the password box
            // disabled, so both are switched on first.
            child<TCheckGroupBox>(&form, "chkUseProxy")->CaptionBox()->click();
            child<QCheckBox>(&form, "chkProxyAut")->click();
            QVERIFY(child<QLineEdit>(&form, "eProxyPass")->isEnabled());
            child<QLineEdit>(&form, "eProxyPass")->setText(QStringLiteral("s3cret"));
            child<QPushButton>(&form, "cmdOk")->click();
        }
        QCOMPARE(ui.messages(), shown);
        // The keyring holds the password only when it was available; otherwise nothing was stored
        // under the name.
        QCOMPARE(keyring.secrets.value(platform::Settings::ProxyPassName), keyringThere ? QStringLiteral("s3cret") : QString());
        // The password text must appear nowhere in the registry file, not even under another name.
        QVERIFY(!fileBytes(registryPath()).contains("s3cret"));
        // No registry value may exist under the password's setting name either.
        QVERIFY(!platform::RegistryStore().valueExists(platform::Settings::catalogKey(), platform::Settings::ProxyPassName));
        // Never shown again; an empty box keeps the stored one.
        keyring.available = true;
        // A password already stored must not be shown in the box.
        keyring.secrets.insert(platform::Settings::ProxyPassName, QStringLiteral("kept"));
        {
            TOptionShared sh = shared();
            TOptionForm form(sh);
            QVERIFY(child<QLineEdit>(&form, "eProxyPass")->text().isEmpty());
            // The box must mask its text.
            QCOMPARE(child<QLineEdit>(&form, "eProxyPass")->echoMode(), QLineEdit::Password);
            child<QPushButton>(&form, "cmdOk")->click();
        }
        // OK with the box left empty must keep the stored password rather than clear it.
        QCOMPARE(keyring.secrets.value(platform::Settings::ProxyPassName), QStringLiteral("kept"));
    }

    // The proxy group switches its contents; the user and password follow authentication.
    void proxyGroupKeepsAuthenticationState()
    {
        // Only the enabled states are checked; reject ends the test without saving.
        TOptionShared sh = shared();
        TOptionForm form(sh);
        auto *group = child<TCheckGroupBox>(&form, "chkUseProxy");
        auto *server = child<QLineEdit>(&form, "eProxyServer");
        auto *user = child<QLineEdit>(&form, "eProxyUser");
        // Nothing about the proxy is stored after init, so the group starts unchecked and its
        // contents disabled.
        QVERIFY(!group->Checked());
        QVERIFY(!server->isEnabled());
        group->CaptionBox()->click();
        QVERIFY(server->isEnabled());
        // The server follows the group, but the user name also needs authentication.
        QVERIFY(!user->isEnabled()); // authentication is off
        child<QCheckBox>(&form, "chkProxyAut")->click();
        QVERIFY(user->isEnabled());
        form.reject();
    }

    // Pictures Qt can read are taken; a metafile or a file that is no picture is refused.
    void exlibPicture_data()
    {
        // file is the name to create, content its bytes, and shownStart the expected beginning of
        // the one message. FILE in shownStart is replaced by the full path.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shownStart");
        // A file with a .wmf name holding these four bytes must be refused as unusable.
        QTest::newRow("wmf") << QStringLiteral("logo.wmf") << QByteArray("\xD7\xCD\xC6\x9A", 4)
                             << QStringLiteral("FILE cannot be used");
        // A .png name over plain text must be refused as no picture at all.
        QTest::newRow("not a picture") << QStringLiteral("logo.png") << QByteArray("plain text")
                                       << QStringLiteral("FILE is not a picture");
    }

    // The refused file must change neither the stored picture type nor the shown picture.
    void exlibPicture()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, shownStart);
        const QString path = folders->filePath(file);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        TOptionShared sh = shared();
        TOptionForm form(sh);
        // The file path is queued as the answer to the file request that Button1 raises.
        ui.pushText(path);
        child<QPushButton>(&form, "Button1")->click();
        QCOMPARE(ui.messages().size(), 1);
        // replace changes shownStart in place before startsWith compares; a failure prints the
        // actual message.
        QVERIFY2(ui.messages().at(0).startsWith(shownStart.replace(QStringLiteral("FILE"), path)),
                 qPrintable(ui.messages().at(0)));
        // The picture type stays the empty string that init left.
        QCOMPARE(form.Value(QStringLiteral("ExlibImageType")).toString(), QString());
        QVERIFY(child<QLabel>(&form, "Image1")->pixmap().isNull());
    }

    // A stored BMP picture must be shown, removed by Button2, and its type saved as empty on OK.
    void exlibPictureCleared()
    {
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        // Saves the picture at the ex-libris path for ".bmp", the type stored next.
        QVERIFY(img.save(kit::ExlibPicturePath(QStringLiteral(".bmp"))));
        platform::Settings().WriteString(QStringLiteral("ExlibImageType"), QStringLiteral(".bmp"));
        {
            TOptionShared sh = shared();
            TOptionForm form(sh);
            QVERIFY(!child<QLabel>(&form, "Image1")->pixmap().isNull());
            // Button2 must clear the shown picture at once.
            child<QPushButton>(&form, "Button2")->click();
            QVERIFY(child<QLabel>(&form, "Image1")->pixmap().isNull());
            child<QPushButton>(&form, "cmdOk")->click();
        }
        // The fallback "x" must not come back: the setting must exist and hold an empty string.
        QCOMPARE(platform::Settings().ReadString(QStringLiteral("ExlibImageType"), QStringLiteral("x")), QString());
    }

    // A server name with a line break would break the one-per-line list: refused.
    void cddbServerWithLineBreakRefused()
    {
        // Snapshots the registry so the refused OK can be shown to write nothing.
        const QByteArray registry = fileBytes(registryPath());
        TOptionShared sh = shared();
        TOptionForm form(sh);
        auto *server = child<QComboBox>(&form, "cbCDDBServer");
        // Puts a two-line name straight into the combo's line edit.
        server->lineEdit()->setText(QStringLiteral("a.example\nb.example"));
        // If the line edit has already removed the break, there is nothing to refuse, and the test
        // is skipped rather than passed.
        if (!server->currentText().contains(QLatin1Char('\n')))
            QSKIP("the line edit drops line breaks itself");
        child<QPushButton>(&form, "cmdOk")->click();
        // Exactly this one message must be shown.
        QCOMPARE(ui.messages(), QStringList{"A CDDB server name cannot contain a line break."});
        QCOMPARE(fileBytes(registryPath()), registry);
    }

    // The state look-ups keep a default that is not in the table; the lists of the default values
    // of new books are not emptied when the books catalogue cannot be read.
    void unreadableListsKeepTheirValues()
    {
        // A stored publisher and a state id 77 that is not in the table must both survive an OK.
        platform::Settings s;
        s.WriteString(QStringLiteral("DefPubOrg"), QStringLiteral("Kept publisher"));
        s.WriteInteger(QStringLiteral("DefaultBookState"), 77);
        // Dropping PubOrg makes the publisher list unreadable.
        exec(catalogs::catalogueAlias(catalogs::kBooks), QStringLiteral("DROP TABLE \"PubOrg\""));
        {
            TOptionShared sh = shared();
            TOptionForm form(sh);
            // The book state look-up must be disabled while its stored id is not in STATES.
            QVERIFY(!child<TStateLookup>(&form, "cmbBState")->isEnabled());
            // Visiting page 1 and leaving it on OK must not replace the stored state.
            form.ShowPage(1);
            child<QPushButton>(&form, "cmdOk")->click();
        }
        // Neither the unreadable list nor the unmatched look-up may overwrite its stored value.
        QCOMPARE(s.ReadString(QStringLiteral("DefPubOrg"), QString()), QStringLiteral("Kept publisher"));
        QCOMPARE(s.ReadInteger(QStringLiteral("DefaultBookState"), 0), 77);
    }

    // The thanks and plug-in entries show their pages; a double click on an entry runs it.
    void navigation()
    {
        // Tree entries are found by their English text, which init's language setting provides.
        TOptionShared sh = shared();
        TOptionForm form(sh);
        auto *tree = child<TMenuTreeView>(&form, "MenuTreeView1");
        // The form opens on page 0.
        QCOMPARE(form.CurrentPage(), 0);
        const struct {
            const char *text;
            int page;
        } entries[] = {{"Ex-libris", 2}, {"Plug-ins", 7}, {"Thanks", 6}, {"Audio", 4}, {"General", 0}};
        for (const auto &e : entries) {
            // MatchRecursive also finds nested entries; each text must occur exactly once.
            const auto found = tree->findItems(QLatin1String(e.text), Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);
            tree->setCurrentItem(found.first());
            QCOMPARE(form.CurrentPage(), e.page);
        }
        // The plug-in page shows its grid with the language's headers.
        tree->setCurrentItem(tree->findItems(QStringLiteral("Plug-ins"), Qt::MatchExactly).first());
        auto *grid = form.findChild<QTableWidget *>(QStringLiteral("PlugGrid"));
        // The grid's first header must be in the current language.
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Plug-in"));
        // The form's video action must also switch to the video page, 3.
        form.mTabVideo->trigger();
        QCOMPARE(form.CurrentPage(), 3);
    }

    // The font dialog offers only the sizes the forms are laid out for; a chosen font refits
    // the navigation tree; the dialog opens centred on the screen at its own size, 645 by 494,
    // every page whole in the usual font, and carries its help context. A 12-point bold font
    // makes no page grow the dialog (a page that no longer fits scrolls), and it reopens at its
    // size.
    void fontSizesTreeAndPlacement()
    {
        // Holding the form in a unique_ptr lets it be destroyed before the second opening.
        TOptionShared sh = shared();
        auto dialog = std::make_unique<TOptionForm>(sh);
        TOptionForm &form = *dialog;
        form.show();
        // Waits until the window is exposed, so its size and frame geometry are final.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The dialog must open at exactly 645 by 494.
        QCOMPARE(form.size(), QSize(645, 494));
        auto *tree = child<TMenuTreeView>(&form, "MenuTreeView1");
        // Selects each tree entry in turn and processes events so the page is laid out before the
        // check runs.
        auto eachPage = [&](const std::function<void(const QString &)> &check) {
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                tree->setCurrentItem(*it);
                QApplication::processEvents();
                check((*it)->text(0));
            }
        };
        eachPage([&](const QString &page) {
            // Every page must sit in a QScrollArea and, in the usual font, show neither scroll
            // bar.
            auto *scroll = qobject_cast<QScrollArea *>(form.PageControl1->currentWidget());
            QVERIFY(scroll);
            QVERIFY2(!scroll->verticalScrollBar()->isVisible() && !scroll->horizontalScrollBar()->isVisible(),
                     qPrintable(page));
        });
        const QRect screen = form.screen()->availableGeometry();
        // The frame's centre must lie within 40 pixels of the centre of the available screen area,
        // measured as Manhattan distance.
        QVERIFY((form.frameGeometry().center() - screen.center()).manhattanLength() <= 40);
        // The form must carry help context 1015.
        QCOMPARE(platform::helpContextOf(&form), 1015);
        // A 12-point bold copy of the form's font is queued as the font dialog's answer.
        QFont big = form.font();
        big.setPointSize(12);
        big.setBold(true);
        platform::UiAnswer a;
        a.font = big;
        ui.push(a);
        // Clears earlier requests, so the button's font request is the only one recorded.
        ui.requests.clear();
        child<QPushButton>(&form, "bFont")->click();
        QCOMPARE(ui.requests.size(), 1);
        QCOMPARE(ui.requests.first().kind, platform::UiRequest::Font);
        // The font request must offer exactly the sizes 8 through 12.
        QCOMPARE(ui.requests.first().sizes, (QList<int>{8, 9, 10, 11, 12}));
        QCOMPARE(form.font().pointSize(), 12);
        QApplication::processEvents(); // the new minimum width laid out
        // Every entry of the tree shows its whole text in the new font.
        const QFontMetrics fm(tree->font());
        // Each entry's left edge, which includes its indentation, plus its text width must fit
        // inside the viewport.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            QVERIFY2(tree->visualItemRect(*it).left() + fm.horizontalAdvance((*it)->text(0)) <= tree->viewport()->width(),
                     qPrintable((*it)->text(0)));
        // With the big font, no page may grow the dialog; a page that no longer fits scrolls
        // instead.
        eachPage([&](const QString &page) {
            QVERIFY2(form.size() == QSize(645, 494),
                     qPrintable(QStringLiteral("%1: %2x%3").arg(page).arg(form.width()).arg(form.height())));
        });
        form.reject();
        // The first form is destroyed before the second opens.
        dialog.reset();
        TOptionForm again(sh);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // The reopened dialog must again be 645 by 494.
        QCOMPARE(again.size(), QSize(645, 494));
        again.reject();
    }
};

// Creates the application object and runs every private slot as a test. Because the class is
// declared in this file, the moc output is included below.
QTEST_MAIN(TestOptionForm)
#include "test_option_form.moc"
