/*
 * Brings a catalogue's SQLite tables in line with a parsed schema. examine compares each
 * SchemaTable with the table stored under its name and sets the fields' Added and Changed flags
 * and the table's state. apply then works inside a transaction or savepoint: it creates a new
 * table, or rebuilds a changed one by copying every row through convertValue into a temporary
 * table, and then drops and recreates the schema's indexes. Failed statements are sorted into
 * read-only, disk-full, in-use, damaged and other errors. The other methods serve the check around
 * this: integrity and schema tests, a table count kept in user_version, a backup copy, REINDEX and
 * VACUUM.
 */
#include "host/schema/TableBuilder.h"

#include <platform/db/DataSetTypes.h>
#include <platform/db/Statement.h>

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <limits>

#include <platform/db/Connection.h>

#include <sqlite3.h>

namespace host {

using namespace platform::db;

namespace {

// What the failed statement says of the file.
TFileFault faultOf(const QSqlQuery &q) { return FileFaultOf(q.lastError().nativeErrorCode().toInt()); }

// The statement failed because another connection or program holds the file.
void throwIfInUse(const QSqlQuery &q, const QString &context)
{
    // Only the in-use case throws here. Every other error returns, so callers add their own
    // handling after this call.
    if (faultOf(q) == TFileFault::InUse)
        throw InUseError(QStringLiteral("%1: %2").arg(context, platform::db::sqlErrorText(q.lastError())).toStdString());
}

// The failed statement's error, sorted. Said plainly: otherwise a read-only file or a full disk
// shows up as whatever step failed first.
[[noreturn]] void fail(const QSqlQuery &q, const QString &context)
{
    // The native code is SQLite's extended result code, whose low byte is the primary code.
    // Masking it lets every extended read-only or full-disk variant match here.
    const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
    if (code == SQLITE_READONLY)
        throw BuildError(QStringLiteral("%1: the database is read-only").arg(context).toStdString());
    if (code == SQLITE_FULL)
        throw DiskFullError(QStringLiteral("%1: the disk is full").arg(context).toStdString());
    // The order of tests is read-only, full disk, in use, damage; whatever is left becomes a plain
    // BuildError.
    throwIfInUse(q, context);
    const QString text = QStringLiteral("%1: %2").arg(context, platform::db::sqlErrorText(q.lastError()));
    if (faultOf(q) == TFileFault::Damaged)
        throw DamagedError(text.toStdString());
    throw BuildError(text.toStdString());
}

// The range a whole-number field holds.
void integerRange(TFieldType t, qint64 &lo, qint64 &hi)
{
    // Example: ftSmallint holds -32768..32767. Any type not named here, LargeInt and AutoInc
    // included, gets the whole 64-bit range.
    switch (t) {
    case ftSmallint:
        lo = -32768;
        hi = 32767;
        break;
    case ftWord:
        lo = 0;
        hi = 65535;
        break;
    case ftInteger:
        lo = std::numeric_limits<qint32>::min();
        hi = std::numeric_limits<qint32>::max();
        break;
    default:
        lo = std::numeric_limits<qint64>::min();
        hi = std::numeric_limits<qint64>::max();
        break;
    }
}

// The first n characters (code points) of a text, never half a surrogate pair.
QString cutToCharacters(const QString &s, int n)
{
    // A high surrogate followed by a low one counts as one character and both are stepped over.
    // Example: cutting "a😀b" to 2 characters gives "a😀", which is three UTF-16 units.
    qsizetype i = 0;
    int count = 0;
    while (i < s.size() && count < n) {
        i += (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
        ++count;
    }
    return s.left(i);
}

int characterCount(const QString &s)
{
    // Counts code points through UCS-4, the same unit cutToCharacters cuts by.
    return static_cast<int>(s.toUcs4().size());
}

QString numberText(const QVariant &v)
{
    // A double uses the shortest text that reads back to the same value, so 0.1 gives "0.1" and
    // 2.0 gives "2". Every other number, Bool included, goes through toLongLong.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return QString::number(v.toLongLong());
}

bool isTextValue(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

bool isBytesValue(const QVariant &v)
{
    return v.typeId() == QMetaType::QByteArray;
}

bool isNumberValue(const QVariant &v)
{
    const int t = v.typeId();
    // Bool counts as a number here, so toText and toWholeNumber take it as 0 or 1.
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::ULongLong
        || t == QMetaType::UInt || t == QMetaType::Double || t == QMetaType::Bool;
}

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM[:SS]" (also with "T"): the parts that are there and valid.
bool splitDateTime(const QString &text, QDate &date, QTime &time, bool &hasDate, bool &hasTime)
{
    // A text of the form YYYY-MM-DD HH:MM gives both parts, and HH:MM alone gives only a time with
    // 0 seconds. A day that does not exist, such as the 30th of February, matches the pattern but
    // fails. A blank text has neither part and gives false.
    static const QRegularExpression re(QStringLiteral(
        "^(?:(\\d{4})-(\\d{2})-(\\d{2}))?[ T]?(?:(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    hasDate = !m.captured(1).isEmpty();
    hasTime = !m.captured(4).isEmpty();
    if (!hasDate && !hasTime)
        return false;
    if (hasDate) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!date.isValid())
            return false;
    }
    if (hasTime) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (!time.isValid())
            return false;
    }
    return true;
}

// Shortens a value for error messages: bytes are shown as their count, anything else is quoted and
// cut to 40 characters followed by "...".
QString shown(const QVariant &v)
{
    if (isBytesValue(v))
        return QStringLiteral("%1 bytes").arg(v.toByteArray().size());
    QString s = v.toString();
    if (s.size() > 40)
        s = s.left(40) + QStringLiteral("...");
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Quoted texts and identifiers of an SQL text left out, so that keywords can be searched.
QString withoutQuoted(const QString &sql)
{
    // Drops everything from an opening quote up to the next matching closing character, quotes
    // included; "[" closes with "]". Example: in CREATE TABLE "AUTOINCREMENT x" (a) no
    // AUTOINCREMENT is left to find.
    QString out;
    QChar quote;
    for (QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')
            || c == QLatin1Char('[')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

// SchemaType::Other has no field type and gives ftUnknown, which convertValue passes through
// unchanged.
TFieldType fieldTypeOf(SchemaType type)
{
    switch (type) {
    case SchemaType::String: return ftString;
    case SchemaType::SmallInt: return ftSmallint;
    case SchemaType::Integer: return ftInteger;
    case SchemaType::LargeInt: return ftLargeint;
    case SchemaType::Boolean: return ftBoolean;
    case SchemaType::Date: return ftDate;
    case SchemaType::Time: return ftTime;
    case SchemaType::Timestamp: return ftDateTime;
    case SchemaType::Float: return ftFloat;
    case SchemaType::Money: return ftCurrency;
    case SchemaType::AutoInc: return ftAutoInc;
    case SchemaType::Memo: return ftMemo;
    case SchemaType::FmtMemo: return ftFmtMemo;
    case SchemaType::Graphic: return ftGraphic;
    case SchemaType::Binary: return ftBlob;
    case SchemaType::Bytes: return ftBytes;
    case SchemaType::Other: break;
    }
    return ftUnknown;
}

// The text is the quoted name, a blank and the type. An AutoInc field is always INTEGER PRIMARY
// KEY AUTOINCREMENT, which is why keyClause adds no clause for it. An Other word is used exactly
// as written, and every other type takes declaredTypeOf's text for its field type and size.
QString columnDefinition(const FieldDescription &field, const QString &tableName)
{
    const SchemaType st = field.type();
    QString type;
    if (st == SchemaType::Other)
        type = field.FieldType;
    else if (st == SchemaType::AutoInc)
        type = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    else
        type = declaredTypeOf(fieldTypeOf(st), field.sizeValue(tableName));
    return quoteIdent(field.Name) + QLatin1Char(' ') + type;
}

namespace {

// One value on its way to another field type: each step below gives the stored form for one kind
// of target type, or false with the reason.
struct Conversion {
    // References to the caller's value, result and message; a Conversion lives only for one
    // convertValue call.
    const QVariant &value;
    TFieldType from;
    TFieldType to;
    int size;
    QVariant &out;
    QString &error;

    // Sets error to e.g. "\"abc\" cannot become <type>: it is not a whole number" and returns
    // false, so that each step can end with return c.cannot(...).
    bool cannot(const QString &why) const
    {
        error = QStringLiteral("%1 cannot become %2: %3").arg(shown(value), fieldTypeName(to), why);
        return false;
    }
    // Stores the converted value. Until a step succeeds, out stays the null QVariant that
    // convertValue set.
    bool result(const QVariant &v) const
    {
        out = v;
        return true;
    }
};

// Text; a Boolean as True/False. A text longer than a fixed-size field is cut as such a field
// always did; a number that does not fit is refused (cut, it would be another number).
bool toText(const Conversion &c)
{
    const QVariant &value = c.value;
    if (isBytesValue(value))
        return c.cannot(QStringLiteral("binary data is no text"));
    QString text;
    // A Boolean stored as a number becomes "True" or "False". From any other source type a number
    // is written as digits.
    if (c.from == ftBoolean && isNumberValue(value))
        text = value.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    else if (isNumberValue(value))
        text = numberText(value);
    else
        text = value.toString();
    // Only ftString has a size, so memos are never cut. Example: with size 5 the text "Stockholm"
    // becomes "Stock", but the number 123456 is refused, since cutting it would store another
    // number.
    if (c.to == ftString && c.size > 0 && characterCount(text) > c.size) {
        if (!isTextValue(value))
            return c.cannot(QStringLiteral("it does not fit in %1 characters").arg(c.size));
        text = cutToCharacters(text, c.size);
    }
    return c.result(text);
}

// A whole number within the range of the target type.
bool toWholeNumber(const Conversion &c)
{
    const QVariant &value = c.value;
    if (isBytesValue(value))
        return c.cannot(QStringLiteral("binary data is no number"));
    qint64 n = 0;
    // A double passes only without a fraction: 3.0 gives 3, while 3.5 is refused.
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (d != static_cast<double>(static_cast<qint64>(d)))
            return c.cannot(QStringLiteral("it is not a whole number"));
        n = static_cast<qint64>(d);
    } else if (isNumberValue(value)) {
        n = value.toLongLong();
    } else {
        bool ok = false;
        // Text must be a whole number once blanks are trimmed: " 42 " passes, "4.2" does not.
        n = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return c.cannot(QStringLiteral("it is not a whole number"));
    }
    qint64 lo, hi;
    // Example: 70000 is out of range for a SmallInt but passes into a LargeInt.
    integerRange(c.to, lo, hi);
    if (n < lo || n > hi)
        return c.cannot(QStringLiteral("it is out of range"));
    return c.result(n);
}

// 1 or 0: any number (not zero is true), or the texts True/T/1 and False/F/0.
bool toBoolean(const Conversion &c)
{
    const QVariant &value = c.value;
    if (isNumberValue(value))
        return c.result(qint64(value.toDouble() != 0.0 ? 1 : 0));
    if (isTextValue(value)) {
        const QString t = value.toString().trimmed();
        for (const char *yes : {"True", "T", "1"})
            if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
                return c.result(qint64(1));
        for (const char *no : {"False", "F", "0"})
            if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
                return c.result(qint64(0));
    }
    return c.cannot(QStringLiteral("it is neither True nor False"));
}

// A floating point number; text in the C locale.
bool toNumber(const Conversion &c)
{
    const QVariant &value = c.value;
    if (isNumberValue(value))
        return c.result(value.toDouble());
    if (isTextValue(value)) {
        bool ok = false;
        // The C locale reads "1.5" but refuses "1,5", whatever locale the program runs in.
        const double d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (ok)
            return c.result(d);
    }
    return c.cannot(QStringLiteral("it is not a number"));
}

// A date, a time or both, from text that holds what the target type needs.
bool toDateOrTime(const Conversion &c)
{
    QDate d;
    QTime t;
    bool hasDate = false, hasTime = false;
    // Only text is accepted, so a number stored in the old column is refused.
    if (!isTextValue(c.value) || !splitDateTime(c.value.toString(), d, t, hasDate, hasTime))
        return c.cannot(QStringLiteral("it is not a date or time"));
    // A Time target keeps only the time, with its seconds. A Date target keeps only the date and
    // drops any time part. A Timestamp needs the date and takes 00:00:00 when the text has no
    // time.
    if (c.to == ftTime) {
        if (!hasTime)
            return c.cannot(QStringLiteral("it holds no time"));
        return c.result(t.toString(QStringLiteral("HH:mm:ss")));
    }
    if (!hasDate)
        return c.cannot(QStringLiteral("it holds no date"));
    if (c.to == ftDate)
        return c.result(d.toString(Qt::ISODate));
    return c.result(d.toString(Qt::ISODate) + QLatin1Char(' ')
                    + (hasTime ? t : QTime(0, 0)).toString(QStringLiteral("HH:mm:ss")));
}

// Bytes; text as UTF-8, except into a picture; a bytes field refuses what does not fit.
bool toBytes(const Conversion &c)
{
    const QVariant &value = c.value;
    QByteArray bytes;
    // Bytes pass into every binary type. Text becomes UTF-8 except into a picture, and numbers are
    // refused.
    if (isBytesValue(value))
        bytes = value.toByteArray();
    else if (c.to == ftGraphic)
        return c.cannot(QStringLiteral("it is no picture"));
    else if (isTextValue(value))
        bytes = value.toString().toUtf8();
    else
        return c.cannot(QStringLiteral("it is no binary data"));
    // Only ftBytes has a size. A value that is too long is refused rather than cut, since cut
    // bytes would be other data.
    if (c.to == ftBytes && c.size > 0 && bytes.size() > c.size)
        return c.cannot(QStringLiteral("it does not fit in %1 bytes").arg(c.size));
    return c.result(bytes);
}

} // namespace

// Null, invalid and empty-text values give true with a null out, whatever the target. Example:
// from ftString to ftInteger, "12" gives 12, while "x" gives false with the reason in error. An
// ftUnknown target (an Other field) copies the value unchanged.
bool convertValue(const QVariant &value, TFieldType from, TFieldType to, int size, QVariant &out,
                  QString &error)
{
    out = QVariant();
    if (value.isNull() || !value.isValid())
        return true;
    // Empty texts are stored as NULL.
    if (isTextValue(value) && value.toString().isEmpty())
        return true;
    const Conversion c{value, from, to, size, out, error};
    switch (to) {
    case ftString:
    case ftMemo:
    case ftFmtMemo: return toText(c);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc: return toWholeNumber(c);
    case ftBoolean: return toBoolean(c);
    case ftFloat:
    case ftCurrency: return toNumber(c);
    case ftDate:
    case ftTime:
    case ftDateTime: return toDateOrTime(c);
    case ftBlob:
    case ftGraphic:
    case ftBytes: return toBytes(c);
    case ftUnknown: break;
    }
    out = value;
    return true;
}

// --- TableBuilder ---------------------------------------------------------------------------

void TableBuilder::exec(const QString &sql, const QString &context)
{
    // Every statement of the builder runs through here, so every failure is sorted by fail, with
    // context starting the message.
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        fail(q, context);
}

void TableBuilder::begin()
{
    // When the connection already has a transaction open (autocommit off), a savepoint nests
    // inside it. Otherwise BEGIN IMMEDIATE takes the write lock at once, so a file held by another
    // connection fails here, before any change.
    sqlite3 *h = platform::db::sqliteHandle(m_db);
    const bool inner = h && !sqlite3_get_autocommit(h);
    exec(inner ? QStringLiteral("SAVEPOINT tablebuild") : QStringLiteral("BEGIN IMMEDIATE"),
         QStringLiteral("cannot start a transaction"));
    // The stack records which form each level used, so commit and rollback end it the same way. A
    // level is pushed only after its statement succeeded.
    m_savepoints.push_back(inner);
}

void TableBuilder::commit()
{
    const bool inner = !m_savepoints.empty() && m_savepoints.back();
    exec(inner ? QStringLiteral("RELEASE tablebuild") : QStringLiteral("COMMIT"), QStringLiteral("cannot commit"));
    // The level is popped only after its statement succeeded. After a failed commit it stays on
    // the stack for the rollback that apply then runs.
    if (!m_savepoints.empty())
        m_savepoints.pop_back();
}

void TableBuilder::rollback() noexcept
{
    // The level is popped first and every error is ignored, since this runs in a catch while
    // another exception is on its way. ROLLBACK TO undoes the savepoint's changes but leaves it
    // open, so RELEASE follows to remove it.
    const bool inner = !m_savepoints.empty() && m_savepoints.back();
    if (!m_savepoints.empty())
        m_savepoints.pop_back();
    QSqlQuery q(m_db);
    if (inner) {
        q.exec(QStringLiteral("ROLLBACK TO tablebuild"));
        q.exec(QStringLiteral("RELEASE tablebuild"));
    } else {
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

QString TableBuilder::existingTableName(const QString &sqlName) const
{
    QSqlQuery q(m_db);
    // Matches without case and returns the name as stored, e.g. asking for "BOOKS" may give
    // "Books". An empty text means no such table, and a failed query gives one too.
    q.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"));
    q.addBindValue(sqlName);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QString();
}

QList<ExistingColumn> TableBuilder::existingColumns(const QString &tableName) const
{
    QList<ExistingColumn> cols;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(tableName)))) {
        throwIfInUse(q, tableName);
        throw BuildError(QStringLiteral("%1: %2").arg(tableName, platform::db::sqlErrorText(q.lastError())).toStdString());
    }
    int pkCount = 0;
    while (q.next()) {
        ExistingColumn c;
        c.name = q.value(1).toString();
        c.declaredType = q.value(2).toString();
        c.pk = q.value(5).toInt();
        c.type = fieldTypeFromDeclared(c.declaredType, &c.size);
        if (c.pk > 0)
            ++pkCount;
        cols << c;
    }
    q.finish();
    // AUTOINCREMENT is allowed only on the table's INTEGER PRIMARY KEY.
    if (pkCount == 1) {
        // table_info has no flag for AUTOINCREMENT, so the CREATE statement is searched for the
        // word with its quoted parts removed. The column becomes AutoInc only when it is the
        // table's only key column and declared INTEGER, as SQLite requires.
        QSqlQuery s(m_db);
        s.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
        s.addBindValue(tableName);
        if (s.exec() && s.next()
            && withoutQuoted(s.value(0).toString()).contains(QLatin1String("AUTOINCREMENT"),
                                                             Qt::CaseInsensitive)) {
            for (ExistingColumn &c : cols)
                if (c.pk == 1 && c.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    c.type = ftAutoInc;
        }
    }
    return cols;
}

namespace {

// The fields that form the key the builder creates: an AutoInc field, else the "*" fields.
QStringList schemaKey(const SchemaTable &t)
{
    // Example: the fields ID AutoInc and Code "*" give only ID. This is the key that examine
    // compares with the stored one.
    for (const FieldDescription &f : t.Fields)
        if (f.type() == SchemaType::AutoInc)
            return {f.Name};
    return t.keyFields();
}

const ExistingColumn *findColumn(const QList<ExistingColumn> &cols, const QString &name)
{
    for (const ExistingColumn &c : cols)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Equal length and the same names at each position, without case, so (A, B) and (b, a) differ,
// because key order matters.
bool sameNames(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// The table's PRIMARY KEY clause when the key is not an AutoInc column.
QString keyClause(const SchemaTable &t)
{
    // An AutoInc column carries its key in its own definition, so it gets no clause, and a table
    // without "*" fields gets no key. Example: keys Author and Title give PRIMARY KEY over the two
    // quoted names, in that order.
    for (const FieldDescription &f : t.Fields)
        if (f.type() == SchemaType::AutoInc)
            return QString();
    const QStringList keys = t.keyFields();
    if (keys.isEmpty())
        return QString();
    QStringList quoted;
    for (const QString &k : keys)
        quoted << quoteIdent(k);
    return QStringLiteral("PRIMARY KEY (%1)").arg(quoted.join(QLatin1String(", ")));
}

} // namespace

bool TableBuilder::quickCheck(QString *problem) const
{
    QSqlQuery q(m_db);
    // quick_check(5) reports at most five problems. A sound file answers the single row "ok"; any
    // other answer is joined into problem.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA quick_check(5)"))) {
        // A file held elsewhere throws instead of being reported as a failed check, so it is not
        // taken for damage.
        throwIfInUse(q, QStringLiteral("quick_check"));
        if (problem)
            *problem = platform::db::sqlErrorText(q.lastError());
        return false;
    }
    QStringList found;
    while (q.next())
        found << q.value(0).toString();
    if (found == QStringList{QStringLiteral("ok")})
        return true;
    if (problem)
        *problem = found.isEmpty() ? QStringLiteral("no answer from the integrity check")
                                   : found.join(QLatin1String("; "));
    return false;
}

bool TableBuilder::schemaReadable(QString *problem) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Counting sqlite_schema makes SQLite read the schema. Getting a row back means the schema can
    // be read.
    if (q.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")) && q.next())
        return true;
    throwIfInUse(q, QStringLiteral("sqlite_schema"));
    if (problem)
        *problem = platform::db::sqlErrorText(q.lastError());
    return false;
}

bool TableBuilder::readOnly() const
{
    sqlite3 *h = platform::db::sqliteHandle(m_db);
    // sqlite3_db_readonly gives 1 for read-only, 0 for read-write and -1 without a main database.
    // Only 1 counts, and without a handle the answer is false.
    return h && sqlite3_db_readonly(h, "main") == 1;
}

int TableBuilder::recordedTables() const
{
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : 0;
}

void TableBuilder::recordTables(int count)
{
    exec(QStringLiteral("PRAGMA user_version = %1").arg(count), QStringLiteral("user_version"));
}

// Tells whether applying an Alter would convert data that is there. It relies on the flags examine
// set and counts only a kept field whose type changes or whose size shrinks, and then only when
// the table holds at least one row.
bool TableBuilder::changesStoredValues(const SchemaTable &table) const
{
    if (table.TableState != SchemaTable::Alter)
        return false;
    const QString name = existingTableName(table.sqlName());
    if (name.isEmpty())
        return false;
    const QList<ExistingColumn> cols = existingColumns(name);
    bool converts = false;
    for (const FieldDescription &f : table.Fields) {
        // Added fields have nothing to convert, and examine never marks an Other field as changed.
        if (!f.Changed || f.Added || f.type() == SchemaType::Other)
            continue;
        const ExistingColumn *c = findColumn(cols, f.Name);
        if (!c)
            continue;
        // Another type, or a shorter size; a wider field keeps every value as it is.
        const TFieldType want = fieldTypeOf(f.type());
        // Example: String 40 to String 60 keeps every value and does not count, while String 40 to
        // String 20, or Integer to String, does.
        converts = converts || c->type != want
            || (schemaTypeHasSize(f.type()) && c->size > f.sizeValue(table.FileName));
    }
    if (!converts)
        return false;
    QSqlQuery q(m_db);
    // Asks for a single row; an empty table has nothing to convert.
    return q.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoteIdent(name))) && q.next();
}

bool TableBuilder::backupTo(const QString &file, QString *error) const
{
    // VACUUM INTO refuses a target that exists and is not empty, and writes a consistent copy
    // while the source stays open.
    if (QFileInfo::exists(file)) {
        if (error)
            *error = QStringLiteral("%1 exists already").arg(file);
        return false;
    }
    QSqlQuery q(m_db);
    // The target is bound as a value, so a path containing quotes needs no escaping.
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(file);
    if (q.exec())
        return true;
    if (error)
        *error = platform::db::sqlErrorText(q.lastError());
    return false;
}

void TableBuilder::examine(SchemaTable &table) const
{
    // With no table under its name the schema table is New, and its fields' flags are left as they
    // were.
    const QString name = existingTableName(table.sqlName());
    if (name.isEmpty()) {
        table.TableState = SchemaTable::New;
        return;
    }
    const QList<ExistingColumn> cols = existingColumns(name);
    bool changed = false;
    for (FieldDescription &f : table.Fields) {
        // Flags are reset on each call, so examine can run again on the same SchemaTable.
        f.Added = f.Changed = false;
        const ExistingColumn *c = findColumn(cols, f.Name);
        if (!c) {
            f.Added = f.Changed = true;
        } else if (f.type() != SchemaType::Other) {
            const TFieldType want = fieldTypeOf(f.type());
            // Example: a String 40 field found as a String 30 column is Changed by size; an
            // Integer column where LargeInt is wanted is Changed by type.
            if (c->type != want)
                f.Changed = true;
            else if (schemaTypeHasSize(f.type()) && c->size != f.sizeValue(table.FileName))
                f.Changed = true;
        }
        changed = changed || f.Changed;
    }
    const QStringList wantKey = schemaKey(table);
    // A schema without key fields never forces a rebuild, even when the stored table has a key.
    if (!wantKey.isEmpty()) {
        QStringList haveKey;
        // Builds the stored key in key order by asking for pk 1, 2, ... until a position is
        // missing. A table without a key gives an empty list.
        for (int pos = 1;; ++pos) {
            const auto it = std::find_if(cols.begin(), cols.end(),
                                         [pos](const ExistingColumn &c) { return c.pk == pos; });
            if (it == cols.end())
                break;
            haveKey << it->name;
        }
        if (!sameNames(wantKey, haveKey))
            changed = true;
    }
    table.TableState = changed ? SchemaTable::Alter : SchemaTable::Unchanged;
}

void TableBuilder::apply(const SchemaTable &table, int number)
{
    // Tested before the transaction, so a read-only file gives this plain message instead of the
    // error of whatever statement would fail first.
    if (readOnly())
        throw BuildError(QStringLiteral("cannot change table %1: the database is read-only")
                             .arg(table.FileName).toStdString());
    begin();
    try {
        QString name = existingTableName(table.sqlName());
        // A table that has vanished since examine is created as well, whatever its state says.
        if (table.TableState == SchemaTable::New || name.isEmpty()) {
            createTable(table);
            // A created table takes the schema's name; an existing one keeps its stored spelling.
            name = table.sqlName();
        } else if (table.TableState == SchemaTable::Alter) {
            rebuildTable(table, name, number);
        }
        // Runs for every state, Unchanged included, so each apply drops and makes again the
        // indexes the schema names for the table.
        rebuildIndexes(table, name);
        commit();
    } catch (...) {
        // Everything since begin is undone before the exception goes on, so a failed table keeps
        // its old form.
        rollback();
        throw;
    }
}

void TableBuilder::createTable(const SchemaTable &table)
{
    // Columns follow schema order, and the key clause comes last.
    QStringList defs;
    for (const FieldDescription &f : table.Fields)
        defs << columnDefinition(f, table.FileName);
    const QString key = keyClause(table);
    if (!key.isEmpty())
        defs << key;
    exec(QStringLiteral("CREATE TABLE %1 (%2)")
             .arg(quoteIdent(table.sqlName()), defs.join(QLatin1String(", "))),
         QStringLiteral("cannot create table %1").arg(table.FileName));
}

// A column of the rebuilt table: where its values come from and whether they are converted.
struct TableBuilder::NewColumn {
    QString name;
    QString definition;
    int source = -1; // index into the old columns; -1: a new field
    // Set only for a field that exists but changed. from, to and size then feed convertValue,
    // while kept columns copy their values as stored.
    bool convert = false;
    TFieldType from = ftUnknown;
    TFieldType to = ftUnknown;
    int size = 0;
};

QList<TableBuilder::NewColumn> TableBuilder::newColumns(const SchemaTable &table, const QList<ExistingColumn> &oldCols)
{
    // New column order as a drop-and-add alter leaves it: the kept columns first, then the
    // added and changed fields in schema order.
    QList<NewColumn> cols;
    // Stored columns the schema does not name are kept with their declared type as it was, so
    // their data goes over to the new table.
    for (int i = 0; i < oldCols.size(); ++i) {
        const ExistingColumn &c = oldCols[i];
        const FieldDescription *f = table.field(c.name);
        // Changed fields are skipped here and come back in the second loop, after every kept
        // column. Example: old columns A, B, C with B changed and D added give A, C, B, D.
        if (f && f->Changed)
            continue;
        NewColumn n;
        n.name = c.name;
        n.definition = f ? columnDefinition(*f, table.FileName)
                         : (c.declaredType.isEmpty() ? quoteIdent(c.name)
                                                     : quoteIdent(c.name) + QLatin1Char(' ') + c.declaredType);
        n.source = i;
        cols << n;
    }
    for (const FieldDescription &f : table.Fields) {
        if (!f.Changed)
            continue;
        NewColumn n;
        n.name = f.Name;
        n.definition = columnDefinition(f, table.FileName);
        if (!f.Added) {
            // examine found this column by the same case-blind comparison, so n.source is set
            // before it is used below.
            for (int i = 0; i < oldCols.size(); ++i)
                if (oldCols[i].name.compare(f.Name, Qt::CaseInsensitive) == 0)
                    n.source = i;
            n.convert = true;
            n.from = oldCols[n.source].type;
            n.to = fieldTypeOf(f.type());
            n.size = f.sizeValue(table.FileName);
        }
        cols << n;
    }
    return cols;
}

qint64 TableBuilder::autoIncSequence(const QString &tableName) const
{
    // sqlite_sequence exists only once some AUTOINCREMENT table has been created. Without it, or
    // without a row for this table, -1 means there is no number to keep.
    if (existingTableName(QStringLiteral("sqlite_sequence")).isEmpty())
        return -1;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE lower(name) = lower(?)"));
    q.addBindValue(tableName);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

QStringList TableBuilder::dependentStatements(const QString &tableName, const QString &context) const
{
    QSqlQuery q(m_db);
    // Indexes that SQLite makes itself for keys and UNIQUE have no sql and are left out; the new
    // table's definition brings them back.
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                             "AND lower(tbl_name) = lower(?) AND sql IS NOT NULL"));
    q.addBindValue(tableName);
    if (!q.exec())
        fail(q, context);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Gives a column index of the table given, which copyRows uses as an index into its new columns,
// because the temporary table is created from them in the same order. Several key columns, a key
// not declared exactly INTEGER, or a failed query give -1.
int TableBuilder::rowidColumn(const QString &tableName) const
{
    // A single INTEGER PRIMARY KEY is the rowid itself.
    int pkCols = 0, candidate = -1;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(tableName)));
    for (int i = 0; q.next(); ++i)
        if (q.value(5).toInt() > 0) {
            ++pkCols;
            if (q.value(2).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                candidate = i;
        }
    return pkCols == 1 ? candidate : -1;
}

void TableBuilder::copyRows(const QString &from, const QString &to, const QList<ExistingColumn> &oldCols,
                            const QList<NewColumn> &cols, int rowidCol, const QString &context)
{
    // The rowid key takes the old value of its field, or the old rowid when the field is new;
    // any other table keeps its rows' rowids.
    QStringList selectCols{QStringLiteral("rowid")};
    // Value 0 of each row read is the old rowid, so old column i is read at i + 1.
    for (const ExistingColumn &c : oldCols)
        selectCols << quoteIdent(c.name);
    QStringList insertCols, marks;
    // Without a rowid key column the old rowid is written explicitly, so each row keeps its
    // number.
    if (rowidCol < 0) {
        insertCols << QStringLiteral("rowid");
        marks << QStringLiteral("?");
    }
    for (const NewColumn &c : cols) {
        insertCols << quoteIdent(c.name);
        marks << QStringLiteral("?");
    }
    QSqlQuery read(m_db);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(selectCols.join(QLatin1String(", ")), quoteIdent(from))))
        fail(read, context);
    QSqlQuery write(m_db);
    if (!write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(quoteIdent(to), insertCols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")))))
        fail(write, context);

    QList<QVariantList> unnumbered; // rows whose key field is empty get numbers last
    auto insert = [&](const QVariantList &values) {
        for (qsizetype i = 0; i < values.size(); ++i)
            write.bindValue(static_cast<int>(i), values[i]);
        if (!write.exec())
            fail(write, context);
    };
    // rowNo counts rows from 1 for error messages. A row whose key column is NULL, as read or
    // after conversion, would be numbered by SQLite one past the highest rowid so far. Writing
    // such rows after all others keeps them from taking a number a later row still holds. Example:
    // rows keyed 5, NULL, 3 are written as 5, 3 and then NULL, which gets 6.
    qint64 rowNo = 0;
    while (read.next()) {
        ++rowNo;
        const QVariant rowid = read.value(0);
        QVariantList values;
        if (rowidCol < 0)
            values << rowid;
        bool deferred = false;
        for (int i = 0; i < cols.size(); ++i) {
            const NewColumn &c = cols[i];
            QVariant v;
            if (c.source >= 0) {
                v = read.value(c.source + 1);
                if (c.convert) {
                    QVariant out;
                    QString why;
                    // A value that cannot be converted stops the whole rebuild, naming the field
                    // and the row. apply then rolls the table back.
                    if (!convertValue(v, c.from, c.to, c.size, out, why))
                        throw BuildError(
                            QStringLiteral("%1: field %2, row %3: %4").arg(context, c.name).arg(rowNo).arg(why).toStdString());
                    v = out;
                }
                if (i == rowidCol && v.isNull())
                    deferred = true;
            } else if (i == rowidCol) {
                v = rowid;
            }
            values << v;
        }
        if (deferred)
            unnumbered << values;
        else
            insert(values);
    }
    for (const QVariantList &values : unnumbered)
        insert(values);
    read.finish();
    write.finish();
}

void TableBuilder::keepSequence(const SchemaTable &table, const QString &tableName, qint64 sequence,
                                const QString &context)
{
    // The highest number an AutoInc field ever gave stays given, so that none is handed out again.
    if (sequence < 0 || existingTableName(QStringLiteral("sqlite_sequence")).isEmpty())
        return;
    QSqlQuery q(m_db);
    // MAX keeps the higher of the number the old table had given and any the copied rows already
    // set, so numbers only go up.
    q.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE lower(name) = lower(?)"));
    q.addBindValue(sequence);
    q.addBindValue(tableName);
    if (!q.exec())
        fail(q, context);
    // When no row was updated, a row is inserted only if the schema still has an AutoInc field;
    // without one the table no longer numbers rows.
    if (q.numRowsAffected() != 0)
        return;
    bool autoInc = false;
    for (const FieldDescription &f : table.Fields)
        autoInc = autoInc || f.type() == SchemaType::AutoInc;
    if (!autoInc)
        return;
    QSqlQuery ins(m_db);
    ins.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
    ins.addBindValue(tableName);
    ins.addBindValue(sequence);
    if (!ins.exec())
        fail(ins, context);
}

void TableBuilder::rebuildTable(const SchemaTable &table, const QString &existingName, int number)
{
    // The order matters. The old columns, sequence and dependent statements are read while the old
    // table still exists. TmpBase<number> is then built from the new columns and key and the rows
    // are copied. The old table is dropped, the new one renamed to its name, indexes and triggers
    // are made again, and the sequence is restored, all within apply's transaction.
    const QString context = QStringLiteral("cannot alter table %1").arg(table.FileName);
    const QList<ExistingColumn> oldCols = existingColumns(existingName);
    const qint64 sequence = autoIncSequence(existingName);
    // Indexes and triggers go with the old table; they are made again on the new one.
    const QStringList dependents = dependentStatements(existingName, context);

    const QList<NewColumn> cols = newColumns(table, oldCols);
    QStringList defs;
    for (const NewColumn &c : cols)
        defs << c.definition;
    const QString key = keyClause(table);
    if (!key.isEmpty())
        defs << key;
    // Example: number 3 gives TmpBase3. A leftover table of that name is dropped before creating
    // it.
    const QString tmp = QStringLiteral("TmpBase%1").arg(number);
    exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdent(tmp)), context);
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(tmp), defs.join(QLatin1String(", "))), context);

    copyRows(existingName, tmp, oldCols, cols, rowidColumn(tmp), context);

    exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(existingName)), context);
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(tmp), quoteIdent(existingName)), context);
    // Dropping the old table removed its indexes and triggers; their saved statements make them
    // again on the renamed table.
    for (const QString &sql : dependents)
        exec(sql, context);
    keepSequence(table, existingName, sequence, context);
}

