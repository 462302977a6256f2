#include "host/schema/DatabaseCheck.h"

#include "host/schema/SchemaFile.h"
#include "host/schema/TableBuilder.h"
#include "host/schema/UpdateVersion.h"

#include <kit/controls/Language.h>
#include <kit/catalogue/CatalogueData.h>
#include <platform/core/Paths.h>
#include <platform/core/UiService.h>
#include <platform/db/Aliases.h>
#include <platform/db/Connection.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace host {

namespace {

void setProgress(int frame)
{
    if (splashSink().setProgress)
        splashSink().setProgress(frame);
}

void setTableText(const QString &text)
{
    if (splashSink().setTableText)
        splashSink().setTableText(text);
}

void repaint()
{
    if (splashSink().repaint)
        splashSink().repaint();
}

// A message of the language in use; fallback when the language file lacks it.
QString languageText(const kit::TLanguage &lang, const char *id, const QString &fallback)
{
    const QString text = lang.GetMessageText(QLatin1String(id));
    if (text == QLatin1String(id) || text.trimmed().isEmpty())
        return fallback;
    return text.trimmed();
}

QString inUseText()
{
    kit::TLanguage lang(nullptr);
    lang.setLanguageFile(kit::languageFilePath());
    return kit::InUseMessage(lang);
}

// What a check may have to say, in the language in use. Looked up on the GUI thread before the
// work starts: a check running on a thread of its own reads no settings or language file.
struct CheckTexts {
    QString packErr, inUse, malformed, readOnly, diskFull, backupErr, backup, tableMade;

    static CheckTexts load()
    {
        kit::TLanguage lang(nullptr);
        lang.setLanguageFile(kit::languageFilePath());
        CheckTexts t;
        t.packErr = languageText(lang, "PackErr", QStringLiteral("Ошибка сжатия"));
        t.inUse = kit::InUseMessage(lang);
        t.malformed = languageText(lang, "DbMalformed", QStringLiteral("The catalogue database %1 is damaged (%2)."));
        t.readOnly = languageText(lang, "DbReadOnly", QStringLiteral("The catalogue database %1 is read-only."));
        t.diskFull = languageText(lang, "DbDiskFull",
                                  QStringLiteral("The disk holding the catalogue database %1 is full, so its tables "
                                                 "were not checked; the file was left as it was. Free some space "
                                                 "on that disk, then start the program again."));
        t.backupErr = languageText(lang, "DbBackupErr", QStringLiteral("The catalogue could not be copied to %1 (%2)."));
        t.backup = languageText(lang, "DbBackup", QStringLiteral("Copy of the catalogue saved: %1"));
        t.tableMade = languageText(lang, "DbTableMade", QStringLiteral("The catalogue %1 had no table %2: it was made anew, empty."));
        return t;
    }

    // A pack failure, followed by the table's file name.
    QString packError(const QString &name) const { return packErr + QLatin1Char(' ') + name; }
};

void setStatusText(const QString &text)
{
    if (splashSink().setStatusText)
        splashSink().setStatusText(text);
}

// "<database>.bak-<version>", or with "-2", "-3"... when that copy exists already.
QString backupName(const QString &databaseFile)
{
    const QString base = databaseFile + QStringLiteral(".bak-") + QLatin1String(kProgramVersion);
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

// The database file of an alias, its folder made when asked. Runs on the GUI thread: the alias
// list is a settings file.
QString aliasFile(const QString &alias, bool create)
{
    const QString folder = platform::db::checkedAliasFolder(alias);
    if (folder.isEmpty())
        throw std::runtime_error(QStringLiteral("Unknown alias: %1").arg(alias).toStdString());
    if (create && !QFileInfo::exists(folder) && !QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
    return platform::db::aliasDatabaseFile(alias);
}

// One connection of our own on a database file, made, used and closed on one thread.
class FileConnection {
public:
    FileConnection(const QString &file, bool create)
    {
        m_name = platform::db::uniqueConnectionName(QStringLiteral("BaseMaker"));
        // SQLite's own page cache size, on purpose: a larger one lets an index rebuild sort in one
        // piece, but the checks running side by side then spend more on fresh memory (page
        // faults, the sort buffer grown by copying) than the sort through temporary files costs.
        m_db = platform::db::openConnection(file, m_name, create);
    }
    ~FileConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;

    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Where a check tells what it is doing and what the user must read.
class CheckReport {
public:
    virtual ~CheckReport() = default;
    virtual void progress(int frame) = 0;
    virtual void table(const QString &text) = 0;
    virtual void status(const QString &text) = 0;
    virtual void message(const QString &text, platform::MsgIcon icon) = 0;
    // Paint the splash now; let pending window messages be processed.
    virtual void repaintNow() {}
    virtual void processMessages() {}
};

// A check on the GUI thread: the splash and the message boxes at once.
class ShownReport : public CheckReport {
public:
    void progress(int frame) override { setProgress(frame); }
    void table(const QString &text) override { setTableText(text); }
    void status(const QString &text) override { setStatusText(text); }
    void message(const QString &text, platform::MsgIcon icon) override { platform::ui().message(nullptr, text, icon); }
    void repaintNow() override { repaint(); }
    void processMessages() override { ProcessMessages(); }
};

// A check on a thread of its own: what it reports is kept, under a lock, for the GUI thread to
// show; the messages in the order they came.
class KeptReport : public CheckReport {
public:
    struct Note {
        bool isStatus = false;
        QString text;
        platform::MsgIcon icon = platform::MsgIcon::None;
    };

    void progress(int frame) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_frame = frame;
    }
    void table(const QString &text) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_table = text;
    }
    void status(const QString &text) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_notes.push_back({true, text, platform::MsgIcon::None});
    }
    void message(const QString &text, platform::MsgIcon icon) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_notes.push_back({false, text, icon});
    }

