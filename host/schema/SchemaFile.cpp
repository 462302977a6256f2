/*
 * Turns the fixed-column text of a schema file into a Schema. readSchemaFile decodes the file as
 * UTF-8 and splits it into lines. parseSchema walks those lines with a small state machine (no
 * block, field block, index block), switched by the table line, the dashes and "[Indexes]".
 * checkTable then tests each finished table as a whole. Type words map to SchemaType through one
 * table shared by schemaTypeOf and schemaTypeWord, and every problem becomes a SchemaError that
 * names the line, to which readSchemaFile adds the file path.
 */
#include "host/schema/SchemaFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace host {

namespace {

// Pairs a type with its schema word. Both lookups search the array below in order, so the first
// entry for a type gives its canonical word.
struct TypeName {
    SchemaType type;
    const char *word;
};

// The words of a schema file; the Blob forms are compared without blanks.
constexpr TypeName kTypeNames[] = {
    {SchemaType::String, "String"},       {SchemaType::SmallInt, "SmallInt"},
    {SchemaType::Integer, "Integer"},     {SchemaType::LargeInt, "LargeInt"},
    {SchemaType::Boolean, "Boolean"},     {SchemaType::Date, "Date"},
    {SchemaType::Time, "Time"},           {SchemaType::Timestamp, "Timestamp"},
    {SchemaType::Float, "Float"},         {SchemaType::Money, "Money"},
    {SchemaType::AutoInc, "AutoInc"},     {SchemaType::Memo, "Blob(0,0)"},
    {SchemaType::FmtMemo, "Blob(0,3)"},   {SchemaType::Graphic, "Blob(0,5)"},
    {SchemaType::Binary, "Blob(0,2)"},    {SchemaType::Bytes, "Bytes"},
};

// Columns counted from 1, as the layout gives them.
QString columns(const QString &line, int first, int last)
{
    // Example: columns(line, 42, 51) is mid(41, 10), the ten characters of the type column. A line
    // shorter than the range gives a shorter or empty text rather than failing.
    return line.mid(first - 1, last - first + 1);
}

[[noreturn]] void fail(int lineNo, const QString &what)
{
    throw SchemaError(QStringLiteral("line %1: %2").arg(lineNo).arg(what).toStdString());
}

// Runs once all of a table's lines are read. Every size is asked for, so a bad one throws now
// rather than when the table is built, and the AutoInc rule needs every field. Example: ID AutoInc
// together with Code marked "*" gives autoIncs 1 and otherKeys true, and is refused.
void checkTable(const SchemaTable &t)
{
    int autoIncs = 0;
    bool otherKeys = false;
    for (const FieldDescription &f : t.Fields) {
        if (f.type() == SchemaType::AutoInc)
            ++autoIncs;
        else if (f.isKey())
            otherKeys = true;
        f.sizeValue(t.FileName); // throws on a bad size
    }
    // The database numbers only a field that is the table's whole key.
    if (autoIncs > 1 || (autoIncs == 1 && otherKeys))
        throw SchemaError(QStringLiteral("table %1: an AutoInc field must be the table's only "
                                         "key field")
                              .arg(t.FileName)
                              .toStdString());
}

} // namespace

// Blanks are removed and case is ignored, so "blob (0, 3)" gives FmtMemo. Any word not found, an
// empty one included, is Other, which parseSchema then accepts only when it looks like a plain
// type name.
SchemaType schemaTypeOf(const QString &word)
{
    QString w = word;
    w.remove(QLatin1Char(' '));
    for (const TypeName &n : kTypeNames)
        if (w.compare(QLatin1String(n.word), Qt::CaseInsensitive) == 0)
            return n.type;
    // Older files name the memo sub-type 1 as well.
    if (w.compare(QLatin1String("Blob(0,1)"), Qt::CaseInsensitive) == 0)
        return SchemaType::Memo;
    return SchemaType::Other;
}

// Gives the word of the first entry for the type, so Memo always gives "Blob(0,0)" and never the
// older "Blob(0,1)".
QString schemaTypeWord(SchemaType type)
{
    for (const TypeName &n : kTypeNames)
        if (n.type == type)
            return QLatin1String(n.word);
    return QString();
}

