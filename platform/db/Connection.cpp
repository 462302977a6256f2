/*
 * Extends every SQLite connection opened through Qt with the application's own SQL. It adds
 * Unicode-aware upper, lower and LIKE, two aggregates (a sorted distinct list and the distinct
 * first characters), and the dictionary collation, plus a busy timeout, strict double-quote rules
 * and optional statement tracing. openConnection opens a QSQLITE connection and calls
 * registerFunctions, which reaches the raw sqlite3 handle through sqliteHandle. The statement
 * watcher is process-wide state behind a mutex. Tracing is installed only on connections
 * registered while a watcher callback is set, so setStatementWatch must come before those
 * connections open. dictionaryList and firstCharacters build the SQL text that uses the registered
 * names.
 */
#include "platform/db/Connection.h"

#include "platform/db/Collation.h"
#include "platform/db/StatementWatch.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform::db {

namespace {

QString argText(sqlite3_value *v)
{
    // The text pointer is fetched before the byte count, as SQLite requires, and the length comes
    // from SQLite because the buffer is not used as NUL-terminated; a NULL value yields a null
    // QString.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

bool isAscii(const unsigned char *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] & 0x80)
            return false;
    return true;
}

// NULL stays NULL. Pure ASCII takes the cheap byte-wise mapping, and anything else goes through
// QString, so "é" becomes "É" where SQLite's built-in upper would leave it unchanged.
void caseFunction(sqlite3_context *ctx, int, sqlite3_value **argv, bool upper)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *p = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    if (isAscii(p, n)) {
        QByteArray b(reinterpret_cast<const char *>(p), n);
        b = upper ? b.toUpper() : b.toLower();
        // SQLITE_TRANSIENT makes SQLite copy the text, since b is destroyed when this function
        // returns.
        sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(p), n);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), out.size(), SQLITE_TRANSIENT);
}

void upperFunc(sqlite3_context *c, int n, sqlite3_value **v) { caseFunction(c, n, v, true); }
void lowerFunc(sqlite3_context *c, int n, sqlite3_value **v) { caseFunction(c, n, v, false); }

// SQLite passes both lengths, and the texts are not NUL-terminated, so the length-taking overload
// is used.
int dictionaryCollation(void *, int n1, const void *p1, int n2, const void *p2)
{
    return dictionaryCompare(static_cast<const char *>(p1), n1, static_cast<const char *>(p2), n2);
}

// Folds case once, then matches with backtracking on the last "%".
bool likeFolded(const QString &p, const QString &t, QChar esc)
{
    // starP is the pattern index just after the last '%' seen, and starT is the text index that
    // '%' was last tried from; -1 means no '%' yet.
    qsizetype pi = 0, ti = 0, starP = -1, starT = -1;
    while (ti < t.size()) {
        if (pi < p.size()) {
            QChar pc = p[pi];
            // The escape character followed by another character matches that character literally.
            // An escape character at the very end of the pattern is compared as an ordinary
            // character.
            if (!esc.isNull() && pc == esc && pi + 1 < p.size()) {
                if (p[pi + 1] == t[ti]) {
                    pi += 2;
                    ++ti;
                    continue;
                }
            } else if (pc == QLatin1Char('%')) {
                starP = ++pi;
                starT = ti;
                continue;
            } else if (pc == QLatin1Char('_') || pc == t[ti]) {
                ++pi;
                ++ti;
                continue;
            }
        }
        // A mismatch before any '%' cannot be recovered.
        if (starP < 0)
            return false;
        // Backtracking lets the last '%' swallow one more text character. For "%b" against "aab",
        // ti moves to 1 and then to 2, where 'b' matches.
        pi = starP;
        ti = ++starT;
    }
    // Trailing '%' signs match the empty rest, so "ab%" matches "ab".
    while (pi < p.size() && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == p.size();
}

void likeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // like(pattern, text[, escape]) as SQLite calls it for "text LIKE pattern".
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar esc;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        // The size counts UTF-16 units, so a character outside the BMP is refused as an escape.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e[0];
    }
    sqlite3_result_int(ctx, likeMatch(argText(argv[0]), argText(argv[1]), esc) ? 1 : 0);
}

// DICTIONARY_LIST: the group's texts kept sorted and distinct as they come (a group holds a
// few), so the list costs about what MIN would.
using TextList = std::vector<std::string>;

void listStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL and empty texts are skipped, so they never add an empty item between commas.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    if (!p || n == 0)
        return;
    // On the first call SQLite hands out zeroed memory the size of one pointer, and the heap
    // vector is hung on it.
    auto **state = static_cast<TextList **>(sqlite3_aggregate_context(ctx, int(sizeof(TextList *))));
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!*state)
        *state = new TextList;
    TextList &list = **state;
    // The value 0 is a dummy; the comparator compares each stored text against p.
    // dictionaryCompare returns 0 only for identical bytes, so only exact duplicates are dropped.
    const auto at = std::lower_bound(list.begin(), list.end(), 0, [&](const std::string &s, int) {
        return dictionaryCompare(s.data(), int(s.size()), p, n) < 0;
    });
    if (at != list.end() && dictionaryCompare(at->data(), int(at->size()), p, n) == 0)
        return;
    list.emplace(at, p, size_t(n));
}

