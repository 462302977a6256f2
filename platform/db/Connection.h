#pragma once
// SQLite connections with the collation and functions every catalogue statement relies on.
#include "platform/db/Collation.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <string>
#include <unordered_set>
#include <vector>

struct sqlite3;

namespace platform::db {

// Name of the aggregate registered on every connection: the distinct texts of a group in
// dictionary order, joined by ", " (NULL when the group has none). dictionaryList() writes the call.
inline constexpr const char *kDictionaryListFunction = "DICTIONARY_LIST";
QString dictionaryList(const QString &expression);

// Name of the aggregate registered on every connection: the distinct first characters of the
// texts (as substr(text, 1, 1) takes them; NULL and empty texts left out) as a JSON array of
// strings, in the order met. firstCharacters() writes a statement that lists them, one a row, in
// dictionary order: one pass over the table, where SELECT DISTINCT substr(...) keeps a temporary
// index it looks every row up in.
inline constexpr const char *kFirstLettersFunction = "FIRST_LETTERS";
QString firstCharacters(const QString &table, const QString &column, const QString &as);
// The distinct first characters of UTF-8 texts (as substr(text, 1, 1) takes them, compared by
// their bytes) in the order met: what FIRST_LETTERS gathers, for rows already read too.
class FirstCharacters {
public:
    void add(const char *text, int bytes); // an empty text has none
    const std::vector<std::string> &letters() const { return m_letters; }

private:
    std::unordered_set<quint64> m_seen;
    std::vector<std::string> m_letters;
};

// Opens (or, with create, creates) the SQLite file under a unique connection name and
// registers UPPER, LOWER, DICTIONARY_LIST, FIRST_LETTERS, the dictionary-order collation and a LIKE that ignores case for all letters,
// plus a busy timeout and foreign-key-free, WAL-less defaults that the sqlite3 shell reads as is.
// Throws std::runtime_error with a readable message on failure, and when a connection of that
// name is already open: Qt would replace it under the feet of whoever uses it.
QSqlDatabase openConnection(const QString &file, const QString &connectionName, bool create);

// A connection name that no open connection of the process has, beginning with prefix. Qt keeps
// one list of connections per process, while this library is linked into the program and into
// every plug-in module, each with its own copy of any counter; so the name is checked against
// Qt's list, which all of them share.
QString uniqueConnectionName(const QString &prefix);

// How long a statement waits for a file another program holds before it is refused.
constexpr int kBusyTimeoutMs = 5000;

// Registers the functions on an already open Qt SQLite connection.
void registerFunctions(QSqlDatabase &db);
void registerFunctions(sqlite3 *handle);

// What the database said of an error ("file is not a database"), without the driver's own words
// run on after it ("Unable to execute statement"); the driver's words when the database said
// nothing.
QString sqlErrorText(const QSqlError &error);

// The raw handle of an open Qt SQLite connection.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// Case-insensitive LIKE as registered ("%" any run, "_" one character, optional escape).
bool likeMatch(const QString &pattern, const QString &text, QChar escape = QChar());

} // namespace platform::db
