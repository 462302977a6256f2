/*
 * Turns schema descriptions into SQLite tables and keeps their stored rows through type changes.
 * examine compares each schema table with the existing columns and primary key and marks it New,
 * Alter or Unchanged, together with per-field Added and Changed flags. apply must run after
 * examine, inside its own immediate transaction: it creates a new table or rebuilds a changed one
 * by copying every row into a temporary table, converting changed columns with convertValue. It
 * then recreates the old indexes and triggers and restores the AUTOINCREMENT counter. Each schema
 * index is then dropped and made again. reindex and vacuum pack tables, and quickCheck, readOnly,
 * changesStoredValues and backupTo let a caller test the file before changing it.
 */
#include "TableBuilder.h"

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

// The range a whole-number field holds.
void integerRange(TFieldType t, qint64 &lo, qint64 &hi)
{
    // Types not listed, ftLargeint and ftAutoInc among them, get the full 64-bit range.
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
    qsizetype i = 0;
    int count = 0;
    while (i < s.size() && count < n) {
        // A high surrogate followed by a low one counts as one character and advances two units:
        // "a😀b" cut to 2 gives "a😀", never a lone high surrogate.
        i += (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
        ++count;
    }
    return s.left(i);
}

int characterCount(const QString &s)
{
    // Counts code points the same way cutToCharacters does, so the length test and the cut agree
    // on texts outside the basic plane.
    return static_cast<int>(s.toUcs4().size());
}

QString numberText(const QVariant &v)
{
    // The shortest text that reads back as the same double, e.g. 0.1 gives "0.1"; every other
    // number goes through toLongLong, so a Bool gives "1" or "0".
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
    // Bool counts as a number here, so a stored true or false can become 1 or 0 in a numeric
    // field.
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::ULongLong
        || t == QMetaType::UInt || t == QMetaType::Double || t == QMetaType::Bool;
}

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM[:SS]" (also with "T"): the parts that are there and valid.
bool splitDateTime(const QString &text, QDate &date, QTime &time, bool &hasDate, bool &hasTime)
{
    // Every part is optional, so a blank text matches; the check on hasDate and hasTime below
    // rejects it. "9:05" gives a time with 0 seconds.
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
        // Well-formed but impossible dates, such as a 30th of February, or a time with hour 25,
        // make the whole text fail.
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

QString shown(const QVariant &v)
{
    // Used only in error messages: bytes are shown by their count, and other values are quoted and
    // cut to 40 characters plus "...".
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
    QString out;
    QChar quote;
    for (QChar c : sql) {
        // Inside quotes, characters are dropped until the closing one; a "[" quote closes with
        // "]". The quote characters themselves are left out too.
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

QString columnDefinition(const FieldDescription &field, const QString &tableName)
{
    const SchemaType st = field.type();
    QString type;
    // A field of another type keeps its declared type text from the schema as it stands; an
    // AutoInc field carries its own primary key, so keyClause adds none for that table.
    if (st == SchemaType::Other)
        type = field.FieldType;
    else if (st == SchemaType::AutoInc)
        type = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    else
        type = declaredTypeOf(fieldTypeOf(st), field.sizeValue(tableName));
    return quoteIdent(field.Name) + QLatin1Char(' ') + type;
}

bool convertValue(const QVariant &value, TFieldType from, TFieldType to, int size, QVariant &out,
                  QString &error)
{
    out = QVariant();
    // NULL, invalid values and empty texts all give an invalid out and succeed, so they are stored
    // as NULL in any target type.
    if (value.isNull() || !value.isValid())
        return true;
    // Empty texts are stored as NULL.
    if (isTextValue(value) && value.toString().isEmpty())
        return true;

    // A boolean column stored as a number turns into the text "True" or "False" rather than "1" or
    // "0".
    const bool fromBool = from == ftBoolean && isNumberValue(value);
    auto cannot = [&](const QString &why) {
        error = QStringLiteral("%1 cannot become %2: %3").arg(shown(value), fieldTypeName(to), why);
        return false;
    };

    switch (to) {
    case ftString:
    case ftMemo:
    case ftFmtMemo: {
        QString text;
        if (isBytesValue(value))
            return cannot(QStringLiteral("binary data is no text"));
        if (fromBool)
            text = value.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        else if (isNumberValue(value))
            text = numberText(value);
        else
            text = value.toString();
        // Only a text value is cut to fit: with size 3, "abcdef" becomes "abc", while the number
        // 12345 fails because cutting it would give another number.
        if (to == ftString && size > 0 && characterCount(text) > size) {
            // Text is cut as a fixed-size field always did; a number cut would be another number.
            if (!isTextValue(value))
                return cannot(QStringLiteral("it does not fit in %1 characters").arg(size));
            text = cutToCharacters(text, size);
        }
        out = text;
        return true;
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc: {
        qint64 n = 0;
        if (isBytesValue(value))
            return cannot(QStringLiteral("binary data is no number"));
        if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            // A double must be whole: 3.0 gives 3, while 3.5 fails. The cast round trip is the
            // test of wholeness.
            if (d != static_cast<double>(static_cast<qint64>(d)))
                return cannot(QStringLiteral("it is not a whole number"));
            n = static_cast<qint64>(d);
        } else if (isNumberValue(value)) {
            n = value.toLongLong();
        } else {
            bool ok = false;
            n = value.toString().trimmed().toLongLong(&ok);
            if (!ok)
                return cannot(QStringLiteral("it is not a whole number"));
        }
        qint64 lo, hi;
        integerRange(to, lo, hi);
        // With ftSmallint, 70000 fails as out of range, and with ftWord any negative number fails.
        if (n < lo || n > hi)
            return cannot(QStringLiteral("it is out of range"));
        out = n;
        return true;
    }
    case ftBoolean: {
        if (isNumberValue(value)) {
            out = qint64(value.toDouble() != 0.0 ? 1 : 0);
            return true;
        }
        if (isTextValue(value)) {
            const QString t = value.toString().trimmed();
            // Texts are compared without case after trimming, so " t " gives 1 and "no" fails.
            for (const char *yes : {"True", "T", "1"})
                if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) {
                    out = qint64(1);
                    return true;
                }
            for (const char *no : {"False", "F", "0"})
                if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0) {
                    out = qint64(0);
                    return true;
                }
        }
        return cannot(QStringLiteral("it is neither True nor False"));
    }
    case ftFloat:
    case ftCurrency: {
        if (isNumberValue(value)) {
            out = value.toDouble();
            return true;
        }
        if (isTextValue(value)) {
            bool ok = false;
            // The C locale is used, so "1.5" is read but "1,5" is not, whatever the user's locale.
            const double d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
            if (ok) {
                out = d;
                return true;
            }
        }
        return cannot(QStringLiteral("it is not a number"));
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        QDate d;
        QTime t;
        bool hasDate = false, hasTime = false;
        // Only texts are converted; a number in a date field fails. The results are ISO texts: the
        // date as yyyy-MM-dd and the time as HH:mm:ss.
        if (!isTextValue(value) || !splitDateTime(value.toString(), d, t, hasDate, hasTime))
            return cannot(QStringLiteral("it is not a date or time"));
        if (to == ftDate) {
            if (!hasDate)
                return cannot(QStringLiteral("it holds no date"));
            out = d.toString(Qt::ISODate);
        } else if (to == ftTime) {
            if (!hasTime)
                return cannot(QStringLiteral("it holds no time"));
            out = t.toString(QStringLiteral("HH:mm:ss"));
        } else {
            if (!hasDate)
                return cannot(QStringLiteral("it holds no date"));
            out = d.toString(Qt::ISODate) + QLatin1Char(' ')
                + (hasTime ? t : QTime(0, 0)).toString(QStringLiteral("HH:mm:ss"));
        }
        return true;
    }
    case ftBlob:
    case ftGraphic:
    case ftBytes: {
        QByteArray bytes;
        if (isBytesValue(value))
            bytes = value.toByteArray();
        else if (to == ftGraphic)
            return cannot(QStringLiteral("it is no picture"));
        else if (isTextValue(value))
            bytes = value.toString().toUtf8();
        else
            return cannot(QStringLiteral("it is no binary data"));
        if (to == ftBytes && size > 0 && bytes.size() > size)
            return cannot(QStringLiteral("it does not fit in %1 bytes").arg(size));
        out = bytes;
        return true;
    }
    case ftUnknown:
        break;
    }
    // Any target not handled above, such as ftUnknown, keeps the value as it is.
    out = value;
    return true;
}

// --- TableBuilder ---------------------------------------------------------------------------

void TableBuilder::exec(const QString &sql, const QString &context)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql)) {
        // Said plainly: otherwise a read-only file shows up as whatever step failed first
        // ("index ... already exists" after a drop that could not be done).
        if ((q.lastError().nativeErrorCode().toInt() & 0xff) == SQLITE_READONLY)
            throw BuildError(QStringLiteral("%1: the database is read-only").arg(context).toStdString());
        throw BuildError(QStringLiteral("%1: %2").arg(context, q.lastError().text()).toStdString());
    }
}