    void now(int &frame, QString &table) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        frame = m_frame;
        table = m_table;
    }
    std::vector<Note> takeNotes()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_notes, {});
    }

private:
    mutable std::mutex m_mutex;
    int m_frame = 0;
    QString m_table;
    std::vector<Note> m_notes;
};

// Both passes over the tables of an open file; file is its name as shown.
void checkTables(Schema &schema, QSqlDatabase &db, const QString &file, bool packAfter, bool packOnly,
                 const CheckTexts &texts, CheckReport &report);

QString schemaPath(const QString &schemaFile)
{
    if (QDir::isAbsolutePath(schemaFile))
        return schemaFile;
    return platform::joinPath(platform::programDir(), schemaFile);
}

// The check of one catalogue's file against the schema file at path (its full name); file is
// empty when the schema file is missing. Touches no settings, language or window: everything
// goes through report, so it may run on any thread.
bool checkFile(const QString &path, const QString &file, bool packAfter, bool packOnly, const CheckTexts &texts,
               CheckReport &report)
{
    report.progress(0);
    report.processMessages();
    report.table(QStringLiteral(" "));

    if (!QFileInfo(path).isFile()) {
        report.message(QStringLiteral("File Not Found - ") + path, platform::MsgIcon::Error);
        return false;
    }
    Schema schema = readSchemaFile(path);

    FileConnection conn(file, true);
    const QString shown = QDir::toNativeSeparators(conn.db().databaseName());
    try {
        checkTables(schema, conn.db(), shown, packAfter, packOnly, texts, report);
    } catch (const InUseError &) {
        // Whatever step met the lock, nothing of the file was changed.
        throw CatalogueInUse(shown, texts.inUse.arg(shown));
    } catch (const DiskFullError &) {
        // The step's own text would hide the cause behind the table it was working on.
        throw CatalogueDiskFull(texts.diskFull.arg(shown).toStdString());
    }
    return true;
}

// The database file a check of the alias works on; none while the schema file is missing, which
// the check says first.
QString checkedFile(const QString &path, const QString &alias)
{
    return QFileInfo(path).isFile() ? aliasFile(alias, true) : QString();
}

bool askRetryInUse(const CatalogueInUse &e)
{
    kit::TLanguage lang(nullptr);
    lang.setLanguageFile(kit::languageFilePath());
    return kit::AskRetryInUse(lang, e.file());
}

} // namespace

CatalogueInUse::CatalogueInUse(const QString &file) : CatalogueInUse(file, inUseText().arg(file)) {}

CatalogueInUse::CatalogueInUse(const QString &file, const QString &text)
    : std::runtime_error(text.toStdString()), m_file(file)
{
}

