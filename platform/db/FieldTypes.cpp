/*
 * Translates between the column types written in SQLite CREATE TABLE statements and the dataset
 * layer's TFieldType, and provides small helpers for field lists, index names, type names and type
 * groups. fieldTypeFromDeclared reads a declared type and declaredTypeOf writes one, so a field
 * type written and read back mostly survives: ftWord gives WORD and back, and ftMemo gives "MEMO
 * TEXT", whose first word MEMO reads back as ftMemo. The mapping is not a full round trip, because
 * sizes of 0 and ftAutoInc lose information, as the notes below trace.
 */
#include "platform/db/FieldTypes.h"

#include <QRegularExpression>

namespace platform::db {

TFieldType fieldTypeFromDeclared(const QString &declaredType, int *size)
{
    // Upper-casing once makes every later match case-insensitive, so "varchar(10)" and
    // "VARCHAR(10)" give the same result.
    const QString decl = declaredType.trimmed().toUpper();
    int n = 0;
    // The size is the first digit run after an opening bracket: "VARCHAR( 40 )" gives 40, and
    // "DECIMAL(10,2)" gives 10, which is dropped because the float branch never sets sz.
    static const QRegularExpression sizeRe(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = sizeRe.match(decl);
    if (m.hasMatch())
        n = m.captured(1).toInt();
    // The word is the leading run of letters, digits and underscores, so "DOUBLE PRECISION" gives
    // DOUBLE and "VARCHAR(20)" gives VARCHAR; a declaration that starts with any other character
    // has no word and reaches the affinity checks.
    static const QRegularExpression wordRe(QStringLiteral("^([A-Z_0-9]+)"));
    const auto w = wordRe.match(decl);
    const QString word = w.hasMatch() ? w.captured(1) : QString();
    TFieldType t = ftUnknown;
    int sz = 0;
    if (word == u"VARCHAR" || word == u"CHAR" || word == u"ALPHA" || word == u"STRING"
        || word == u"NVARCHAR" || word == u"NCHAR" || word == u"CHARACTER") {
        t = ftString;
        sz = n;
    } else if (word == u"TEXT") {
        // TEXT with a size is a bounded string ("TEXT(80)" gives ftString, size 80); without a
        // size it is ftMemo.
        t = n > 0 ? ftString : ftMemo;
        sz = n;
    } else if (word == u"SMALLINT" || word == u"SHORT") {
        t = ftSmallint;
    } else if (word == u"WORD") {
        t = ftWord;
    } else if (word == u"INTEGER" || word == u"INT" || word == u"LONGINT") {
        t = ftInteger;
    } else if (word == u"BIGINT" || word == u"LARGEINT" || word == u"INT64") {
        t = ftLargeint;
    } else if (word == u"AUTOINC") {
        // ftAutoInc is never returned here; the dataset layer reports an autoincrement key from
        // its INTEGER PRIMARY KEY AUTOINCREMENT declaration.
        t = ftInteger;
    } else if (word == u"BOOLEAN" || word == u"BOOL" || word == u"LOGICAL") {
        t = ftBoolean;
    } else if (word == u"FLOAT" || word == u"REAL" || word == u"DOUBLE" || word == u"NUMBER"
               || word == u"NUMERIC" || word == u"DECIMAL") {
        t = ftFloat;
    } else if (word == u"MONEY" || word == u"CURRENCY") {
        t = ftCurrency;
    } else if (word == u"DATE") {
        t = ftDate;
    } else if (word == u"TIME") {
        t = ftTime;
    } else if (word == u"DATETIME" || word == u"TIMESTAMP") {
        t = ftDateTime;
    } else if (word == u"MEMO") {
        t = ftMemo;
    } else if (word == u"FMTMEMO") {
        t = ftFmtMemo;
    } else if (word == u"GRAPHIC") {
        t = ftGraphic;
    } else if (word == u"BLOB" || word == u"BINARY") {
        t = ftBlob;
    } else if (word == u"BYTES" || word == u"VARBINARY") {
        t = ftBytes;
        sz = n;
    } else if (decl.contains(u"INT")) {
        t = ftInteger;
    } else if (decl.contains(u"CHAR") || decl.contains(u"CLOB") || decl.contains(u"TEXT")) {
        t = n > 0 ? ftString : ftMemo;
        sz = n;
    } else if (decl.isEmpty() || decl.contains(u"BLOB")) {
        t = ftBlob;
    } else {
        // Every other declaration, such as "FLOAT8" or "DOUBLE_P", lands on ftFloat.
        t = ftFloat;
    }
    // The size is optional and, when asked for, is written for every type, 0 where the type
    // carries none.
    if (size)
        *size = sz;
    return t;
}

QString declaredTypeOf(TFieldType type, int size)
{
    switch (type) {
    // Size 0 gives TEXT, which fieldTypeFromDeclared reads back as ftMemo, not ftString.
    case ftString: return size > 0 ? QStringLiteral("VARCHAR(%1)").arg(size) : QStringLiteral("TEXT");
    case ftSmallint: return QStringLiteral("SMALLINT");
    case ftWord: return QStringLiteral("WORD");
    case ftInteger: return QStringLiteral("INTEGER");
    case ftAutoInc: return QStringLiteral("INTEGER");
    case ftLargeint: return QStringLiteral("BIGINT");
    case ftBoolean: return QStringLiteral("BOOLEAN");
    case ftFloat: return QStringLiteral("FLOAT");
    case ftCurrency: return QStringLiteral("MONEY");
    case ftDate: return QStringLiteral("DATE");
    case ftTime: return QStringLiteral("TIME");
    case ftDateTime: return QStringLiteral("TIMESTAMP");
    // A bare MEMO column has numeric affinity, which would turn a note "007" into 7.
    case ftMemo: return QStringLiteral("MEMO TEXT");
    case ftFmtMemo: return QStringLiteral("FMTMEMO TEXT");
    case ftGraphic: return QStringLiteral("GRAPHIC");
    // A BYTES field without a size is written as BLOB and reads back as ftBlob.
    case ftBytes: return size > 0 ? QStringLiteral("BYTES(%1)").arg(size) : QStringLiteral("BLOB");
    case ftBlob:
    case ftUnknown: break;
    }
    // ftBlob and ftUnknown both end up as BLOB.
    return QStringLiteral("BLOB");
}

QStringList splitFieldNames(const QString &s)
{
    QStringList out;
    // "Name; ;Year" gives Name and Year: SkipEmptyParts drops only truly empty parts, so the
    // trimmed check removes the blank one.
    for (const QString &part : s.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString qualifiedIndexName(const QString &table, const QString &index)
{
    // Nothing is quoted or escaped: table Tape and index ByYear give "Tape_ByYear".
    return table + QLatin1Char('_') + index;
}

QString fieldTypeName(TFieldType type)
{
    switch (type) {
    case ftUnknown: return QStringLiteral("Unknown");
    case ftString: return QStringLiteral("String");
    case ftSmallint: return QStringLiteral("Smallint");
    case ftInteger: return QStringLiteral("Integer");
    case ftWord: return QStringLiteral("Word");
    case ftLargeint: return QStringLiteral("Largeint");
    case ftAutoInc: return QStringLiteral("AutoInc");
    case ftBoolean: return QStringLiteral("Boolean");
    case ftFloat: return QStringLiteral("Float");
    case ftCurrency: return QStringLiteral("Currency");
    case ftDate: return QStringLiteral("Date");
    case ftTime: return QStringLiteral("Time");
    case ftDateTime: return QStringLiteral("DateTime");
    case ftMemo: return QStringLiteral("Memo");
    case ftFmtMemo: return QStringLiteral("FmtMemo");
    case ftBlob: return QStringLiteral("Blob");
    case ftGraphic: return QStringLiteral("Graphic");
    case ftBytes: return QStringLiteral("Bytes");
    }
    // Reached only for a value outside the enumerators listed above.
    return QString();
}

// The groups overlap: ftMemo and ftFmtMemo are both string and blob types.
bool isStringType(TFieldType t) { return t == ftString || t == ftMemo || t == ftFmtMemo; }
bool isIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc;
}
bool isFloatType(TFieldType t) { return t == ftFloat || t == ftCurrency; }
bool isBlobType(TFieldType t)
{
    return t == ftMemo || t == ftFmtMemo || t == ftBlob || t == ftGraphic || t == ftBytes;
}

} // namespace platform::db