void TableBuilder::begin()
{
    // IMMEDIATE takes the write lock at once, so a busy or locked file fails here rather than
    // halfway through a rebuild.
    exec(QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("cannot start a transaction"));
}

void TableBuilder::commit()
{
    exec(QStringLiteral("COMMIT"), QStringLiteral("cannot commit"));
}

void TableBuilder::rollback() noexcept
{
    QSqlQuery q(m_db);
    // Errors are ignored: this runs in catch blocks, where the first error is the one rethrown.
    q.exec(QStringLiteral("ROLLBACK"));
}

QString TableBuilder::existingTableName(const QString &sqlName) const
{
    QSqlQuery q(m_db);
    // Table names are matched without case, and the stored spelling is returned so later
    // statements use it; an empty result means no table or a failed query.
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
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(tableName))))
        throw BuildError(QStringLiteral("%1: %2").arg(tableName, q.lastError().text()).toStdString());
    int pkCount = 0;
    while (q.next()) {
        ExistingColumn c;
        // table_info columns: 1 is the name, 2 the declared type, and 5 the position in the
        // primary key, starting at 1, or 0 for a column outside the key.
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
        QSqlQuery s(m_db);
        s.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
        s.addBindValue(tableName);
        // The keyword is searched in the CREATE text with quoted parts removed, so a column or
        // default named "autoincrement" is not taken for it.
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
    // An AutoInc field wins over any fields marked as key fields.
    for (const FieldDescription &f : t.Fields)
        if (f.type() == SchemaType::AutoInc)
            return {f.Name};
    return t.keyFields();
}