void listFinal(sqlite3_context *ctx)
{
    // With size 0, SQLite returns null when no step ever allocated state, meaning no rows or only
    // NULL and empty texts, and the result is then NULL.
    auto **state = static_cast<TextList **>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !*state) {
        sqlite3_result_null(ctx);
        return;
    }
    // Ownership moves to the unique_ptr, which frees the vector; clearing the slot leaves nothing
    // behind in SQLite's memory.
    const std::unique_ptr<TextList> list(*state);
    *state = nullptr;
    std::string out;
    // Items are joined in dictionary order: "b", "A" and "a" give "A, a, b".
    for (const std::string &s : *list) {
        if (!out.empty())
            out += ", ";
        out += s;
    }
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

void firstLettersStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *p = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    // NULL gives a null pointer and length 0, so it is skipped like an empty text.
    if (!p || n == 0)
        return;
    auto **state = static_cast<FirstCharacters **>(sqlite3_aggregate_context(ctx, int(sizeof(FirstCharacters *))));
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!*state)
        *state = new FirstCharacters;
    (*state)->add(reinterpret_cast<const char *>(p), n);
}

void firstLettersFinal(sqlite3_context *ctx)
{
    auto **state = static_cast<FirstCharacters **>(sqlite3_aggregate_context(ctx, 0));
    const std::unique_ptr<FirstCharacters> f(state ? *state : nullptr);
    if (state)
        *state = nullptr;
    // Builds the JSON array that firstCharacters reads back through json_each. With no rows the
    // result is "[]", not NULL as the list aggregate gives.
    std::string out = "[";
    for (const std::string &letter : f ? f->letters() : std::vector<std::string>()) {
        if (out.size() > 1)
            out += ',';
        out += '"';
        for (const char c : letter) {
            // Quote, backslash and control bytes are escaped as JSON requires. Bytes of 0x80 and
            // above pass through unchanged as UTF-8.
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(c));
                out += esc;
            } else {
                out += c;
            }
        }
        out += '"';
    }
    out += ']';
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

namespace {

StatementWatch &watch()
{
    static StatementWatch w;
    return w;
}

// A list's statement may start on a thread of its own: the watcher hears one at a time, and is
// not changed while it hears.
std::mutex &watchLock()
{
    static std::mutex m;
    return m;
}

int traceStatement(unsigned type, void *, void *p, void *)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    auto *stmt = static_cast<sqlite3_stmt *>(p);
    // The callback runs while this lock is held, so it must not call setStatementWatch itself.
    const std::lock_guard lock(watchLock());
    const StatementWatch &w = watch();
    if (w.statement) {
        // The expanded SQL shows the bound values. When expansion fails, the statement's own text
        // is passed instead.
        char *sql = sqlite3_expanded_sql(stmt);
        w.statement(stmt, QString::fromUtf8(sql ? sql : sqlite3_sql(stmt)));
        sqlite3_free(sql);
    }
    return 0;
}

} // namespace

void setStatementWatch(const StatementWatch &w)
{
    // Affects tracing only on connections registered from now on. Clearing the callback leaves
    // tracing installed, but traceStatement then does nothing.
    const std::lock_guard lock(watchLock());
    watch() = w;
}

qint64 rowsChanged(const QSqlDatabase &db)
{
    sqlite3 *h = sqliteHandle(db);
    // A running total since the connection opened, so callers compare two readings. A non-SQLite
    // connection gives 0.
    return h ? sqlite3_total_changes64(h) : 0;
}

QString dictionaryList(const QString &expression)
{
    return QLatin1String(kDictionaryListFunction) + QLatin1Char('(') + expression + QLatin1Char(')');
}

QString firstCharacters(const QString &table, const QString &column, const QString &as)
{
    // The aggregate runs once over the whole table, and json_each turns its array into rows. For
    // example, ("books","title","letter") gives "SELECT value AS letter FROM json_each((SELECT
    // kFirstLettersFunction(title) FROM books)) ORDER BY 1 COLLATE UNOCASE". The names are
    // inserted as given, without quoting.
    return QStringLiteral("SELECT value AS %1 FROM json_each((SELECT %2(%3) FROM %4)) ORDER BY %5")
        .arg(as, QLatin1String(kFirstLettersFunction), column, table, dictionaryOrder(QStringLiteral("1")));
}