int progressFrame(int i, int n)
{
    if (n <= 0)
        return 20;
    // Exact half-to-even on whole numbers: 20 * i / n.
    const long long num = 20LL * i;
    long long q = num / n;
    const long long r = num % n;
    if (2 * r > n || (2 * r == n && (q % 2) != 0))
        ++q;
    return static_cast<int>(q);
}

void ShowProgress(int i, int n)
{
    setProgress(progressFrame(i, n));
    repaint();
    ProcessMessages();
}

bool CheckDatabase(const QString &schemaFile, const QString &alias, bool packAfter, bool packOnly)
{
    const QString path = schemaPath(schemaFile);
    ShownReport report;
    return checkFile(path, checkedFile(path, alias), packAfter, packOnly, CheckTexts::load(), report);
}

bool CheckDatabaseOrAsk(const QString &schemaFile, const QString &alias, bool packAfter, bool packOnly)
{
    for (;;) {
        try {
            return CheckDatabase(schemaFile, alias, packAfter, packOnly);
        } catch (const CatalogueInUse &e) {
            if (!askRetryInUse(e))
                return false;
        }
    }
}

// --- SideBySideCheck ---------------------------------------------------------------------------

struct SideBySideCheck::Running {
    Job job;
    std::exception_ptr failed; // before the start: the alias could not be resolved
    KeptReport report;
    std::future<bool> result;
};

struct SideBySideCheck::Texts : CheckTexts {
};

SideBySideCheck::SideBySideCheck() = default;

std::size_t SideBySideCheck::start(const Job &job)
{
    if (!m_texts)
        m_texts = std::make_unique<Texts>(Texts{CheckTexts::load()});
    auto r = std::make_unique<Running>();
    r->job = job;
    try {
        const QString path = schemaPath(job.schemaFile);
        const QString file = checkedFile(path, job.alias);
        KeptReport *report = &r->report;
        r->result = std::async(std::launch::async, [path, file, pack = job.packAfter, texts = CheckTexts(*m_texts), report] {
            return checkFile(path, file, pack, false, texts, *report);
        });
    } catch (...) {
        r->failed = std::current_exception();
    }
    m_running.push_back(std::move(r));
    return m_running.size() - 1;
}

SideBySideCheck::~SideBySideCheck()
{
    for (const auto &r : m_running)
        if (r->result.valid())
            r->result.wait();
}

bool SideBySideCheck::finish(std::size_t i)
{
    Running &r = *m_running.at(i);
    setStatusText(r.job.statusText);
    if (r.failed)
        std::rethrow_exception(r.failed);

    // The splash follows this catalogue's check and stays alive until it ends.
    int frame = -1;
    QString table;
    const auto follow = [&] {
        int f = 0;
        QString t;
        r.report.now(f, t);
        if (f != frame)
            setProgress(frame = f);
        if (t != table)
            setTableText(table = t);
    };
    follow();
    while (r.result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        follow();
        ProcessMessages();
    }
    follow();
    repaint();
    for (const KeptReport::Note &note : r.report.takeNotes()) {
        if (note.isStatus)
            setStatusText(note.text);
        else
            platform::ui().message(nullptr, note.text, note.icon);
    }
    try {
        return r.result.get();
    } catch (const CatalogueInUse &e) {
        if (!askRetryInUse(e))
            return false;
    } catch (const CatalogueDiskFull &) {
        // The catalogues share their disk as a rule: what was said of the first is not said again.
        if (std::exchange(m_diskFullTold, true))
            return false;
        throw;
    }
    // Once the other program has let go: again, here, as a check on its own would.
    return CheckDatabaseOrAsk(r.job.schemaFile, r.job.alias, r.job.packAfter, false);
}