const ExistingColumn *findColumn(const QList<ExistingColumn> &cols, const QString &name)
{
    // The pointer points into cols and is valid only while that list lives.
    for (const ExistingColumn &c : cols)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool sameNames(const QStringList &a, const QStringList &b)
{
    // Order counts and case does not: (Id, Code) and (code, id) differ.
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
    q.setForwardOnly(true);
    // At most five problems are listed; a sound file answers with the single row "ok".
    if (!q.exec(QStringLiteral("PRAGMA quick_check(5)"))) {
        if (problem)
            *problem = q.lastError().text();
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

bool TableBuilder::readOnly() const
{
    sqlite3 *h = platform::db::sqliteHandle(m_db);
    // sqlite3_db_readonly gives 1 for read-only, 0 for writable and -1 when there is no such
    // database, so only 1 counts; no handle counts as writable.
    return h && sqlite3_db_readonly(h, "main") == 1;
}

bool TableBuilder::changesStoredValues(const SchemaTable &table) const
{
    // Relies on the flags examine set: only existing, changed fields of another type or a smaller
    // size count, since a wider field keeps every value. Even then the answer is true only when
    // the table holds at least one row.
    if (table.TableState != SchemaTable::Alter)
        return false;
    const QString name = existingTableName(table.sqlName());
    if (name.isEmpty())
        return false;
    const QList<ExistingColumn> cols = existingColumns(name);
    bool converts = false;
    for (const FieldDescription &f : table.Fields) {
        if (!f.Changed || f.Added || f.type() == SchemaType::Other)
            continue;
        const ExistingColumn *c = findColumn(cols, f.Name);
        if (!c)
            continue;
        // Another type, or a shorter size; a wider field keeps every value as it is.
        const TFieldType want = fieldTypeOf(f.type());
        converts = converts || c->type != want
            || (schemaTypeHasSize(f.type()) && c->size > f.sizeValue(table.FileName));
    }
    if (!converts)
        return false;
    QSqlQuery q(m_db);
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
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(file);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

void TableBuilder::examine(SchemaTable &table) const
{
    const QString name = existingTableName(table.sqlName());
    if (name.isEmpty()) {
        table.TableState = SchemaTable::New;
        return;
    }
    const QList<ExistingColumn> cols = existingColumns(name);
    bool changed = false;
    for (FieldDescription &f : table.Fields) {
        // Flags are reset first, so examining a table again starts fresh.
        f.Added = f.Changed = false;
        const ExistingColumn *c = findColumn(cols, f.Name);
        if (!c) {
            f.Added = f.Changed = true;
        } else if (f.type() != SchemaType::Other) {
            const TFieldType want = fieldTypeOf(f.type());
            if (c->type != want)
                f.Changed = true;
            else if (schemaTypeHasSize(f.type()) && c->size != f.sizeValue(table.FileName))
                f.Changed = true;
        }
        changed = changed || f.Changed;
    }
    const QStringList wantKey = schemaKey(table);
    if (!wantKey.isEmpty()) {
        QStringList haveKey;
        // Collects the key columns by their pk position 1, 2, … until a position is missing, so
        // haveKey follows the key order. For example, if the schema key is Id but the table's key
        // is Code, the table is altered.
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
    // Columns that exist in the table but not in the schema do not count as a change; rebuildTable
    // keeps them.
    table.TableState = changed ? SchemaTable::Alter : SchemaTable::Unchanged;
}

void TableBuilder::apply(const SchemaTable &table, int number)
{
    // Checked before begin, so the message names the table rather than a failed BEGIN.
    if (readOnly())
        throw BuildError(QStringLiteral("cannot change table %1: the database is read-only")
                             .arg(table.FileName).toStdString());
    begin();
    try {
        QString name = existingTableName(table.sqlName());
        // A table that is gone since examine ran is created, whatever its state says.
        if (table.TableState == SchemaTable::New || name.isEmpty()) {
            createTable(table);
            name = table.sqlName();
        } else if (table.TableState == SchemaTable::Alter) {
            rebuildTable(table, name, number);
        }
        // Indexes are made again even for an unchanged table, inside the same transaction.
        rebuildIndexes(table, name);
        commit();
    } catch (...) {
        // Any failure undoes every step of this table, including a half-done rebuild, and is
        // rethrown.
        rollback();
        throw;
    }
}

void TableBuilder::createTable(const SchemaTable &table)
{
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

void TableBuilder::rebuildTable(const SchemaTable &table, const QString &existingName, int number)
{
    const QString context = QStringLiteral("cannot alter table %1").arg(table.FileName);
    const QList<ExistingColumn> oldCols = existingColumns(existingName);

    // The highest number an AutoInc field ever gave, so that none is handed out again.
    qint64 oldSequence = -1;
    {
        QSqlQuery q(m_db);
        // sqlite_sequence exists only once some AUTOINCREMENT table exists, so it is looked for
        // before it is read.
        if (!existingTableName(QStringLiteral("sqlite_sequence")).isEmpty()) {
            q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE lower(name) = lower(?)"));
            q.addBindValue(existingName);
            if (q.exec() && q.next())
                oldSequence = q.value(0).toLongLong();
        }
    }
    // Indexes and triggers go with the old table; they are made again on the new one.
    QStringList dependents;
    {
        QSqlQuery q(m_db);
        // DROP TABLE removes these along with the table, so their SQL is saved first. Automatic
        // indexes have no SQL and are left out; they come back with the new table's own
        // constraints.
        q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                 "AND lower(tbl_name) = lower(?) AND sql IS NOT NULL"));
        q.addBindValue(existingName);
        if (!q.exec())
            throw BuildError((context + QStringLiteral(": ") + q.lastError().text()).toStdString());
        while (q.next())
            dependents << q.value(0).toString();
    }

    // New column order as a drop-and-add alter leaves it: the kept columns first, then the
    // added and changed fields in schema order.
    struct NewColumn {
        QString name;
        QString definition;
        int source = -1; // index into oldCols
        bool convert = false;
        TFieldType from = ftUnknown;
        TFieldType to = ftUnknown;
        int size = 0;
    };
    QList<NewColumn> cols;
    // Kept columns include those that are no longer in the schema; they keep their old declared
    // type. Example: old columns A, B, C, with B changed and D added, give A, C, B, D.
    for (int i = 0; i < oldCols.size(); ++i) {
        const ExistingColumn &c = oldCols[i];
        const FieldDescription *f = table.field(c.name);
        // Changed fields are left out here and put at the end by the loop below.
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
        // Only a changed column that already existed is converted; an added column has source -1
        // and is filled with NULL.
        if (!f.Added) {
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
    QStringList defs;
    for (const NewColumn &c : cols)
        defs << c.definition;
    const QString key = keyClause(table);
    if (!key.isEmpty())
        defs << key;

    // number makes the temporary name differ per table, and any leftover table of that name is
    // dropped first.
    const QString tmp = QStringLiteral("TmpBase%1").arg(number);
    exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdent(tmp)), context);
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(tmp), defs.join(QLatin1String(", "))),
         context);

    // A single INTEGER PRIMARY KEY is the rowid itself: it takes the old value of its field, or
    // the old rowid when the field is new. Any other table keeps its rows' rowids.
    int rowidColumn = -1;
    {
        int pkCols = 0, candidate = -1;
        QSqlQuery q(m_db);
        // The new table's columns come in the order of cols, since the key clause adds no column,
        // so i is also the index into cols.
        q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(tmp)));
        for (int i = 0; q.next(); ++i)
            if (q.value(5).toInt() > 0) {
                ++pkCols;
                if (q.value(2).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    candidate = i;
            }
        if (pkCols == 1)
            rowidColumn = candidate;
    }

    // Column 0 of each read row is the rowid, so old column k is read at k + 1.
    QStringList selectCols{QStringLiteral("rowid")};
    for (const ExistingColumn &c : oldCols)
        selectCols << quoteIdent(c.name);
    QStringList insertCols, marks;
    // Without a rowid alias, the old rowid is written explicitly, so rows keep their numbers.
    if (rowidColumn < 0) {
        insertCols << QStringLiteral("rowid");
        marks << QStringLiteral("?");
    }
    for (const NewColumn &c : cols) {
        insertCols << quoteIdent(c.name);
        marks << QStringLiteral("?");
    }

    {
        QSqlQuery read(m_db);
        read.setForwardOnly(true);
        if (!read.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                           .arg(selectCols.join(QLatin1String(", ")), quoteIdent(existingName))))
            throw BuildError((context + QStringLiteral(": ") + read.lastError().text()).toStdString());
        QSqlQuery write(m_db);
        if (!write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quoteIdent(tmp), insertCols.join(QLatin1String(", ")),
                                    marks.join(QLatin1String(", ")))))
            throw BuildError((context + QStringLiteral(": ") + write.lastError().text()).toStdString());

        // When the value for the rowid column is NULL, for example an empty text converted, the
        // row is held back. Inserted last, it gets a number above every explicit one, so it cannot
        // take a number that a later row carries.
        QList<QVariantList> unnumbered; // rows whose key field is empty get numbers last
        auto insert = [&](const QVariantList &values) {
            for (qsizetype i = 0; i < values.size(); ++i)
                write.bindValue(static_cast<int>(i), values[i]);
            if (!write.exec())
                throw BuildError((context + QStringLiteral(": ") + write.lastError().text()).toStdString());
        };
        qint64 rowNo = 0;
        while (read.next()) {
            ++rowNo;
            const QVariant rowid = read.value(0);
            QVariantList values;
            if (rowidColumn < 0)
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
                        // The whole rebuild stops at the first value that cannot convert. The
                        // message gives the field and the 1-based row in rowid order, e.g. "field
                        // Price, row 12: "abc" cannot become …".
                        if (!convertValue(v, c.from, c.to, c.size, out, why))
                            throw BuildError(QStringLiteral("%1: field %2, row %3: %4")
                                                 .arg(context, c.name)
                                                 .arg(rowNo)
                                                 .arg(why)
                                                 .toStdString());
                        v = out;
                    }
                    if (i == rowidColumn && v.isNull())
                        deferred = true;
                } else if (i == rowidColumn) {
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

    // The old table is dropped and the copy renamed, so the table keeps its name, and the saved
    // index and trigger SQL, which names it, fits again.
    exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(existingName)), context);
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(tmp), quoteIdent(existingName)),
         context);
    for (const QString &sql : dependents)
        exec(sql, context);

    // MAX keeps whichever counter is higher, so numbers handed out before the rebuild are not
    // given again.
    if (oldSequence >= 0 && !existingTableName(QStringLiteral("sqlite_sequence")).isEmpty()) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE lower(name) = lower(?)"));
        q.addBindValue(oldSequence);
        q.addBindValue(existingName);
        if (!q.exec())
            throw BuildError((context + QStringLiteral(": ") + q.lastError().text()).toStdString());
        // When no counter row was updated and the schema has an AutoInc field, a row is added with
        // the old number.
        if (q.numRowsAffected() == 0) {
            bool autoInc = false;
            for (const FieldDescription &f : table.Fields)
                autoInc = autoInc || f.type() == SchemaType::AutoInc;
            if (autoInc) {
                QSqlQuery ins(m_db);
                ins.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
                ins.addBindValue(existingName);
                ins.addBindValue(oldSequence);
                if (!ins.exec())
                    throw BuildError((context + QStringLiteral(": ") + ins.lastError().text()).toStdString());
            }
        }
    }
}

