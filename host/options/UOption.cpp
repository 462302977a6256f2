/*
 * Builds the options dialog and carries settings between the stored settings, the dialog's
 * controls and the main window. Pages sit in a stacked widget whose order follows the Page enum; a
 * QMenu of actions whose "Tag" property holds a page index is mirrored by a TMenuTreeView as the
 * navigation tree. All values live in m_values, keyed by setting name: LoadOptions fills it from
 * platform::Settings and pushes it into the controls, check boxes write back at once, and the
 * other controls are taken on OK before SaveOptions writes everything. The state look-ups hold a
 * database connection only for the catalogue page shown, which PageControl1Change renews on every
 * page switch. The constructor must run buildPages before FormCreate, and FormCreate loads the
 * values twice around translate.
 */
#include "host/options/UOption.h"

#include "catalogs/Catalogues.h"
#include "catalogs/SettingsCatalogue.h"
#include "host/schema/DatabaseCheck.h"
#include "host/options/CheckGroupBox.h"
#include "host/options/MenuTreeView.h"
#include "host/artwork/Splash.h"
#include "host/schema/TableBuilder.h"
#include "host/options/UPlugGrid.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/notes/Exlibris.h"
#include "kit/controls/TableCombo.h"
#include "kit/controls/FormFont.h"
#include "kit/controls/Language.h"
#include "kit/controls/colorbtn.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/Help.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/db/Aliases.h"
#include "platform/db/Collation.h"
#include "platform/db/Connection.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QEvent>
#include <QGroupBox>
#include <QLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace host {