void TableBuilder::rebuildIndexes(const SchemaTable &table, const QString &tableName)
{
    for (const IndexDescription &ix : table.Indexes) {
        const QString name = qualifiedIndexName(table.sqlName(), ix.Name);
        // A drop that fails says why (a full disk, a lock, damage): the create after it would
        // only say that the index exists.
        exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoteIdent(name)),
             QStringLiteral("cannot drop index %1 of table %2").arg(ix.Name, table.FileName));
        QStringList fields;
        for (const QString &f : ix.Fields)
            fields << quoteIdent(f);
        // Index fields are quoted as the schema spells them, and SQLite matches column names
        // without case.
        exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                 .arg(quoteIdent(name), quoteIdent(tableName), fields.join(QLatin1String(", "))),
             QStringLiteral("cannot create index %1 of table %2").arg(ix.Name, table.FileName));
    }
}

int TableBuilder::reindex(const QString &sqlName, QString *error)
{
    const QString name = existingTableName(sqlName);
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("no such table: %1").arg(sqlName);
        // Gives 1 with a message when the table is missing, 0 on success, or else the native error
        // code, turned into 1 when that code is 0, so success never shares a value with failure.
        return 1;
    }
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("REINDEX %1").arg(quoteIdent(name))))
        return 0;
    if (error)
        *error = platform::db::sqlErrorText(q.lastError());
    const int code = q.lastError().nativeErrorCode().toInt();
    return code != 0 ? code : 1;
}

int TableBuilder::vacuum(QString *error)
{
    QSqlQuery q(m_db);
    // VACUUM rewrites the whole file and fails inside an open transaction. The result follows the
    // same 0-or-code rule as reindex.
    if (q.exec(QStringLiteral("VACUUM")))
        return 0;
    if (error)
        *error = platform::db::sqlErrorText(q.lastError());
    const int code = q.lastError().nativeErrorCode().toInt();
    return code != 0 ? code : 1;
}

} // namespace host