namespace {

void checkTables(Schema &schema, QSqlDatabase &db, const QString &file, bool packAfter, bool packOnly,
                 const CheckTexts &texts, CheckReport &report)
{
    TableBuilder builder(db);

    // A damaged file is only read: rebuilding indexes over a bad page could make it worse.
    auto damaged = [&file, &texts](const QString &problem) {
        return std::runtime_error(texts.malformed.arg(file, problem).toStdString());
    };
    QString problem;
    if (!builder.schemaReadable(&problem))
        throw damaged(problem);
    if (builder.readOnly())
        throw std::runtime_error(texts.readOnly.arg(file).toStdString());

    // Pass 1: what each table needs.
    if (!packOnly)
        for (SchemaTable &t : schema.Tables)
            builder.examine(t);

    // Converting rows or packing rewrites what is stored, so the whole file is checked first (it
    // reads every page). Otherwise only indexes are rebuilt, all in one transaction: the rebuild
    // reads every indexed table, and damage it meets undoes the whole check, file untouched.
    bool rewrites = packOnly || packAfter;
    for (const SchemaTable &t : schema.Tables)
        rewrites = rewrites || (t.TableState == SchemaTable::Alter && !builder.existingTableName(t.sqlName()).isEmpty());
    if (rewrites && !builder.quickCheck(&problem))
        throw damaged(problem);

    // Values about to be cut or converted: a copy of the file as it was comes first.
    bool lossy = false;
    for (const SchemaTable &t : schema.Tables)
        lossy = lossy || (!packOnly && builder.changesStoredValues(t));
    if (lossy) {
        const QString copy = backupName(db.databaseName());
        QString why;
        if (!builder.backupTo(copy, &why))
            throw std::runtime_error(texts.backupErr.arg(QDir::toNativeSeparators(copy), why).toStdString());
        report.status(texts.backup.arg(QDir::toNativeSeparators(copy)));
    }

    report.progress(0);
    report.repaintNow();

    // A table gone from a catalogue is made anew, empty, and the user is told which. The file
    // keeps how many of its schema's tables it held; a table a newer schema adds comes after all
    // older ones, so a missing table below that count, or with a later table present (a file
    // from before the count was kept), was lost; a new catalogue and an upgrade get their
    // tables silently.
    QStringList missing;
    const int recorded = packOnly ? 0 : builder.recordedTables();
    if (!packOnly) {
        bool laterExists = false;
        for (int n = static_cast<int>(schema.Tables.size()) - 1; n >= 0; --n) {
            const SchemaTable &t = schema.Tables[n];
            const bool exists = !builder.existingTableName(t.sqlName()).isEmpty();
            if (!exists && (laterExists || n < recorded))
                missing.prepend(t.FileName);
            laterExists = laterExists || exists;
        }
    }

    // Pass 2, in schema order.
    const int last = static_cast<int>(schema.Tables.size()) - 1;
    bool packed = false;
    try {
        if (!rewrites) {
            // Only indexes are dropped and made again, and a dropped index holds nothing its table
            // does not: its pages need not be overwritten with zeros as they are freed (the new
            // index takes them straight back).
            QSqlQuery(db).exec(QStringLiteral("PRAGMA secure_delete = OFF"));
            builder.begin();
        }
        for (int n = 0; n <= last; ++n) {
            const SchemaTable &t = schema.Tables[n];
            report.table(t.DisplayName);
            if (!packOnly)
                builder.apply(t, n);
            if (packOnly || packAfter) {
                if (builder.reindex(t.sqlName()) != 0)
                    report.message(texts.packError(t.FileName), platform::MsgIcon::Error);
                else
                    packed = true;
            }
            report.progress(progressFrame(n, last));
            report.repaintNow();
            report.processMessages();
        }
        if (!rewrites)
            builder.commit();
    } catch (const DamagedError &e) {
        if (!rewrites)
            builder.rollback();
        throw damaged(QString::fromUtf8(e.what()));
    } catch (...) {
        if (!rewrites)
            builder.rollback();
        throw;
    }
    if (!packOnly && last + 1 > recorded)
        builder.recordTables(last + 1);
    if (!missing.isEmpty())
        report.message(texts.tableMade.arg(file, missing.join(QStringLiteral(", "))), platform::MsgIcon::Warning);
    // Compacting works on the whole file, so it runs once after the last table.
    if (packed) {
        QString why;
        if (builder.vacuum(&why) != 0)
            report.message(texts.packError(QFileInfo(db.databaseName()).fileName()) + QStringLiteral("\n") + why,
                           platform::MsgIcon::Error);
    }
}

} // namespace

int PackTable(const QString &tableName, const QString &alias)
{
    try {
        if (platform::db::aliasFolder(alias).isEmpty()
            || !QFileInfo::exists(platform::db::aliasDatabaseFile(alias)))
            return 1;
        FileConnection conn(aliasFile(alias, false), false);
        TableBuilder builder(conn.db());
        QString name = tableName;
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
        const int rc = builder.reindex(name);
        if (rc != 0)
            return rc;
        return builder.vacuum();
    } catch (const std::exception &) {
        return 1;
    }
}

} // namespace host