namespace {

// Page indexes; each menu entry's Tag names its page.
enum Page { pgGeneral = 0, pgBooks = 1, pgExlib = 2, pgVideo = 3, pgCD = 4, pgData = 5, pgThanks = 6, pgPlugins = 7 };

// The page of each catalogue (1..4) and the shown field of its state table.
constexpr int kCataloguePage[4] = {pgBooks, pgVideo, pgCD, pgData};
// Indexed by catalogue number minus one; each entry is the column of the STATES table that the
// page's TStateLookup shows and sorts by.
const char *const kStateField[4] = {"Name", "State", "Name", "Name"};
// Message ids for the splash status while catalogue n is packed, indexed n-1; a full check uses
// the catalogue's own statusId instead.
const char *const kPackStatus[4] = {"MFP2", "MFP3", "MFP4", "MFP5"};

// The books tables of the default values of new books, with their settings names.
struct DefaultCombo {
    // Table name handed to kit::FillComboFromTable when the list is filled from the books
    // database.
    const char *table;
    // Setting name whose stored text picks the current entry, and which OK writes back only if the
    // lists could be read.
    const char *setting;
    // Pointer to member, so one table serves building (the combo is assigned through it), filling,
    // and taking the value on OK.
    QComboBox *TOptionForm::*combo;
};
// buildBooksPage assigns the combos by position, so entry i must line up with defNames[i] and
// defLabels[i] there.
const DefaultCombo kDefaultCombos[] = {
    {"Formats", "DefFormats", &TOptionForm::cmbFormats},
    {"Binding", "DefBinding", &TOptionForm::cmbBinding},
    {"Condition", "DefCondition", &TOptionForm::cmbCondition},
    {"PubPlace", "DefPubPlace", &TOptionForm::cmbPubPlace},
    {"PubOrg", "DefPubOrg", &TOptionForm::cmbPubOrg},
    {"Languages", "DefLanguages", &TOptionForm::cmbLanguages},
};

// Check boxes that copy their state into their value at once.
struct BoolBox {
    // Setting name stored in m_values; it is also compared with the catalogue info names to update
    // the main window's flags.
    const char *setting;
    // The box is read in LoadOptions and its clicked signal writes the value, so these settings
    // need no work on OK.
    QCheckBox *TOptionForm::*box;
};
// Loaded by LoadOptions and connected in connectValues; the CheckOnLoad and PackOnCheck entries
// also reach m_shared as soon as they are clicked.
const BoolBox kBoolBoxes[] = {
    {"BookInfo", &TOptionForm::ChkInfo},          {"BookContent", &TOptionForm::ChkContent},
    {"BookNote", &TOptionForm::ChkNote},          {"BookPlace", &TOptionForm::chkPlace},
    {"VideoInfo", &TOptionForm::chkVInfo},        {"VideoContent", &TOptionForm::chkVContent},
    {"VideoNote", &TOptionForm::chkVNote},        {"VideoPlace", &TOptionForm::chkVPlace},
    {"CDInfo", &TOptionForm::chkCDInfo},          {"CDContent", &TOptionForm::chkCDContent},
    {"CDNote", &TOptionForm::chkCDNote},          {"AddQuery", &TOptionForm::chkAddQuery},
    {"AddEmpty", &TOptionForm::chkAddEmpty},      {"AddSprQuery", &TOptionForm::chkAddSpr},
    {"OutFirst", &TOptionForm::chkOutFirst},      {"CreateDesktopShortcut", &TOptionForm::chkShortcut},
    {"CheckOnLoadBook", &TOptionForm::chkOnLoadBook}, {"CheckOnLoadVideo", &TOptionForm::chkOnLoadVideo},
    {"CheckOnLoadCD", &TOptionForm::chkOnLoadCD}, {"CheckOnLoadComp", &TOptionForm::chkOnLoadComp},
    {"PackOnCheckBook", &TOptionForm::chkBPack},  {"PackOnCheckVideo", &TOptionForm::chkVPack},
    {"PackOnCheckCD", &TOptionForm::chkCDPack},   {"PackOnCheckComp", &TOptionForm::chkCompPack},
    {"UseProxyAut", &TOptionForm::chkProxyAut},
};

// Same idea as BoolBox for TCheckGroupBox, whose checked state is read through Checked() and set
// through SetChecked().
struct GroupBox {
    const char *setting;
    TCheckGroupBox *TOptionForm::*box;
};
// UseProxy is also written again from chkUseProxy on OK, so both paths give the same value.
const GroupBox kGroupBoxes[] = {
    {"ShowAddBookInfo", &TOptionForm::ChkGrpInfo},
    {"ShowAddVideoInfo", &TOptionForm::ChkGrpVInfo},
    {"ShowAddCDInfo", &TOptionForm::chkGrpCDInfo},
    {"UseProxy", &TOptionForm::chkUseProxy},
};

// Edits whose text OK takes over.
struct TextEdit {
    // Setting whose string LoadOptions shows in the edit and OK takes back from it.
    const char *setting;
    QLineEdit *TOptionForm::*edit;
};
// Several of these edits get literal texts when built; LoadOptions overwrites them with the stored
// values.
const TextEdit kTextEdits[] = {
    {"BReportPath", &TOptionForm::eBReportPath}, {"VReportPath", &TOptionForm::eVReportPath},
    {"BookFiles", &TOptionForm::eBookFilesPath}, {"BookReader", &TOptionForm::eBookReader},
    {"BookCollectAuthorStr", &TOptionForm::Edit1}, {"CDDBPort", &TOptionForm::eCDDBPort},
    {"HTTPPort", &TOptionForm::eHTTPPort},       {"CGIPath", &TOptionForm::eHTTPCGIPath},
    {"ProxyServer", &TOptionForm::eProxyServer}, {"ProxyPort", &TOptionForm::eProxyPort},
    {"ProxyUser", &TOptionForm::eProxyUser},
};

// Indexed like m_colors: LoadOptions sets each button's colour from its setting and OK stores the
// button colour back as an int.
const char *const kColorSettings[4] = {"OutBookColor", "OutVideoColor", "OutAudioColor", "OutDataColor"};
// Indexed by catalogue number minus one, matching m_lookups, for reading and storing each default
// state id.
const char *const kStateSettings[4] = {"DefaultBookState", "DefaultVideoState", "DefaultCDState", "DefaultDataState"};

// Captions are UTF-8 literals, so they go through fromUtf8; names use S instead.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Setting, table and message names are plain ASCII, so Latin-1 conversion is enough.
QString S(const char *name)
{
    return QString::fromLatin1(name);
}

// Returns the same pointer, so a widget can be created, named and assigned in one expression.
template <class W>
W *named(W *w, const char *name)
{
    // Other names are derived from these, e.g. each page's scroll area takes its page's name plus
    // "Scroll".
    w->setObjectName(QLatin1String(name));
    return w;
}

QPushButton *button(const char *name, const char *caption)
{
    return named(new QPushButton(u(caption)), name);
}

QCheckBox *check(const char *name, const char *caption)
{
    return named(new QCheckBox(u(caption)), name);
}

QLabel *label(const char *name, const char *caption)
{
    return named(new QLabel(u(caption)), name);
}

QLineEdit *edit(const char *name)
{
    return named(new QLineEdit, name);
}

QComboBox *dropDown(const char *name)
{
    // Every default-value list is a fixed choice from its table; typed text is not allowed.
    auto *c = named(new QComboBox, name);
    c->setEditable(false);
    // With this policy and a minimum of 8 characters a long entry does not widen the page.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
    return c;
}

TCheckGroupBox *checkGroup(const char *name, const char *caption)
{
    // TCheckGroupBox takes its title through SetCaption.
    auto *g = named(new TCheckGroupBox, name);
    g->SetCaption(u(caption));
    return g;
}

// A row of edit and browse button.
QHBoxLayout *pathRow(QLineEdit *e, QPushButton *b)
{
    // Stretch 1 on the edit lets the browse button keep its natural width.
    auto *row = new QHBoxLayout;
    row->addWidget(e, 1);
    row->addWidget(b);
    return row;
}

// The check boxes of a detail group, perRow to a row.
void fillGroup(TCheckGroupBox *group, std::initializer_list<QCheckBox *> boxes, int perRow)
{
    // The grid goes on the group's Contents() widget; with no margins the boxes line up with the
    // title. Four boxes at perRow 2 land at (0,0), (0,1), (1,0), (1,1); three at perRow 3 make one
    // row.
    auto *grid = new QGridLayout(group->Contents());
    grid->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (QCheckBox *b : boxes) {
        grid->addWidget(b, i / perRow, i % perRow);
        ++i;
    }
}

// The state look-up and the colour of overdue items of a catalogue page.
QGridLayout *stateRow(QLabel *stateLabel, QComboBox *lookup, QLabel *colorLabel, QPushButton *color)
{
    auto *g = new QGridLayout;
    // The buddy lets the label's mnemonic move focus to the look-up.
    stateLabel->setBuddy(lookup);
    g->addWidget(stateLabel, 0, 0);
    g->addWidget(lookup, 0, 1);
    g->addWidget(colorLabel, 0, 2);
    g->addWidget(color, 0, 3);
    // Only the look-up column grows, so the colour label and button stay compact on the right.
    g->setColumnStretch(1, 1);
    return g;
}

// The check and pack controls of a catalogue page.
struct CheckControls {
    QCheckBox *onLoad;
    QPushButton *check;
    QCheckBox *pack;
    QPushButton *packButton;
};

CheckControls checkControls(const char *onLoad, const char *checkButton, const char *pack, const char *packButton)
{
    // Each catalogue page gets the same four controls and captions; only the object names differ,
    // so connectValues can tell the pages apart by pointer.
    return {check(onLoad, "Проверка структуры таблиц при загрузке (рекомендуется)"),
            button(checkButton, "Проверить"), check(pack, "Сжимать таблицы при проверке"),
            button(packButton, "Сжать таблицы")};
}

QGridLayout *checkBlock(QCheckBox *onLoad, QPushButton *checkButton, QCheckBox *pack, QPushButton *packButton)
{
    // Two rows, each a check box with its button: check on load with "check", pack on check with
    // "pack".
    auto *g = new QGridLayout;
    g->addWidget(onLoad, 0, 0);
    g->addWidget(checkButton, 0, 1);
    g->addWidget(pack, 1, 0);
    g->addWidget(packButton, 1, 1);
    // Column 0 takes the extra width so the buttons stay at the right edge.
    g->setColumnStretch(0, 1);
    return g;
}

// One connection to a catalogue database file, removed again with the object.
class FolderConnection {
public:
    explicit FolderConnection(const QString &folder)
    {
        // The database file is derived from the folder; the check below refuses a blank folder or
        // a missing file before any connection is made.
        const QString file = platform::db::folderDatabaseFile(folder);
        // Throws std::runtime_error; every caller catches std::exception and disables or clears
        // its control rather than showing a half-filled list.
        if (folder.trimmed().isEmpty() || !QFileInfo::exists(file))
            throw std::runtime_error(QStringLiteral("No catalogue database in %1").arg(folder).toStdString());
        // A unique name per object lets several of these exist together without replacing each
        // other's connection.
        m_name = platform::db::uniqueConnectionName(QStringLiteral("OptionForm"));
        m_db = platform::db::openConnection(file, m_name, false);
    }
    ~FolderConnection()
    {
        // The handle is closed and reset before removeDatabase, because Qt expects no QSqlDatabase
        // copies of a connection to remain when it is removed.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Not copyable: a copy would hold a handle to a connection that the first destructor removes,
    // and both would remove the same name.
    FolderConnection(const FolderConnection &) = delete;
    FolderConnection &operator=(const FolderConnection &) = delete;
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The text of a font as the font label shows it.
QString fontText(const QFont &f)
{
    // A bold italic 10-point "Sans" gives "Sans,Bold,Italic,10".
    QString text = f.family();
    if (f.bold())
        text += QStringLiteral(",Bold");
    if (f.italic())
        text += QStringLiteral(",Italic");
    return text + QLatin1Char(',') + QString::number(f.pointSize());
}

// The text with %1, %2... replaced in one pass, so that a value holding "%2" stays as it is and
// a message may leave any of them out.
QString fillIn(const QString &text, const QStringList &values)
{
    // Only one digit after % is read: with values {"a%2","b"}, "%1 of %2" gives "a%2 of b", and
    // "%10" gives the first value followed by "0".
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            const int n = text.at(i + 1).digitValue();
            // %0 or a number past the values is kept as written, % included.
            if (n >= 1 && n <= values.size()) {
                out += values.at(n - 1);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

// --- state look-up -----------------------------------------------------------------------------

TStateLookup::TStateLookup(const QString &shownField, QWidget *parent) : QComboBox(parent), m_field(shownField)
{
    // The look-up only offers the states read from the database; no free text.
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
}

void TStateLookup::Connect(const QString &folder)
{
    // Clearing first means a repeated Connect replaces the items rather than adding to them.
    Disconnect();
    // Throws when the folder has no database; the exception leaves the method with the list empty
    // and m_connected false, since Disconnect already ran.
    FolderConnection conn(folder);
    // Column 1 is the state id, column 2 the shown field, quoted as an identifier; rows are sorted
    // by column 2 in dictionary order.
    const QString sql = QStringLiteral("SELECT \"ID\", %1 FROM \"STATES\" ORDER BY %2")
                            .arg(platform::db::quoteIdent(m_field), platform::db::dictionaryOrder(QStringLiteral("2")));
    const QList<QVariantList> rows = platform::db::SelectRows(conn.db(), sql);
    // Blocked so filling and the reset to no selection do not signal a change of the current item.
    const QSignalBlocker block(this);
    for (const QVariantList &row : rows)
        addItem(row.value(1).toString(), row.value(0).toInt());
    // Nothing is chosen until SetValue picks the stored id.
    setCurrentIndex(-1);
    // Connected lets takeLookups tell a real choice from an empty list; the database connection
    // itself is closed when conn goes out of scope.
    m_connected = true;
}

void TStateLookup::Disconnect()
{
    // Clearing would otherwise signal a change of the current item.
    const QSignalBlocker block(this);
    clear();
    m_connected = false;
}

QVariant TStateLookup::Value() const
{
    // An invalid QVariant means no choice, and every caller then keeps the stored value.
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

void TStateLookup::SetValue(int id)
{
    const QSignalBlocker block(this);
    // findData gives -1 for an id not in the list, leaving no selection rather than a wrong one.
    setCurrentIndex(findData(id));
}

// --- alias directories -------------------------------------------------------------------------

QString GetAliasDir(const QString &alias)
{
    // Trailing slashes are dropped but a lone root stays: "/data/books//" becomes "/data/books",
    // "/" stays "/".
    QString dir = platform::db::aliasFolder(alias);
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

// On refusal nothing is stored and, if asked, problem gets a message id that validate passes to
// message().
bool SetAliasDir(const QString &alias, const QString &directory, QString *problem)
{
    using platform::db::AliasFolderCheck;
    const AliasFolderCheck check = platform::db::checkAliasFolder(directory);
    if (check != AliasFolderCheck::Ok) {
        if (problem) {
            switch (check) {
            case AliasFolderCheck::Empty: *problem = QStringLiteral("AliasDirEmpty"); break;
            case AliasFolderCheck::Relative: *problem = QStringLiteral("AliasDirRelative"); break;
            // Any other failed check is reported as a folder that could not be created.
            default: *problem = QStringLiteral("AliasDirCreate"); break;
            }
        }
        return false;
    }
    // The folder is stored trimmed and in clean form, so "/a/./b/" becomes "/a/b".
    platform::db::setAliasFolder(alias, QDir::cleanPath(directory.trimmed()));
    return true;
}

// --- the dialog ------------------------------------------------------------------------------

constexpr int kOptionsHelpContext = 1015;

TOptionForm::TOptionForm(TOptionShared &shared, QWidget *parent) : QDialog(parent), m_shared(shared)
{
    setObjectName(QStringLiteral("OptionForm"));
    setWindowTitle(u("Настройки"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The language file follows the language chosen on the page (translate).
    const kit::TFormTexts texts = kit::AttachFormTexts(
        this, {QStringLiteral("Option"), QString(), QStringLiteral("\\n"), true, QStringLiteral("Language1")});
    // FormCaption1 and Language1 come from the attached texts; translate and message() use them
    // later.
    FormCaption1 = texts.Caption;
    Language1 = texts.Language;

    // All widgets and connections exist after this call, which FormCreate and the placement below
    // rely on.
    buildPages();
    platform::setHelpContext(this, kOptionsHelpContext);
    // The pages' minimum first, so that the size is final before the dialog is centred.
    if (layout())
        layout()->activate();
    // Resized after the layout is activated, so the size is the one the pages then get.
    resize(645, 494);
    // Centred on the screen until a placement is stored (that one then wins on the first show).
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Attached after the centring move, so a stored placement overrides it.
    platform::attachPlacement(this, QStringLiteral("Options"));
    // Last, because it fills controls that buildPages created and may hide pages.
    FormCreate();
}

TOptionForm::~TOptionForm() = default;

void TOptionForm::changeEvent(QEvent *event)
{
    // The base class handles the event first, so the new font is already set when the layouts are
    // invalidated.
    QDialog::changeEvent(event);
    // The nested layouts keep the sizes of the font before; measured again, the pages scroll
    // only when the new font needs it.
    if (event->type() == QEvent::FontChange)
        for (QLayout *l : findChildren<QLayout *>())
            l->invalidate();
}

QString TOptionForm::message(const char *id) const
{
    // Takes the text from the currently loaded language file, so a call after translate gives the
    // new language.
    return Language1->GetMessageText(QLatin1String(id));
}

// Every slot whose work can throw wraps its body in this, and cmdOkClick throws into it on
// purpose.
void TOptionForm::guarded(const std::function<void()> &work) { kit::Guarded(this, work); }

// The pages are added to PageControl1 in the order of the Page enum, so a menu Tag or Page value
// is directly a stack index.
void TOptionForm::buildPages()
{
    // The option menu: the navigation tree shows it; its Tags are page indexes.
    OptionMenu = named(new QMenu(this), "OptionMenu");
    // Each entry carries its page index in the "Tag" property; ShowPage, MenuTreeView1Click and
    // mTab1Click all read it back.
    auto entry = [this](QMenu *menu, const char *name, const char *caption, int tag) {
        auto *a = named(new QAction(u(caption), this), name);
        a->setProperty("Tag", tag);
        menu->addAction(a);
        return a;
    };
    mTab1 = entry(OptionMenu, "mTab1", "Общее", pgGeneral);
    mTabBooks = entry(OptionMenu, "mTabBooks", "Книги", pgBooks);
    // The exlibris entry sits in a submenu of the books entry, so the tree shows it as a child
    // node.
    auto *booksMenu = named(new QMenu(this), "mTabBooksMenu");
    mTabBooks->setMenu(booksMenu);
    mTabExlib = entry(booksMenu, "mTabExlib", "Экслибрис", pgExlib);
    mTabVideo = entry(OptionMenu, "mTabVideo", "Видео", pgVideo);
    mTabCD = entry(OptionMenu, "mTabCD", "Аудио", pgCD);
    mTabData = entry(OptionMenu, "mTabData", "Комп. носители", pgData);
    mPlugins = entry(OptionMenu, "mPlugins", "Plugins", pgPlugins);
    mDonate = entry(OptionMenu, "mDonate", "Отблагодарить", pgThanks);
    // The plugins entry has its own handler, which also refreshes the plugin grid after the page
    // is shown.
    for (QAction *a : {mTab1, mTabBooks, mTabExlib, mTabVideo, mTabCD, mTabData, mDonate})
        connect(a, &QAction::triggered, this, &TOptionForm::mTab1Click);
    connect(mPlugins, &QAction::triggered, this, [this] {
        guarded([this] {
            ShowPage(pgPlugins);
            mPluginsClick();
        });
    });

    MenuTreeView1 = named(new TMenuTreeView, "MenuTreeView1");
    // The tree is not expanded after each rebuild; HideMenu only concerns a mirrored menu bar.
    MenuTreeView1->MenuTreeViewOptions()->SetAutoFullExpand(false);
    MenuTreeView1->MenuTreeViewOptions()->SetHideMenu(true);
    PageControl1 = named(new QStackedWidget, "PageControl1");

    buildGeneralPage();
    buildBooksPage();
    buildExlibrisPage();
    buildVideoPage();
    buildAudioPage();
    buildDisksPage();
    buildThanksPage();
    buildPluginsPage();
    // The dialog keeps its size; a page that a large font makes larger than it scrolls.
    for (QWidget *page : {Tab1, TabBooks, TabExlib, TabVideo, TabCD, TabData, TabSheet1, TabPlugins}) {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // Resizable widget: the page takes the area's width, and a scroll bar only appears when
        // its minimum height is larger.
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        PageControl1->addWidget(scroll);
    }
    // Runs after every page is built, because it copies the page members into the per-catalogue
    // arrays.
    connectValues();
    // Built last, because it places MenuTreeView1 and PageControl1 into the splitter.
    buildFrame();
}

void TOptionForm::buildGeneralPage()
{
    Tab1 = named(new QWidget, "Tab1");
    {
        auto *paths = named(new QGroupBox(u("Путь к базам")), "GroupBox1");
        auto *grid = new QGridLayout(paths);
        const char *labels[4][2] = {{"lblBook", "Книги"}, {"lblVideo", "Видео"}, {"lblCD", "CD"}, {"lblData", "Data"}};
        const char *edits[4] = {"BookDir", "VideoDir", "CDDir", "DataDir"};
        const char *buttons[4] = {"SBookDir", "SVideoDir", "SCDDir", "SDataDir"};
        // Row i is catalogue i+1; the m_dir arrays keep that index for hideCatalogue, validate and
        // OK.
        for (int i = 0; i < 4; ++i) {
            m_dirLabels[i] = label(labels[i][0], labels[i][1]);
            m_dirEdits[i] = edit(edits[i]);
            m_dirButtons[i] = button(buttons[i], "Обзор...");
            m_dirLabels[i]->setBuddy(m_dirEdits[i]);
            grid->addWidget(m_dirLabels[i], i, 0);
            grid->addWidget(m_dirEdits[i], i, 1);
            grid->addWidget(m_dirButtons[i], i, 2);
            // One slot serves all four browse buttons; ButtonClick finds the edit by comparing the
            // sender.
            connect(m_dirButtons[i], &QPushButton::clicked, this, &TOptionForm::ButtonClick);
        }
        grid->setColumnStretch(1, 1);
        lblBook = m_dirLabels[0], lblVideo = m_dirLabels[1], lblCD = m_dirLabels[2], lblData = m_dirLabels[3];
        BookDir = m_dirEdits[0], VideoDir = m_dirEdits[1], CDDir = m_dirEdits[2], DataDir = m_dirEdits[3];
        SBookDir = m_dirButtons[0], SVideoDir = m_dirButtons[1], SCDDir = m_dirButtons[2], SDataDir = m_dirButtons[3];

        chkAddSpr = check("chkAddSpr", "Выдавать запрос на добавление в справочники");
        chkAddQuery = check("chkAddQuery", "Выдавать запрос на  добавление в название");
        chkAddEmpty = check("chkAddEmpty", "Всегда добавлять если название пустое");
        chkOutFirst = check("chkOutFirst", "С <контрольной датой> в начало списка");
        chkShortcut = check("chkShortcut", "Создать ярлык на рабочем столе");

        auto *lang = new QHBoxLayout;
        auto *Label1 = label("Label1", "Язык");
        LangBox = dropDown("LangBox");
        Label1->setBuddy(LangBox);
        lang->addWidget(Label1);
        lang->addWidget(LangBox, 1);
        // activated fires only on a user choice, so refilling the list in FormCreate does not
        // change the language.
        connect(LangBox, &QComboBox::activated, this, &TOptionForm::LangBoxChange);
        auto *font = new QHBoxLayout;
        bFont = button("bFont", "Шрифт ...");
        lFont = named(new QLabel, "lFont");
        font->addWidget(bFont);
        font->addWidget(lFont, 1);
        connect(bFont, &QPushButton::clicked, this, &TOptionForm::bFontClick);

        auto *v = new QVBoxLayout(Tab1);
        v->addWidget(paths);
        for (QCheckBox *c : {chkAddSpr, chkAddQuery, chkAddEmpty, chkOutFirst, chkShortcut})
            v->addWidget(c);
        v->addLayout(lang);
        v->addLayout(font);
        v->addStretch();
    }
}

void TOptionForm::buildBooksPage()
{
    TabBooks = named(new QWidget, "TabBooks");
    {
        ChkGrpInfo = checkGroup("ChkGrpInfo", " Отображать подробную информацию ");
        ChkInfo = check("ChkInfo", "Подробности");
        ChkContent = check("ChkContent", "Содержание");
        ChkNote = check("ChkNote", "Примечания");
        chkPlace = check("chkPlace", "Местоположение");
        fillGroup(ChkGrpInfo, {ChkInfo, ChkContent, ChkNote, chkPlace}, 2);
        const CheckControls cc = checkControls("chkOnLoadBook", "cmdBCheck", "chkBPack", "cmdBPack");
        chkOnLoadBook = cc.onLoad, cmdBCheck = cc.check, chkBPack = cc.pack, cmdBPack = cc.packButton;

        auto *Label2 = label("Label2", "Состояние по умолчанию");
        cmbBState = named(new TStateLookup(S(kStateField[0])), "cmbBState");
        // The book look-up is connected here; connectValues handles the other three from index 1
        // on, with the same logic.
        connect(cmbBState, &QComboBox::activated, this, [this] {
            const QVariant v = cmbBState->Value();
            // An invalid value means no choice, and the stored default is kept.
            if (v.isValid())
                m_values.insert(QStringLiteral("DefaultBookState"), v.toInt());
        });
        ColorBtn = named(new kit::TColorBtn, "ColorBtn");
        QGridLayout *look = stateRow(Label2, cmbBState, label("Label6", "Просроченные книги"), ColorBtn);

        rgBookAuthors = named(new QGroupBox(u(" В сборниках, в качестве автора указывать ")), "rgBookAuthors");
        auto *authors = new QHBoxLayout(rgBookAuthors);
        // The third button has no caption; it goes with Edit1, which rgBookAuthorsClick enables
        // only when that button is chosen.
        const char *items[3] = {"Название", "Серию", ""};
        for (int i = 0; i < 3; ++i) {
            rbAuthors[i] = named(new QRadioButton(u(items[i]), rgBookAuthors), i == 0 ? "rbAuthors0" : i == 1 ? "rbAuthors1" : "rbAuthors2");
            authors->addWidget(rbAuthors[i]);
            connect(rbAuthors[i], &QRadioButton::clicked, this, &TOptionForm::rgBookAuthorsClick);
        }
        Edit1 = edit("Edit1");
        authors->addWidget(Edit1, 1);

        auto *defaults = named(new QGroupBox(u("Значения по умолчанию")), "GroupBox2");
        auto *dg = new QGridLayout(defaults);
        const char *defLabels[6][2] = {{"Label13", "Формат издания"},   {"Label14", "Переплёт"},
                                       {"Label15", "Состояние издания"}, {"Label16", "Место издания"},
                                       {"Label17", "Издающая организация"}, {"Label18", "Язык издания"}};
        const char *defNames[6] = {"cmbFormats", "cmbBinding", "cmbCondition", "cmbPubPlace", "cmbPubOrg", "cmbLanguages"};
        // Two pairs to a row: i=3 lands at row 1, label in column 2, combo in column 3.
        for (int i = 0; i < 6; ++i) {
            QComboBox *c = dropDown(defNames[i]);
            // Stored through the pointer to member, so fillBookCombos and OK reach the same combo
            // through kDefaultCombos.
            this->*kDefaultCombos[i].combo = c;
            QLabel *l = label(defLabels[i][0], defLabels[i][1]);
            l->setBuddy(c);
            dg->addWidget(l, i / 2, (i % 2) * 2);
            dg->addWidget(c, i / 2, (i % 2) * 2 + 1);
        }
        dg->setColumnStretch(1, 1);
        dg->setColumnStretch(3, 1);

        auto *modPaths = named(new QGroupBox(u("Пути модуля")), "GroupBox3");
        auto *pg = new QGridLayout(modPaths);
        eBReportPath = edit("eBReportPath");
        cmdBRepoPath = button("cmdBRepoPath", "Обзор...");
        eBookFilesPath = edit("eBookFilesPath");
        cmdBookFiles = button("cmdBookFiles", "Обзор...");
        eBookReader = edit("eBookReader");
        bReaderPath = button("bReaderPath", "Обзор...");
        auto *Label19 = label("Label19", "Путь к отчетам");
        auto *Label20 = label("Label20", "Директория для эл. книг");
        Label20->setToolTip(QStringLiteral("%BookFiles%"));
        eBookFilesPath->setToolTip(QStringLiteral("%BookFiles%"));
        auto *Label21 = label("Label21", "Программа для чтения");
        QLabel *pathLabels[3] = {Label19, Label20, Label21};
        QLineEdit *pathEdits[3] = {eBReportPath, eBookFilesPath, eBookReader};
        QPushButton *pathButtons[3] = {cmdBRepoPath, cmdBookFiles, bReaderPath};
        for (int i = 0; i < 3; ++i) {
            pathLabels[i]->setBuddy(pathEdits[i]);
            pg->addWidget(pathLabels[i], i, 0);
            pg->addWidget(pathEdits[i], i, 1);
            pg->addWidget(pathButtons[i], i, 2);
        }
        pg->setColumnStretch(1, 1);
        connect(cmdBRepoPath, &QPushButton::clicked, this, &TOptionForm::ButtonClick);
        connect(cmdBookFiles, &QPushButton::clicked, this, &TOptionForm::ButtonClick);
        // The reader path picks a program file, not a folder, so it has its own handler.
        connect(bReaderPath, &QPushButton::clicked, this, &TOptionForm::bReaderPathClick);

        // The fullest page, closer set so that it fits the dialog in the usual font.
        for (QGroupBox *g : {static_cast<QGroupBox *>(ChkGrpInfo), rgBookAuthors, defaults, modPaths}) {
            if (QLayout *l = g->layout()) {
                l->setContentsMargins(6, 2, 6, 4);
                l->setSpacing(3);
            }
        }
        auto *checks = checkBlock(chkOnLoadBook, cmdBCheck, chkBPack, cmdBPack);
        checks->setVerticalSpacing(2);
        auto *v = new QVBoxLayout(TabBooks);
        v->setContentsMargins(4, 2, 4, 2);
        v->setSpacing(4);
        v->addWidget(ChkGrpInfo);
        v->addLayout(checks);
        v->addLayout(look);
        v->addWidget(rgBookAuthors);
        v->addWidget(defaults);
        v->addWidget(modPaths);
        v->addStretch();
    }
}

void TOptionForm::buildExlibrisPage()
{
    TabExlib = named(new QWidget, "TabExlib");
    {
        auto *Label5 = label("Label5", "Preview (130 X 130)");
        Image1 = named(new QLabel, "Image1");
        // Fixed at 130×130; setExlibPicture scales each picture to this size.
        Image1->setFixedSize(130, 130);
        Image1->setFrameShape(QFrame::Box);
        Image1->setAlignment(Qt::AlignCenter);
        auto *lblExl = label("lblExl", "ЭКСЛИБРИС");
        QFont big = lblExl->font();
        big.setBold(true);
        big.setPointSize(big.pointSize() + 6);
        lblExl->setFont(big);
        auto *Label3 = label("Label3", "Экслибрис - знак принадлежности книги владельцу. Выберите рисунок, "
                                       "который будет печататься в отчетах по книгам.");
        Label3->setWordWrap(true);
        auto *Label7 = label("Label7", "<Будет использоваться в отчетах>");
        // Plain text, so the angle brackets are shown instead of being read as markup.
        Label7->setTextFormat(Qt::PlainText);
        Button1 = button("Button1", "Выбрать");
        Button2 = button("Button2", "Очистить");
        connect(Button1, &QPushButton::clicked, this, &TOptionForm::Button1Click);
        connect(Button2, &QPushButton::clicked, this, &TOptionForm::Button2Click);

        auto *left = new QVBoxLayout;
        left->addWidget(Label5);
        left->addWidget(Image1);
        left->addWidget(Button1);
        left->addWidget(Button2);
        left->addStretch();
        auto *right = new QVBoxLayout;
        right->addWidget(lblExl);
        right->addWidget(Label3);
        right->addWidget(Label7);
        right->addStretch();
        auto *h = new QHBoxLayout(TabExlib);
        h->addLayout(left);
        h->addLayout(right, 1);
    }
}

void TOptionForm::buildVideoPage()
{
    TabVideo = named(new QWidget, "TabVideo");
    {
        ChkGrpVInfo = checkGroup("ChkGrpVInfo", " Отображать подробную информацию ");
        chkVInfo = check("chkVInfo", "Подробности");
        chkVContent = check("chkVContent", "Содержание");
        chkVNote = check("chkVNote", "Примечания");
        chkVPlace = check("chkVPlace", "Местоположение");
        fillGroup(ChkGrpVInfo, {chkVInfo, chkVContent, chkVNote, chkVPlace}, 2);
        const CheckControls cc = checkControls("chkOnLoadVideo", "cmdVCheck", "chkVPack", "cmdVPack");
        chkOnLoadVideo = cc.onLoad, cmdVCheck = cc.check, chkVPack = cc.pack, cmdVPack = cc.packButton;
        cmbVState = named(new TStateLookup(S(kStateField[1])), "cmbVState");
        ColorBtn1 = named(new kit::TColorBtn, "ColorBtn1");
        QGridLayout *look = stateRow(label("Label8", "Состояние по умолчанию"), cmbVState,
                                     label("Label9", "Просроченные позиции"), ColorBtn1);
        auto *paths = new QHBoxLayout;
        auto *Label10 = label("Label10", "Путь к отчетам");
        eVReportPath = edit("eVReportPath");
        cmdVRepoPath = button("cmdVRepoPath", "Обзор...");
        Label10->setBuddy(eVReportPath);
        paths->addWidget(Label10);
        paths->addLayout(pathRow(eVReportPath, cmdVRepoPath), 1);
        connect(cmdVRepoPath, &QPushButton::clicked, this, &TOptionForm::ButtonClick);
        auto *v = new QVBoxLayout(TabVideo);
        v->addWidget(ChkGrpVInfo);
        v->addLayout(checkBlock(chkOnLoadVideo, cmdVCheck, chkVPack, cmdVPack));
        v->addLayout(look);
        v->addLayout(paths);
        v->addStretch();
    }
}

void TOptionForm::buildAudioPage()
{
    TabCD = named(new QWidget, "TabCD");
    {
        const CheckControls cc = checkControls("chkOnLoadCD", "cmdCDCheck", "chkCDPack", "cmdCDPack");
        chkOnLoadCD = cc.onLoad, cmdCDCheck = cc.check, chkCDPack = cc.pack, cmdCDPack = cc.packButton;
        chkGrpCDInfo = checkGroup("chkGrpCDInfo", " Отображать подробную информацию ");
        chkCDInfo = check("chkCDInfo", "Подробности");
        chkCDContent = check("chkCDContent", "Содержание");
        chkCDNote = check("chkCDNote", "Примечания");
        fillGroup(chkGrpCDInfo, {chkCDInfo, chkCDContent, chkCDNote}, 3);
        cmbCDState = named(new TStateLookup(S(kStateField[2])), "cmbCDState");
        ColorBtn2 = named(new kit::TColorBtn, "ColorBtn2");
        QGridLayout *look = stateRow(label("Label22", "Состояние по умолчанию"), cmbCDState,
                                     label("Label23", "Просроченные позиции"), ColorBtn2);

        auto *cddb = named(new QGroupBox(QStringLiteral(" CDDB ")), "GroupBox4");
        auto *cg = new QGridLayout(cddb);
        cbCDDBServer = named(new QComboBox, "cbCDDBServer");
        // Editable, but typed text does not join the list; OK adds the typed server to the stored
        // list instead.
        cbCDDBServer->setEditable(true);
        cbCDDBServer->setInsertPolicy(QComboBox::NoInsert);
        rbProtCDDB = named(new QRadioButton(QStringLiteral("CDDB")), "rbProtCDDB");
        // The user cannot choose the CDDB protocol here, though LoadOptions still checks it when
        // CDDBProt is stored as 0.
        rbProtCDDB->setEnabled(false);
        rbProtHTTP = named(new QRadioButton(QStringLiteral("HTTP")), "rbProtHTTP");
        rbProtHTTP->setChecked(true);
        eCDDBPort = edit("eCDDBPort");
        // These literal texts are overwritten by LoadOptions, as the ports and CGI path are in
        // kTextEdits.
        eCDDBPort->setText(QStringLiteral("8880"));
        eCDDBPort->setEnabled(false);
        eHTTPPort = edit("eHTTPPort");
        eHTTPPort->setText(QStringLiteral("80"));
        eHTTPCGIPath = edit("eHTTPCGIPath");
        eHTTPCGIPath->setText(QStringLiteral("/~cddb/cddb.cgi"));
        cg->addWidget(label("Label24", "Server"), 0, 0);
        cg->addWidget(cbCDDBServer, 0, 1, 1, 3);
        cg->addWidget(label("Label25", "Protocol"), 1, 0);
        cg->addWidget(rbProtCDDB, 1, 1);
        cg->addWidget(eCDDBPort, 1, 2);
        cg->addWidget(rbProtHTTP, 2, 1);
        cg->addWidget(eHTTPPort, 2, 2);
        cg->addWidget(label("Label26", "CGI path"), 3, 0);
        cg->addWidget(eHTTPCGIPath, 3, 1, 1, 3);
        cg->setColumnStretch(3, 1);
        // Both buttons share one slot that sets which port and path edits are enabled.
        connect(rbProtCDDB, &QRadioButton::clicked, this, &TOptionForm::rbProtHTTPClick);
        connect(rbProtHTTP, &QRadioButton::clicked, this, &TOptionForm::rbProtHTTPClick);

        chkUseProxy = checkGroup("chkUseProxy", "Use Proxy ");
        eProxyServer = edit("eProxyServer");
        eProxyPort = edit("eProxyPort");
        chkProxyAut = check("chkProxyAut", "Authentication");
        eProxyUser = edit("eProxyUser");
        eProxyPass = edit("eProxyPass");
        // The password is masked and never loaded; SaveOptions writes it to the keyring only when
        // typed.
        eProxyPass->setEchoMode(QLineEdit::Password);
        // The proxy fields go on the group's Contents() widget, like the detail check boxes.
        auto *pgr = new QGridLayout(chkUseProxy->Contents());
        pgr->setContentsMargins(0, 0, 0, 0);
        pgr->addWidget(label("Label27", "Server"), 0, 0);
        pgr->addWidget(eProxyServer, 0, 1);
        pgr->addWidget(label("Label28", "Port"), 1, 0);
        pgr->addWidget(eProxyPort, 1, 1);
        pgr->addWidget(chkProxyAut, 2, 0, 1, 2);
        pgr->addWidget(label("Label29", "Username"), 3, 0);
        pgr->addWidget(eProxyUser, 3, 1);
        pgr->addWidget(label("Label30", "Password"), 4, 0);
        pgr->addWidget(eProxyPass, 4, 1);
        connect(chkProxyAut, &QCheckBox::clicked, this, &TOptionForm::chkProxyAutClick);

        auto *net = new QHBoxLayout;
        net->addWidget(cddb, 1);
        net->addWidget(chkUseProxy, 1);
        auto *v = new QVBoxLayout(TabCD);
        v->addLayout(checkBlock(chkOnLoadCD, cmdCDCheck, chkCDPack, cmdCDPack));
        v->addWidget(chkGrpCDInfo);
        v->addLayout(look);
        v->addLayout(net);
        v->addStretch();
    }
}

void TOptionForm::buildDisksPage()
{
    TabData = named(new QWidget, "TabData");
    {
        const CheckControls cc = checkControls("chkOnLoadComp", "cmdDataCheck", "chkCompPack", "cmdDataPack");
        chkOnLoadComp = cc.onLoad, cmdDataCheck = cc.check, chkCompPack = cc.pack, cmdDataPack = cc.packButton;
        cmbDataState = named(new TStateLookup(S(kStateField[3])), "cmbDataState");
        ColorBtn3 = named(new kit::TColorBtn, "ColorBtn3");
        QGridLayout *look = stateRow(label("Label12", "Состояние по умолчанию"), cmbDataState,
                                     label("Label11", "Просроченные позиции"), ColorBtn3);
        auto *v = new QVBoxLayout(TabData);
        v->addLayout(checkBlock(chkOnLoadComp, cmdDataCheck, chkCompPack, cmdDataPack));
        v->addLayout(look);
        v->addStretch();
    }
}

void TOptionForm::buildThanksPage()
{
    TabSheet1 = named(new QWidget, "TabSheet1");
    {
        Memo1 = named(new QPlainTextEdit, "Memo1");
        Memo1->setReadOnly(true);
        auto *v = new QVBoxLayout(TabSheet1);
        v->addWidget(Memo1);
    }
}

void TOptionForm::buildPluginsPage()
{
    TabPlugins = named(new QWidget, "TabPlugins");
    {
        // The grid is filled through mPluginsClick when the plugins page is shown or the language
        // changes.
        PlugGrid = new TPlugGrid;
        auto *v = new QVBoxLayout(TabPlugins);
        v->addWidget(PlugGrid);
    }
}

void TOptionForm::connectValues()
{
    // Index n holds catalogue n+1's controls for all six arrays, matching kStateSettings and
    // kColorSettings.
    m_lookups[0] = cmbBState, m_lookups[1] = cmbVState, m_lookups[2] = cmbCDState, m_lookups[3] = cmbDataState;
    m_onLoad[0] = chkOnLoadBook, m_onLoad[1] = chkOnLoadVideo, m_onLoad[2] = chkOnLoadCD, m_onLoad[3] = chkOnLoadComp;
    m_pack[0] = chkBPack, m_pack[1] = chkVPack, m_pack[2] = chkCDPack, m_pack[3] = chkCompPack;
    m_checkButtons[0] = cmdBCheck, m_checkButtons[1] = cmdVCheck, m_checkButtons[2] = cmdCDCheck,
    m_checkButtons[3] = cmdDataCheck;
    m_packButtons[0] = cmdBPack, m_packButtons[1] = cmdVPack, m_packButtons[2] = cmdCDPack, m_packButtons[3] = cmdDataPack;
    m_colors[0] = ColorBtn, m_colors[1] = ColorBtn1, m_colors[2] = ColorBtn2, m_colors[3] = ColorBtn3;
    for (int i = 0; i < 4; ++i) {
        // One slot each for check, pack and colour; the slot finds the catalogue by comparing the
        // sender.
        connect(m_checkButtons[i], &QPushButton::clicked, this, &TOptionForm::cmdCheckClick);
        connect(m_packButtons[i], &QPushButton::clicked, this, &TOptionForm::cmdPackClick);
        connect(m_colors[i], &QPushButton::clicked, this, &TOptionForm::ColorBtnClick);
    }
    // Starts at 1 because the book look-up was connected when its page was built.
    for (int i = 1; i < 4; ++i) {
        TStateLookup *lookup = m_lookups[i];
        connect(lookup, &QComboBox::activated, this, [this, i, lookup] {
            const QVariant v = lookup->Value();
            if (v.isValid())
                m_values.insert(S(kStateSettings[i]), v.toInt());
        });
    }
    // Each check box copies its state into its value at once; the start-up flags are the main
    // window's own.
    for (const BoolBox &b : kBoolBoxes) {
        QCheckBox *box = this->*b.box;
        const QString name = S(b.setting);
        // The name is captured per box, so one lambda shape serves all boxes in the table.
        connect(box, &QCheckBox::clicked, this, [this, name](bool on) {
            m_values.insert(name, on);
            for (int i = 0; i < 4; ++i) {
                // The flags also go straight to the main window's arrays, when it passed them; a
                // null array is skipped.
                if (name == QLatin1String(catalogs::catalogueInfo(i + 1).checkOnLoad) && m_shared.CheckOnLoad)
                    m_shared.CheckOnLoad[i] = on;
                if (name == QLatin1String(catalogs::catalogueInfo(i + 1).packOnCheck) && m_shared.PackOnCheck)
                    m_shared.PackOnCheck[i] = on;
            }
        });
    }
    for (const GroupBox &g : kGroupBoxes) {
        const QString name = S(g.setting);
        // Group boxes report through OnCheckBoxClick with themselves, so the state is read from
        // the sender.
        connect(this->*g.box, &TCheckCustomGroupBox::OnCheckBoxClick, this,
                [this, name](TCheckCustomGroupBox *box) { m_values.insert(name, box->Checked()); });
    }
}

void TOptionForm::buildFrame()
{
    cmdOk = button("cmdOk", "Ok");
    // Default button: Enter in an edit runs the OK handler.
    cmdOk->setDefault(true);
    cmdClose = button("cmdClose", "&Закрыть");
    connect(cmdOk, &QPushButton::clicked, this, &TOptionForm::cmdOkClick);
    // Close discards all changes; settings are written only by SaveOptions on OK.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // Both a click and a current-item change show a page: the change covers keyboard moves, the
    // click re-selecting the current node.
    connect(MenuTreeView1, &QTreeWidget::itemClicked, this, &TOptionForm::MenuTreeView1Click);
    // ShowPage blocks the tree's signals when it moves the selection, so this does not loop back.
    connect(MenuTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (node)
            MenuTreeView1Click();
    });

    auto *split = named(new QSplitter(Qt::Horizontal), "Splitter1");
    split->addWidget(MenuTreeView1);
    split->addWidget(PageControl1);
    split->setStretchFactor(1, 1);
    // Neither pane can be collapsed to nothing by dragging the splitter.
    split->setChildrenCollapsible(false);
    split->setSizes({150, 480});
    MenuTreeView1->setMinimumWidth(120);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(split, 1);
    main->addLayout(buttons);
}

void TOptionForm::FormCreate()
{
    guarded([this] {
        // 1. First page, the settings, the values.
        PageControl1->setCurrentIndex(pgGeneral);
        // Created before LoadOptions; if this step fails m_settings stays null and cmdOkClick
        // refuses to save.
        m_settings = std::make_unique<platform::Settings>();
        LoadOptions();
    });

    // 2. The alias directories; a catalogue without an alias shows no page.
    guarded([this] {
        // Each step runs in its own guarded call, so a failing step does not stop the ones after
        // it.
        for (int n = 1; n <= 4; ++n) {
            const QString dir = GetAliasDir(QLatin1String(catalogs::catalogueInfo(n).alias));
            m_dirEdits[n - 1]->setText(dir);
            m_dirEdits[n - 1]->setCursorPosition(0);
            // A catalogue whose alias has no folder gets its controls disabled and its page
            // hidden.
            if (dir.isEmpty())
                hideCatalogue(n);
        }
    });

    // 3. The language files of the program folder.
    guarded([this] {
        // Only *.lng files in the program folder are offered, sorted by name regardless of case.
        const QStringList files = QDir(platform::programDir())
                                      .entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        LangBox->clear();
        LangBox->addItems(files);
        // No choice first; the loop below picks the stored language, matched without regard to
        // case, if it is among the files.
        LangBox->setCurrentIndex(-1);
        const QString current = m_values.value(QStringLiteral("CurLanguage")).toString();
        for (int i = 0; i < files.size(); ++i)
            if (files[i].compare(current, Qt::CaseInsensitive) == 0)
                LangBox->setCurrentIndex(i);
    });

    // 4.-5. Translate, then the stored values again over any text the language file set.
    guarded([this] {
        // translate loads the language file, so the second LoadOptions resolves text defaults
        // through it instead of showing message ids.
        translate();
        LoadOptions();
    });

    // 6.-10. The state look-ups and the default values of new books, per catalogue found.
    for (int n = 1; n <= 4; ++n) {
        const int i = n - 1;
        // A catalogue the main window did not find is hidden, even when its alias has a folder.
        if (!m_shared.Found[size_t(i)]) {
            hideCatalogue(n);
            continue;
        }
        // Disabled means step 2 already hid the catalogue for lacking a folder.
        if (!m_dirEdits[i]->isEnabled())
            continue;
        // The book catalogue reads its folder from its alias again; the others take the text step
        // 2 put in their edits.
        const QString folder = n == 1 ? GetAliasDir(catalogs::catalogueAlias(catalogs::kBooks)) : m_dirEdits[i]->text();
        if (n == 1)
            guarded([this] { fillBookCombos(); });
        // This connect only proves the database can be read; a failure disables the look-up, and
        // connectPageLookup skips disabled ones.
        if (!connectLookup(n, m_lookups[i], folder))
            m_lookups[i]->setEnabled(false);
        // The connection is dropped right away; the look-up is connected again only while its page
        // is shown.
        m_lookups[i]->Disconnect();
    }

    // Set after the catalogue entries were hidden, so the tree mirrors only the visible pages.
    MenuTreeView1->SetMenu(OptionMenu);
    fitTree();
    if (QTreeWidgetItem *first = MenuTreeView1->topLevelItem(0)) {
        // Blocked so selecting the first node does not run MenuTreeView1Click; the general page is
        // already current.
        const QSignalBlocker block(MenuTreeView1);
        MenuTreeView1->setCurrentItem(first);
    }
}

bool TOptionForm::connectLookup(int n, TStateLookup *lookup, const QString &folder)
{
    try {
        // Connect throws when there is no database, which turns into false here.
        lookup->Connect(folder);
        // A setting never loaded gives id 0, which SetValue looks for like any other id.
        lookup->SetValue(m_values.value(S(kStateSettings[n - 1])).toInt());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TOptionForm::fillBookCombos()
{
    // False until all six lists are filled, so a failure part way keeps OK from writing defaults
    // from half-filled lists.
    m_bookCombosFilled = false;
    try {
        FolderConnection conn(GetAliasDir(catalogs::catalogueAlias(catalogs::kBooks)));
        for (const DefaultCombo &d : kDefaultCombos) {
            QComboBox *combo = this->*d.combo;
            kit::FillComboFromTable(conn.db(), S(d.table), QStringLiteral("ID,Name"), QString(), QString(), combo);
            const QString remembered = m_values.value(S(d.setting)).toString();
            // MatchFixedString compares without regard to case; a remembered text not in the list
            // falls back to the first entry.
            const int found = combo->findText(remembered, Qt::MatchFixedString);
            combo->setCurrentIndex(found >= 0 ? found : 0);
        }
        m_bookCombosFilled = true;
    } catch (const std::exception &) {
        // On failure the book state look-up is disabled as well, and all six lists are left empty.
        cmbBState->setEnabled(false);
        for (const DefaultCombo &d : kDefaultCombos)
            (this->*d.combo)->clear();
    }
}

void TOptionForm::hideCatalogue(int n)
{
    const int i = n - 1;
    // Disabled edits are what validate, OK and FormCreate use to skip a hidden catalogue.
    m_dirEdits[i]->setEnabled(false);
    m_dirButtons[i]->setEnabled(false);
    m_dirLabels[i]->setEnabled(false); // painted in the inactive colour
    QAction *entries[4] = {mTabBooks, mTabVideo, mTabCD, mTabData};
    entries[i]->setVisible(false);
    // The exlibris page belongs to books, so it is hidden with them.
    if (n == 1)
        mTabExlib->setVisible(false);
    // If the hidden page is the one shown, the dialog falls back to the general page.
    if (PageControl1->currentIndex() == kCataloguePage[i] || (n == 1 && PageControl1->currentIndex() == pgExlib))
        PageControl1->setCurrentIndex(pgGeneral);
}

void TOptionForm::translate()
{
    // Only the file name of the stored language is used, always joined to the program folder.
    Language1->setLanguageFile(platform::joinPath(
        platform::programDir(), QFileInfo(m_values.value(QStringLiteral("CurLanguage")).toString()).fileName()));
    Language1->Translate();
    // The caption is set again from the window title the language file may have changed.
    FormCaption1->SetCaption(windowTitle());
    fitTree();
    // An open plugins page is filled again in the new language.
    if (PageControl1->currentIndex() == pgPlugins)
        mPluginsClick();
}

void TOptionForm::fitTree()
{
    // Every entry of the navigation tree shows its whole text.
    int widest = 0;
    // Each node needs its indentation per level plus its text width; a child with depth 2,
    // indentation 20 and text 80 wide needs 120.
    for (QTreeWidgetItemIterator it(MenuTreeView1); *it; ++it) {
        int depth = 1;
        for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++depth;
        widest = qMax(widest, depth * MenuTreeView1->indentation()
                                  + MenuTreeView1->fontMetrics().horizontalAdvance((*it)->text(0)));
    }
    // Frame and 12 spare pixels are added, with 120 as a floor: the 120 above needs 120 + 2·1 + 12
    // = 134 with a 1-pixel frame.
    MenuTreeView1->setMinimumWidth(qMax(120, widest + 2 * MenuTreeView1->frameWidth() + 12));
}

void TOptionForm::LoadOptions()
{
    using catalogs::SettingType;
    for (const catalogs::SettingInfo &s : catalogs::settingsCatalogue()) {
        // Settings outside the dialog are skipped, and the proxy password is never read into
        // m_values.
        if (!s.inDialog || s.name == platform::Settings::ProxyPassName)
            continue;
        // Before the language file is known a text default is its message id.
        const QVariant def = s.messageId.isEmpty()                 ? s.hostDefault
                             : Language1->LanguageFile().isEmpty() ? QVariant(s.messageId)
                                                                   : QVariant(Language1->GetMessageText(s.messageId));
        // Bool and Integer get typed reads; every other type, String255 included, is read as a
        // string.
        switch (s.type) {
        case SettingType::Bool: m_values.insert(s.name, m_settings->ReadBool(s.name, def.toBool())); break;
        case SettingType::Integer: m_values.insert(s.name, m_settings->ReadInteger(s.name, def.toInt())); break;
        default: m_values.insert(s.name, m_settings->ReadString(s.name, def.toString())); break;
        }
    }
    // A name not in m_values gives false, 0 or an empty string.
    auto b = [this](const char *name) { return m_values.value(S(name)).toBool(); };
    auto i = [this](const char *name) { return m_values.value(S(name)).toInt(); };
    auto t = [this](const char *name) { return m_values.value(S(name)).toString(); };

    // The main window's own values.
    for (int n = 0; n < 4; ++n) {
        // The main window's arrays are optional; when present they follow the stored values on
        // each load.
        if (m_shared.CheckOnLoad)
            m_shared.CheckOnLoad[n] = b(catalogs::catalogueInfo(n + 1).checkOnLoad);
        if (m_shared.PackOnCheck)
            m_shared.PackOnCheck[n] = b(catalogs::catalogueInfo(n + 1).packOnCheck);
    }
    if (m_shared.CurLanguage)
        *m_shared.CurLanguage = t("CurLanguage");

    for (const BoolBox &x : kBoolBoxes)
        (this->*x.box)->setChecked(b(x.setting));
    for (const GroupBox &g : kGroupBoxes)
        (this->*g.box)->SetChecked(b(g.setting));
    for (const TextEdit &e : kTextEdits) {
        (this->*e.edit)->setText(t(e.setting));
        (this->*e.edit)->setCursorPosition(0); // a long path shows its start
    }
    eProxyPass->clear(); // a stored password is never shown
    for (int n = 0; n < 4; ++n)
        m_colors[n]->SetButtonColor(i(kColorSettings[n]));

    // A stored value outside 0..2 leaves no button checked, and OK then stores -1.
    const int authors = i("BookCollectAuthors");
    for (int n = 0; n < 3; ++n)
        rbAuthors[n]->setChecked(n == authors);
    // setChecked does not emit clicked, so the dependent enabled states are set by calling the
    // handlers directly.
    rgBookAuthorsClick();

    cbCDDBServer->clear();
    // One server per line; empty lines are dropped and each name trimmed.
    for (const QString &server : t("CDDBServers").split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        cbCDDBServer->addItem(server.trimmed());
    cbCDDBServer->setEditText(t("CDDBServer"));
    rbProtCDDB->setChecked(i("CDDBProt") == 0);
    rbProtHTTP->setChecked(i("CDDBProt") == 1);
    rbProtHTTPClick();
    chkProxyAutClick();

    // The stored font, with the dialog's current font used where the stored parts do not apply.
    const QFont f = kit::FontFromSettings(t("FontName"), i("FontSize"), i("FontStyle"), font());
    setFont(f);
    showFont(f);

    // A load discards any picture chosen but not yet saved.
    m_exlibBytes.clear();
    m_exlibChanged = false;
    Image1->clear();
    // The picture is shown only when its type gives a path and that file exists.
    const QString picture = kit::ExlibPicturePath(t("ExlibImageType"));
    if (!picture.isEmpty() && QFileInfo::exists(picture))
        setExlibPicture(QImage(picture));
}

void TOptionForm::showFont(const QFont &f)
{
    lFont->setText(fontText(f));
}

void TOptionForm::setExlibPicture(const QImage &image)
{
    // A picture that could not be read clears the preview instead of showing a stale one.
    if (image.isNull()) {
        Image1->clear();
        return;
    }
    // Stretched to the preview size without keeping its aspect ratio.
    Image1->setPixmap(QPixmap::fromImage(image.scaled(Image1->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TOptionForm::SaveOptions()
{
    using catalogs::SettingType;
    // The font comes from the dialog itself, which bFontClick and LoadOptions set.
    const QFont f = font();
    m_values.insert(QStringLiteral("FontName"), f.family());
    m_values.insert(QStringLiteral("FontSize"), f.pointSize());
    m_values.insert(QStringLiteral("FontStyle"), kit::FontStyleBits(f));
    for (const catalogs::SettingInfo &s : catalogs::settingsCatalogue()) {
        // The same filter as LoadOptions, so exactly the settings loaded are written.
        if (!s.inDialog || s.name == platform::Settings::ProxyPassName)
            continue;
        const QVariant v = m_values.value(s.name);
        switch (s.type) {
        case SettingType::Bool: m_settings->WriteBool(s.name, v.toBool()); break;
        case SettingType::Integer: m_settings->WriteInteger(s.name, v.toInt()); break;
        // String and String255 have separate writers; the switch writes nothing for a type it does
        // not list.
        case SettingType::String: m_settings->WriteString(s.name, v.toString()); break;
        case SettingType::String255: m_settings->WriteString255(s.name, v.toString()); break;
        }
    }
    // The password goes to the keyring only; an empty box keeps the one stored.
    if (!eProxyPass->text().isEmpty() && !m_settings->WriteProxyPass(eProxyPass->text()))
        platform::ui().warning(this, message("PassNoKeyring"));

    // Only a picture chosen in this session is written; clearing it only stores an empty picture
    // type and writes no file.
    if (m_exlibChanged && !m_exlibBytes.isEmpty()) {
        const QString path = kit::ExlibPicturePath(m_values.value(QStringLiteral("ExlibImageType")).toString());
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves the old picture in place.
        QSaveFile file(path);
        // Any of a missing path, a failed open, a short write or a failed commit shows the same
        // error with the path filled in.
        if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(m_exlibBytes) != m_exlibBytes.size()
            || !file.commit())
            platform::ui().error(this, fillIn(message("ExlSaveErr"), {path}));
    }
}

void TOptionForm::ShowPage(int index)
{
    // An index outside the stack is ignored.
    if (index < 0 || index >= PageControl1->count())
        return;
    PageControl1->setCurrentIndex(index);
    // Called even when the page does not change, which reconnects that page's look-up.
    PageControl1Change();
    // Keep the tree's selection on the page shown.
    for (QTreeWidgetItemIterator it(MenuTreeView1); *it; ++it) {
        QAction *a = MenuTreeView1->MenuItem(*it);
        // Nodes are matched by their action's Tag; signals are blocked so moving the selection
        // does not run MenuTreeView1Click again.
        if (a && a->property("Tag").toInt() == index && MenuTreeView1->currentItem() != *it) {
            const QSignalBlocker block(MenuTreeView1);
            MenuTreeView1->setCurrentItem(*it);
        }
    }
}

int TOptionForm::CurrentPage() const
{
    return PageControl1->currentIndex();
}

void TOptionForm::takeLookups()
{
    for (int n = 0; n < 4; ++n) {
        const QVariant v = m_lookups[n]->Value();
        // Only a connected look-up with a choice overrides the stored state; an empty or
        // disconnected one keeps it.
        if (m_lookups[n]->Connected() && v.isValid())
            m_values.insert(S(kStateSettings[n]), v.toInt());
    }
}

void TOptionForm::disconnectLookups()
{
    for (TStateLookup *l : m_lookups)
        l->Disconnect();
}

void TOptionForm::connectPageLookup()
{
    for (int n = 0; n < 4; ++n) {
        // Only the look-up of the page shown is connected; a disabled one was found unreadable
        // before.
        if (PageControl1->currentIndex() != kCataloguePage[n] || !m_lookups[n]->isEnabled())
            continue;
        // On failure the list is cleared, so no stale states remain.
        if (!connectLookup(n + 1, m_lookups[n], m_dirEdits[n]->text()))
            m_lookups[n]->Disconnect();
    }
}

void TOptionForm::PageControl1Change()
{
    // The choice must be taken before the disconnect, because disconnecting clears the items and
    // with them the chosen id.
    takeLookups();
    disconnectLookups();
    connectPageLookup();
}

void TOptionForm::MenuTreeView1Click()
{
    guarded([this] {
        // A node without a menu item does nothing.
        QAction *item = MenuTreeView1->MenuItem(MenuTreeView1->currentItem());
        if (!item)
            return;
        const int tag = item->property("Tag").toInt();
        ShowPage(tag);
        // The plugin grid is filled each time its page is chosen in the tree.
        if (tag == pgPlugins)
            mPluginsClick();
    });
}

void TOptionForm::mTab1Click()
{
    guarded([this] {
        // The sender is the menu action, whose Tag is the page index.
        if (auto *a = qobject_cast<QAction *>(sender()))
            ShowPage(a->property("Tag").toInt());
    });
}

void TOptionForm::mPluginsClick()
{
    PlugGrid->mPluginsClick(m_shared.Plugs, Language1);
}

void TOptionForm::ButtonClick()
{
    guarded([this] {
        QLineEdit *target = nullptr;
        const QObject *s = sender();
        // The four folder buttons map to their catalogue edits; the report and book-files buttons
        // to their own edits.
        for (int i = 0; i < 4; ++i)
            if (s == m_dirButtons[i])
                target = m_dirEdits[i];
        if (s == cmdBRepoPath)
            target = eBReportPath;
        else if (s == cmdVRepoPath)
            target = eVReportPath;
        else if (s == cmdBookFiles)
            target = eBookFilesPath;
        if (!target)
            return;
        const QString dir = platform::ui().directory(this, message("MF8"), target->text());
        // A cancelled dialog gives an empty string and the edit keeps its text.
        if (!dir.isEmpty())
            target->setText(QDir::toNativeSeparators(dir));
    });
}

void TOptionForm::bReaderPathClick()
{
    guarded([this] {
        const QString text = eBookReader->text();
        const qsizetype first = text.indexOf(QLatin1Char('"'));
        const qsizetype last = text.lastIndexOf(QLatin1Char('"'));
        // The start is the text between the first and the last quote: "\"/opt/r/reader\" %1"
        // starts at /opt/r/reader; without two quotes the dialog gets no start.
        const QString start = first >= 0 && last > first ? text.mid(first + 1, last - first - 1) : QString();
        const QString file = platform::ui().openFile(this, message("ReaderTitle"), start, message("AllFilter"));
        if (!file.isEmpty())
            eBookReader->setText(QLatin1Char('"') + file + QStringLiteral("\" %1"));
    });
}

void TOptionForm::bFontClick()
{
    guarded([this] {
        QFont f = font();
        // The program's forms are laid out for these sizes.
        if (!platform::ui().font(this, f, message("FontTitle"), {8, 9, 10, 11, 12}))
            return;
        // The size is kept between 8 and 12; a font without a point size gives -1 and becomes 8.
        f.setPointSize(qBound(8, f.pointSize() > 0 ? f.pointSize() : 8, 12));
        setFont(f);
        showFont(f);
        // The navigation tree takes the new font's widths.
        fitTree();
    });
}

void TOptionForm::LangBoxChange()
{
    guarded([this] {
        const QString name = LangBox->currentText();
        // An empty text means no language file is chosen, so nothing changes.
        if (name.isEmpty())
            return;
        m_values.insert(QStringLiteral("CurLanguage"), name);
        // The main window gets the new language at once, not only on OK.
        if (m_shared.CurLanguage)
            *m_shared.CurLanguage = name;
        translate();
    });
}

void TOptionForm::Button1Click()
{
    guarded([this] {
        const QString file = platform::ui().openFile(this, message("ExlTitle"), QString(), message("ExlFilter"));
        if (file.isEmpty())
            return;
        const QString suffix = QFileInfo(file).suffix();
        // The suffix is checked first, so an unsupported type is refused without reading the file.
        if (!kit::ExlibTypeSupported(suffix)) {
            platform::ui().error(this, fillIn(message("ExlNoType"), {file}));
            return;
        }
        QFile in(file);
        QByteArray bytes;
        if (in.open(QIODevice::ReadOnly))
            bytes = in.readAll();
        QImage image;
        // Both an unreadable or empty file and bytes that do not decode to an image show the
        // bad-picture error.
        if (bytes.isEmpty() || !image.loadFromData(bytes)) {
            platform::ui().error(this, fillIn(message("ExlBadPicture"), {file}));
            return;
        }
        // The raw file bytes are kept and written unchanged by SaveOptions, not the scaled
        // preview.
        m_exlibBytes = bytes;
        m_exlibChanged = true;
        setExlibPicture(image);
        // The type is stored with its leading dot, e.g. ".png"; ExlibPicturePath derives the saved
        // path from it.
        m_values.insert(QStringLiteral("ExlibImageType"), QLatin1Char('.') + suffix);
    });
}

void TOptionForm::Button2Click()
{
    Image1->clear();
    m_exlibBytes.clear();
    m_exlibChanged = false;
    // An empty type makes LoadOptions show no picture next time.
    m_values.insert(QStringLiteral("ExlibImageType"), QString());
}

void TOptionForm::ColorBtnClick()
{
    guarded([this] {
        auto *btn = qobject_cast<kit::TColorBtn *>(sender());
        if (!btn)
            return;
        QColor c = kit::ColorToQColor(btn->ButtonColor());
        // The button's colour changes only when the colour dialog is accepted; OK stores it.
        if (platform::ui().color(this, c, message("ColorTitle")))
            btn->SetButtonColor(kit::QColorToColor(c));
    });
}

void TOptionForm::rgBookAuthorsClick()
{
    // The free text is used only when the third, captionless choice is made.
    Edit1->setEnabled(rbAuthors[2]->isChecked());
}

void TOptionForm::rbProtHTTPClick()
{
    const bool http = rbProtHTTP->isChecked();
    eHTTPCGIPath->setEnabled(http);
    eHTTPPort->setEnabled(http);
    // The CDDB port is used only by the CDDB protocol, the HTTP port and CGI path only by HTTP.
    eCDDBPort->setEnabled(!http);
}

void TOptionForm::chkProxyAutClick()
{
    // User name and password are editable only while authentication is on.
    eProxyUser->setEnabled(chkProxyAut->isChecked());
    eProxyPass->setEnabled(chkProxyAut->isChecked());
}

void TOptionForm::cmdCheckClick()
{
    // The clicked button's position gives the catalogue number, i+1.
    for (int i = 0; i < 4; ++i)
        if (sender() == m_checkButtons[i])
            checkOrPack(i + 1, false);
}

void TOptionForm::cmdPackClick()
{
    for (int i = 0; i < 4; ++i)
        if (sender() == m_packButtons[i])
            checkOrPack(i + 1, true);
}

void TOptionForm::checkOrPack(int n, bool packOnly)
{
    const catalogs::CatalogueInfo &c = catalogs::catalogueInfo(n);
    const QString alias = QLatin1String(c.alias);
    // All look-ups give up their connections first, so none is open on a database that is checked
    // or packed.
    takeLookups();
    disconnectLookups();
    const SplashSink previous = splashSink();
    // The splash output is redirected for this work and the previous sink restored at the end,
    // even after an error.
    SetSplashSink(SplashWindowSink());
    try {
        if (!packOnly) {
            // Only a full check creates a missing alias, with its folder under the writable data
            // folder; packing works on what exists.
            if (!platform::db::aliasExists(alias))
                platform::db::AddStandardAlias(alias, platform::joinPath(platform::writableDataDir(), QLatin1String(c.folder)));
            const QString folder = platform::db::aliasFolder(alias);
            if (!folder.isEmpty() && !QFileInfo::exists(folder))
                QDir().mkpath(folder);
        }
        if (SplashForm) {
            // Packing shows the catalogue's kPackStatus message, a check its statusId.
            SplashForm->lblInit->setText(message(packOnly ? kPackStatus[n - 1] : c.statusId));
            SplashForm->show();
            SplashForm->repaint();
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The inner catch only restores the wait cursor before passing the exception on, so the
        // cursor is never left waiting.
        try {
            CheckDatabaseOrAsk(QLatin1String(c.schemaFile), alias, false, packOnly);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        // The error text is shown and the code below still hides the splash, restores the sink and
        // reconnects the page's look-up.
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
    if (SplashForm)
        SplashForm->hide();
    SetSplashSink(previous);
    guarded([this] { connectPageLookup(); });
}

bool TOptionForm::validate()
{
    for (int i = 0; i < 4; ++i) {
        // Hidden catalogues are not checked and their folders are not written.
        if (!m_dirEdits[i]->isEnabled())
            continue;
        const QString dir = m_dirEdits[i]->text();
        if (platform::db::checkAliasFolder(dir) == platform::db::AliasFolderCheck::Ok)
            continue;
        QString problem;
        // Called only to get the problem id; the folder failed the check above, so nothing is
        // stored.
        SetAliasDir(QLatin1String(catalogs::catalogueInfo(i + 1).alias), dir, &problem);
        // The message gets the folder as %1 and the catalogue's label text as %2.
        platform::ui().error(this, fillIn(message(problem.toLatin1().constData()), {dir, m_dirLabels[i]->text()}));
        m_dirEdits[i]->setFocus();
        return false;
    }
    const QString server = cbCDDBServer->currentText();
    // A line break in the server name would split it in the one-per-line server list.
    if (server.contains(QLatin1Char('\n')) || server.contains(QLatin1Char('\r'))) {
        platform::ui().error(this, message("CddbBadServer"));
        return false;
    }
    // These settings keep at most a short string: a longer text is refused, never cut; its page
    // is shown with the box in focus, the text left there.
    for (QLineEdit *e : {Edit1, eCDDBPort, eHTTPPort, eHTTPCGIPath, eProxyServer, eProxyPort, eProxyUser, eProxyPass}) {
        // A text at the limit is accepted; one character over is refused.
        if (e->text().size() <= platform::Settings::MaxShortString)
            continue;
        for (int i = 0; i < PageControl1->count(); ++i)
            if (PageControl1->widget(i)->isAncestorOf(e))
                ShowPage(i);
        e->setFocus();
        platform::ui().error(this, fillIn(message("OptTooLong"), {QString::number(e->text().size()),
                                                                   QString::number(platform::Settings::MaxShortString)}));
        return false;
    }
    return true;
}

void TOptionForm::cmdOkClick()
{
    guarded([this] {
        // A null m_settings means FormCreate could not create the settings, and nothing is saved.
        if (!m_settings)
            throw std::runtime_error("The settings cannot be read");
        if (!validate())
            return;
        // 1. The state look-ups.
        takeLookups();
        // 2.-3. Edits, colours, choices.
        for (const TextEdit &e : kTextEdits)
            m_values.insert(S(e.setting), (this->*e.edit)->text());
        for (int n = 0; n < 4; ++n)
            m_values.insert(S(kColorSettings[n]), int(m_colors[n]->ButtonColor()));
        int authors = -1;
        for (int n = 0; n < 3; ++n)
            if (rbAuthors[n]->isChecked())
                authors = n;
        m_values.insert(QStringLiteral("BookCollectAuthors"), authors);
        // The list keeps one server per line; the server typed joins it.
        QStringList servers;
        for (int n = 0; n < cbCDDBServer->count(); ++n)
            servers << cbCDDBServer->itemText(n);
        const QString server = cbCDDBServer->currentText().trimmed();
        // The typed server joins the list unless it is already there in any case.
        if (!server.isEmpty() && !servers.contains(server, Qt::CaseInsensitive))
            servers << server;
        m_values.insert(QStringLiteral("CDDBServer"), server);
        m_values.insert(QStringLiteral("CDDBServers"), servers.join(QLatin1Char('\n')));
        m_values.insert(QStringLiteral("CDDBProt"), rbProtCDDB->isChecked() ? 0 : 1);
        m_values.insert(QStringLiteral("UseProxy"), chkUseProxy->Checked());
        m_values.insert(QStringLiteral("UseProxyAut"), chkProxyAut->isChecked());
        // 4. The alias directories of the catalogues present.
        for (int n = 0; n < 4; ++n)
            if (m_dirEdits[n]->isEnabled())
                SetAliasDir(QLatin1String(catalogs::catalogueInfo(n + 1).alias), m_dirEdits[n]->text());
        // 5. Default values of new books, when their lists could be read.
        if (m_bookCombosFilled)
            for (const DefaultCombo &d : kDefaultCombos)
                m_values.insert(S(d.setting), (this->*d.combo)->currentText());
        // 6.-7.
        SaveOptions();
        // Accepted only after SaveOptions; an exception in it skips accept and leaves the dialog
        // open.
        accept();
    });
}

} // namespace host