void FirstCharacters::add(const char *text, int bytes)
{
    if (bytes <= 0)
        return;
    // As substr counts characters: a lead byte takes the continuation bytes after it.
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    int len = 1;
    // "É" (C3 89) gives a length of 2. An ASCII byte or a lone continuation byte counts as one
    // character.
    if (p[0] >= 0xc0)
        while (len < bytes && (p[len] & 0xc0) == 0x80)
            ++len;
    // A character of up to four bytes is kept in the hash packed with its length.
    if (len <= 4) {
        // Putting the length above bit 32 keeps sequences of different lengths apart; "É" packs to
        // (2 << 32) | 0x89C3. A malformed run longer than 4 bytes falls back to a linear search.
        quint64 key = quint64(len) << 32;
        for (int i = 0; i < len; ++i)
            key |= quint64(p[i]) << (8 * i);
        if (!m_seen.insert(key).second)
            return;
    } else if (std::find(m_letters.begin(), m_letters.end(), std::string_view(text, size_t(len))) != m_letters.end()) {
        return;
    }
    // m_letters keeps the characters in the order they are first seen.
    m_letters.emplace_back(text, size_t(len));
}

bool likeMatch(const QString &pattern, const QString &text, QChar escape)
{
    // Pattern, text and escape are all folded once, so "ÉCOLE%" matches "école".
    return likeFolded(pattern.toCaseFolded(), text.toCaseFolded(), escape.toCaseFolded());
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    // Qt's SQLite driver hands out its handle as a QVariant of type "sqlite3*"; anything else
    // gives nullptr.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

void registerFunctions(sqlite3 *h)
{
    // DETERMINISTIC lets SQLite use these functions in indexes and generated expressions.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // These replace SQLite's built-in upper, lower and LIKE (in both its two- and three-argument
    // forms) on this connection.
    sqlite3_create_function_v2(h, "upper", 1, flags, nullptr, upperFunc, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "lower", 1, flags, nullptr, lowerFunc, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "like", 2, flags, nullptr, likeFunc, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "like", 3, flags, nullptr, likeFunc, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, kDictionaryListFunction, 1, flags, nullptr, nullptr, listStep, listFinal, nullptr);
    sqlite3_create_function_v2(h, kFirstLettersFunction, 1, flags, nullptr, nullptr, firstLettersStep, firstLettersFinal,
                               nullptr);
    sqlite3_create_collation_v2(h, kNoCaseCollation, SQLITE_UTF8, nullptr, dictionaryCollation, nullptr);
    sqlite3_busy_timeout(h, kBusyTimeoutMs);
    // A double-quoted name that matches no column must be an error, never a text constant
    // (an index on a misspelt field would otherwise index a constant without a word).
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // Tracing is decided once, here, by whether a watcher callback is set at this moment.
    if (watch().statement)
        sqlite3_trace_v2(h, SQLITE_TRACE_STMT, traceStatement, nullptr);
}

void registerFunctions(QSqlDatabase &db)
{
    sqlite3 *h = sqliteHandle(db);
    if (!h)
        throw std::runtime_error("not an SQLite connection");
    registerFunctions(h);
}

QString uniqueConnectionName(const QString &prefix)
{
    // Each number is taken once, by whichever thread asks (checks run side by side, each making
    // its connection on its own thread); Qt's list keeps out names made some other way.
    static std::atomic<quint64> counter{0};
    QString name;
    do
        name = prefix + QString::number(++counter);
    while (QSqlDatabase::contains(name));
    return name;
}

QString sqlErrorText(const QSqlError &error)
{
    const QString said = error.databaseText().trimmed();
    // The database's own message is preferred, and the driver's text is used when it is empty.
    return said.isEmpty() ? error.driverText().trimmed() : said;
}

QSqlDatabase openConnection(const QString &file, const QString &connectionName, bool create)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw std::runtime_error("the SQLite driver of Qt is not installed");
    // Without create, a missing file is refused, since SQLite would otherwise create a new, empty
    // database.
    if (!create && !QFileInfo::exists(file))
        throw std::runtime_error(QStringLiteral("Database file not found: %1").arg(file).toStdString());
    if (QSqlDatabase::contains(connectionName))
        throw std::runtime_error(QStringLiteral("A database connection named %1 is already open").arg(connectionName).toStdString());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
    // This Qt timeout is applied to existing files only; registerFunctions sets kBusyTimeoutMs on
    // every connection afterwards anyway.
    if (!create)
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString err = sqlErrorText(db.lastError());
        // The local handle is dropped before removeDatabase, so no QSqlDatabase still refers to
        // the connection being removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw std::runtime_error(QStringLiteral("Cannot open %1: %2").arg(file, err).toStdString());
    }
    // Every connection gets the functions, the collation and the settings before the caller can
    // run a statement on it.
    registerFunctions(db);
    return db;
}

} // namespace platform::db
