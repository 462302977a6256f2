#pragma once
// Schema files: the fixed-column description of a catalogue's tables and indexes.
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace host {

// A schema file ("bookdb.ini" and its siblings) describes the tables of one catalogue in a
// fixed-column text layout. Every line is trimmed of blanks and control characters first;
// columns count characters of the trimmed line from 1.
//
//   Table: BOOKS.DB                     / Книги          table line: file name in columns 7-36,
//                                                        display name = 30 characters after "/"
//   -----------                                          (eleven dashes) starts the field block
//   Name  (columns 1-41)  Type (42-51) Size (53-57)  * (column 62: key)
//   [Indexes]                                            starts the index block
//   IndexName=Field1;Field2
//
// A field block ends at a line holding "[Indexes]" or "Table:", an index block at "Table:";
// the line that ends a block is examined again. Empty lines and anything else are ignored.

class SchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The field types a schema file knows, with the words that name them.
enum class SchemaType {
    String,    // "String", size = characters
    SmallInt,  // "SmallInt": 16-bit
    Integer,   // "Integer": 32-bit
    LargeInt,  // "LargeInt": 64-bit (disk sizes in KB can pass 2^31)
    Boolean,   // "Boolean"
    Date,      // "Date"
    Time,      // "Time"
    Timestamp, // "Timestamp": date and time
    Float,     // "Float"
    Money,     // "Money"
    AutoInc,   // "AutoInc": numbered by the database, never reused
    Memo,      // "Blob(0,0)": plain text
    FmtMemo,   // "Blob(0,3)": rich text
    Graphic,   // "Blob(0,5)": a picture
    Binary,    // "Blob(0,2)": any bytes
    Bytes,     // "Bytes", size = bytes
    Other,     // any other word: passed to the database as it stands
};

SchemaType schemaTypeOf(const QString &word);
// The canonical word of a known type ("Other" gives an empty text).
QString schemaTypeWord(SchemaType type);
// Types whose size is part of the definition.
bool schemaTypeHasSize(SchemaType type);

// One field line.
struct FieldDescription {
    QString Name;
    QString FieldType;
    QString Size;
    QString Key;          // "*" = part of the primary key
    bool Added = false;   // missing from the existing table
    bool Changed = false; // missing, or of another type or size

    SchemaType type() const { return schemaTypeOf(FieldType); }
    bool isKey() const { return Key == QLatin1String("*"); }
    // The size as a number (0 when the type has none). Throws SchemaError for a type with a
    // size whose size text is not a positive number.
    int sizeValue(const QString &tableName) const;
};

// One index line: "Name=Field1;Field2".
struct IndexDescription {
    QString Name;
    QStringList Fields;
};

struct SchemaTable {
    enum State { Unchanged, Alter, New };

    QString FileName;    // upper case, e.g. "BOOKS.DB"
    QString DisplayName; // shown while the table is checked
    QList<FieldDescription> Fields;
    QList<IndexDescription> Indexes;
    State TableState = Unchanged;

    // The table's name in the database: the file name without its extension.
    QString sqlName() const;
    QStringList keyFields() const;
    const FieldDescription *field(const QString &name) const; // name matched without case
};

struct Schema {
    QList<SchemaTable> Tables;
};

// Blanks and control characters off both ends, as the schema reader sees a line.
QString trimSchemaLine(const QString &line);

// Reads the lines of a schema file. Throws SchemaError with the line number for lines that
// cannot be used (a field without a name or type, an index line without "=" or naming a field
// its table does not have, a field block before the first table, a type word that is not a
// plain type name) and for a file without tables or with a table without fields.
Schema parseSchema(const QStringList &lines);
// The file as UTF-8 text. Throws SchemaError when it cannot be read or is not UTF-8 text.
Schema readSchemaFile(const QString &path);

} // namespace host