void TableBuilder::rebuildIndexes(const SchemaTable &table, const QString &tableName)
{
    for (const IndexDescription &ix : table.Indexes) {
        // Each index is dropped and made again, so a changed field list takes effect; indexes are
        // created as plain, not unique.
        const QString name = qualifiedIndexName(table.sqlName(), ix.Name);
        {
            // An index that cannot be dropped is left to the create below to report.
            QSqlQuery drop(m_db);
            drop.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoteIdent(name)));
        }
        QStringList fields;
        for (const QString &f : ix.Fields)
            fields << quoteIdent(f);
        exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                 .arg(quoteIdent(name), quoteIdent(tableName), fields.join(QLatin1String(", "))),
             QStringLiteral("cannot create index %1 of table %2").arg(ix.Name, table.FileName));
    }
}

int TableBuilder::reindex(const QString &sqlName, QString *error)
{
    // The table is found without case. A missing table gives 1, and a failed REINDEX gives
    // SQLite's native code, or 1 when that code is 0.
    const QString name = existingTableName(sqlName);
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("no such table: %1").arg(sqlName);
        return 1;
    }
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("REINDEX %1").arg(quoteIdent(name))))
        return 0;
    if (error)
        *error = q.lastError().text();
    const int code = q.lastError().nativeErrorCode().toInt();
    return code != 0 ? code : 1;
}

int TableBuilder::vacuum(QString *error)
{
    QSqlQuery q(m_db);
    // SQLite refuses VACUUM inside a transaction, so this runs only outside apply. The error codes
    // follow the same scheme as reindex.
    if (q.exec(QStringLiteral("VACUUM")))
        return 0;
    if (error)
        *error = q.lastError().text();
    const int code = q.lastError().nativeErrorCode().toInt();
    return code != 0 ? code : 1;
}

} // namespace host
