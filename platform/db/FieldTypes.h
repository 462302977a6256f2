#pragma once
// The field types of the dataset layer and the SQLite declared types they are stored as.
#include <QString>
#include <QStringList>

namespace platform::db {

// Field types of the dataset layer.
enum TFieldType {
    ftUnknown,
    ftString,   // text cut to Size characters on write (Size 0: no limit)
    ftSmallint,
    ftInteger,
    ftWord,
    ftLargeint,
    ftAutoInc,  // read-only, numbered by SQLite
    ftBoolean,  // stored 0/1
    ftFloat,
    ftCurrency,
    ftDate,     // stored 'YYYY-MM-DD'
    ftTime,     // stored 'HH:MM:SS'
    ftDateTime, // stored 'YYYY-MM-DD HH:MM:SS'
    ftMemo,     // long text
    ftFmtMemo,  // long formatted (rich) text
    ftBlob,     // bytes
    ftGraphic,  // picture bytes (JPEG etc.)
    ftBytes,    // short bytes
};

// How a column's declared type in CREATE TABLE becomes a field type and size.
// The type name is matched without case; a size is the first number in parentheses.
//
//   VARCHAR(n) CHAR(n) ALPHA(n) STRING(n) TEXT(n)   ftString, size n
//   TEXT (no size)                                    ftMemo
//   SMALLINT SHORT                                    ftSmallint
//   WORD                                              ftWord
//   INTEGER INT LONGINT                               ftInteger
//   BIGINT LARGEINT INT64                             ftLargeint
//   AUTOINC                                           ftAutoInc (see below)
//   BOOLEAN BOOL LOGICAL                              ftBoolean
//   FLOAT REAL DOUBLE NUMBER NUMERIC DECIMAL          ftFloat
//   MONEY CURRENCY                                    ftCurrency
//   DATE                                              ftDate
//   TIME                                              ftTime
//   DATETIME TIMESTAMP                                ftDateTime
//   MEMO                                              ftMemo
//   FMTMEMO                                           ftFmtMemo
//   GRAPHIC                                           ftGraphic
//   BLOB BINARY                                       ftBlob
//   BYTES(n) VARBINARY(n)                             ftBytes, size n
//   anything else                                     by SQLite affinity rules (INT -> ftInteger,
//                                                     CHAR/CLOB/TEXT -> ftString, BLOB or none ->
//                                                     ftBlob, REAL/FLOA/DOUB -> ftFloat, else ftFloat)
//
// Autoincrement: SQLite allows AUTOINCREMENT only on "INTEGER PRIMARY KEY", so an autoincrement
// key is declared
//     "ID" INTEGER PRIMARY KEY AUTOINCREMENT
// and the dataset layer reports such a column as ftAutoInc (read-only). A column declared
// AUTOINC without being the table's INTEGER PRIMARY KEY AUTOINCREMENT is read as ftInteger.
//
// Named indexes: index names are global in an SQLite file, so an index named N of table T is
// created as qualifiedIndexName(T, N). A dataset's IndexName N finds the index of its own table
// named qualifiedIndexName(T, N) or N (without case).
TFieldType fieldTypeFromDeclared(const QString &declaredType, int *size = nullptr);

// The declared type the table builder should write for a field type and size (the inverse of
// the above; ftAutoInc gives "INTEGER" and the caller adds PRIMARY KEY AUTOINCREMENT).
QString declaredTypeOf(TFieldType type, int size = 0);

// "T_N": the SQLite name of index N of table T.
QString qualifiedIndexName(const QString &table, const QString &index);

// A field list as the datasets take it ("Name; Year"): names trimmed, empty parts dropped.
QStringList splitFieldNames(const QString &s);

// Readable name of a type ("String", "Integer", ...), for messages.
QString fieldTypeName(TFieldType type);

// Groups.
bool isStringType(TFieldType t);  // ftString, ftMemo, ftFmtMemo
bool isIntegerType(TFieldType t); // ftSmallint, ftInteger, ftWord, ftLargeint, ftAutoInc
bool isFloatType(TFieldType t);   // ftFloat, ftCurrency
bool isBlobType(TFieldType t);    // ftMemo, ftFmtMemo, ftBlob, ftGraphic, ftBytes

} // namespace platform::db