bool schemaTypeHasSize(SchemaType type)
{
    return type == SchemaType::String || type == SchemaType::Bytes;
}

// Example: String with Size "40" gives 40; String with "", "0" or "x" throws; Integer gives 0
// whatever its Size text holds.
int FieldDescription::sizeValue(const QString &tableName) const
{
    if (!schemaTypeHasSize(type()))
        return 0;
    bool ok = false;
    const int n = Size.toInt(&ok);
    if (!ok || n <= 0)
        throw SchemaError(QStringLiteral("table %1, field %2: the size \"%3\" is not a number")
                              .arg(tableName, Name, Size)
                              .toStdString());
    return n;
}

// Cuts at the first dot: "BOOKS.DB" gives "BOOKS", and a name without a dot is kept whole.
QString SchemaTable::sqlName() const
{
    const qsizetype dot = FileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? FileName : FileName.left(dot);
}

// The "*" fields in schema order, which is the order of the table builder's PRIMARY KEY clause and
// of its key comparison.
QStringList SchemaTable::keyFields() const
{
    QStringList keys;
    for (const FieldDescription &f : Fields)
        if (f.isKey())
            keys << f.Name;
    return keys;
}

// Returns the first match as a pointer into Fields, valid only while that list is not changed.
const FieldDescription *SchemaTable::field(const QString &name) const
{
    for (const FieldDescription &f : Fields)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Any character at or below a blank counts as blank, tabs and carriage returns included, e.g. "\t
// Table: X\r" gives "Table: X". Only the ends are touched, so characters inside the line keep
// their relative columns.
QString trimSchemaLine(const QString &line)
{
    qsizetype b = 0, e = line.size();
    while (b < e && line.at(b).unicode() <= ' ')
        ++b;
    while (e > b && line.at(e - 1).unicode() <= ' ')
        --e;
    return line.mid(b, e - b);
}

Schema parseSchema(const QStringList &lines)
{
    // An Other word passes only when it is a name with an optional size of one or two numbers,
    // such as "VARCHAR(20)" or "NUMERIC (10, 2)". Anything else is taken as a broken or misplaced
    // line.
    static const QRegularExpression plainType(
        QStringLiteral("^[A-Za-z][A-Za-z0-9_]*( ?\\( *\\d+ *(, *\\d+ *)?\\))?$"));
    const QString tableMark = QStringLiteral("Table:");
    const QString fieldMark = QStringLiteral("-----------");
    const QString indexMark = QStringLiteral("[Indexes]");

    enum class Block { None, Fields, Indexes };
    Schema schema;
    Block block = Block::None;
    int lineNo = 0;
    QList<int> tableLines; // where each table starts, for messages
    for (const QString &raw : lines) {
        ++lineNo;
        const QString line = trimSchemaLine(raw);
        // A line that ends a block opens what follows.
        if (block == Block::Fields && (line.contains(indexMark) || line.contains(tableMark)))
            block = Block::None;
        else if (block == Block::Indexes && line.contains(tableMark))
            block = Block::None;

        // Inside the field block every non-empty line is a field. The block opens only after a
        // table line, so Tables.last() exists.
        if (block == Block::Fields) {
            if (line.isEmpty())
                continue;
            FieldDescription f;
            f.Name = columns(line, 1, 41).trimmed();
            f.FieldType = columns(line, 42, 51).trimmed();
            f.Size = columns(line, 53, 57).trimmed();
            // The key mark is the single character in column 62. Only "*" makes the field a key,
            // so a line ending before that column has none.
            f.Key = columns(line, 62, 62);
            if (f.Name.isEmpty())
                fail(lineNo, QStringLiteral("a field line without a field name"));
            if (f.FieldType.isEmpty())
                fail(lineNo, QStringLiteral("field %1 has no type").arg(f.Name));
            // A known type passes at once; only Other words are checked against plainType.
            if (f.type() == SchemaType::Other && !plainType.match(f.FieldType).hasMatch())
                fail(lineNo, QStringLiteral("field %1: \"%2\" is not a field type")
                                 .arg(f.Name, f.FieldType));
            schema.Tables.last().Fields << f;
            continue;
        }
        if (block == Block::Indexes) {
            if (line.isEmpty())
                continue;
            // Example: "ByAuthor=Author; Title;" gives the name ByAuthor and the fields Author and
            // Title. Empty parts after ";" are dropped, and a line without "=" leaves both empty
            // and fails.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            IndexDescription ix;
            if (eq >= 0) {
                ix.Name = line.left(eq).trimmed();
                for (const QString &part : line.mid(eq + 1).split(QLatin1Char(';')))
                    if (!part.trimmed().isEmpty())
                        ix.Fields << part.trimmed();
            }
            if (ix.Name.isEmpty() || ix.Fields.isEmpty())
                fail(lineNo, QStringLiteral("an index line needs a name, \"=\" and fields"));
            // Fields are looked up without case among those already read for this table. Because
            // an index block ends only at a table line, an index can name only fields listed above
            // it.
            for (const QString &name : ix.Fields)
                if (!schema.Tables.last().field(name))
                    fail(lineNo, QStringLiteral("index %1 names %2, which is not a field of table %3")
                                     .arg(ix.Name, name, schema.Tables.last().FileName));
            schema.Tables.last().Indexes << ix;
            continue;
        }

        // Outside a block only the three marks count. Any other line, text before the first table
        // included, is skipped.
        if (line.contains(tableMark)) {
            SchemaTable t;
            // FileName comes from columns 7-36, upper-cased, so "books.db" becomes "BOOKS.DB".
            // DisplayName is up to 30 characters after the first "/" on the line, and falls back
            // to the file name when absent or blank.
            t.FileName = columns(line, 7, 36).trimmed().toUpper();
            const qsizetype slash = line.indexOf(QLatin1Char('/'));
            t.DisplayName = slash < 0 ? QString() : line.mid(slash + 1, 30).trimmed();
            if (t.DisplayName.isEmpty())
                t.DisplayName = t.FileName;
            if (t.FileName.isEmpty())
                fail(lineNo, QStringLiteral("a table line without a table name"));
            schema.Tables << t;
            // tableLines runs parallel to Tables, so the no-fields check below can point at the
            // table's own line.
            tableLines << lineNo;
        } else if (line.contains(fieldMark)) {
            if (schema.Tables.isEmpty())
                fail(lineNo, QStringLiteral("a field block before the first table line"));
            // The block lasts until a later line ends it; empty lines do not end it.
            block = Block::Fields;
        } else if (line.contains(indexMark)) {
            if (schema.Tables.isEmpty())
                fail(lineNo, QStringLiteral("an index block before the first table line"));
            block = Block::Indexes;
        }
    }
    // A file cut short or not a schema at all must not pass as a catalogue with fewer tables.
    if (schema.Tables.isEmpty())
        fail(lineNo, QStringLiteral("no table line"));
    // A table line with no field block, or with an empty one, is refused at the line of that table
    // line.
    for (qsizetype i = 0; i < schema.Tables.size(); ++i)
        if (schema.Tables[i].Fields.isEmpty())
            fail(tableLines[i], QStringLiteral("table %1 has no field lines").arg(schema.Tables[i].FileName));
    // Runs only after every table is complete, so the AutoInc and size rules see whole tables.
    for (const SchemaTable &t : schema.Tables)
        checkTable(t);
    return schema;
}

Schema readSchemaFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SchemaError(QStringLiteral("%1: %2").arg(path, f.errorString()).toStdString());
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // A NUL byte is refused as well, because UTF-8 decoding accepts it as a character without
    // error.
    if (utf8.hasError() || bytes.contains('\0'))
        throw SchemaError(QStringLiteral("%1: not a UTF-8 text file").arg(path).toStdString());
    // A leading byte order mark would otherwise sit in front of the first line's columns.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Windows line ends become "\n". A lone "\r" left at a line end is removed later by
    // trimSchemaLine.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    try {
        return parseSchema(lines);
    } catch (const SchemaError &e) {
        throw SchemaError(QStringLiteral("%1, %2").arg(path, QString::fromUtf8(e.what()))
                              .toStdString());
    }
}

} // namespace host
