#pragma once
// Aliases: the names of the catalogue databases and the folders that hold them.
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace platform::db {

// The alias store: alias name -> folder, kept in platform::configDir()/"aliases.ini"
// (section [Aliases], one "name=folder" line each). Names match without case and keep their
// first spelling. Every write re-reads the file and saves it atomically.
//
// Each alias folder holds one SQLite database, aliasDatabaseFile(alias). The file is changed
// under the same lock as the registry file, so writers in several processes lose nothing.
//
// An alias folder is always a full path: a relative one would put a new, empty catalogue under
// whatever the current folder happens to be, so it is refused on writing and, when the file
// holds one, on opening (AliasError).

// The fixed name of the database file inside an alias folder.
inline constexpr const char *kDatabaseFileName = "catalog.db";

// Path of the alias file (for tests and messages).
QString aliasFilePath();

bool aliasExists(const QString &alias);
QStringList aliasNames();

// A folder an alias may point to: a full path.
bool isFullFolderPath(const QString &folder);

// Whether a folder may serve as an alias folder: not empty, absolute, and existing or creatable
// (it is created when missing). Anything else is refused before an alias is written.
enum class AliasFolderCheck { Ok, Empty, Relative, CannotCreate };
AliasFolderCheck checkAliasFolder(const QString &folder);

class AliasError : public std::runtime_error {
public:
    AliasError(const QString &alias, const QString &folder);
    QString alias() const { return m_alias; }
    QString folder() const { return m_folder; }

private:
    QString m_alias;
    QString m_folder;
};

// The folder of an alias as the file holds it; empty when the alias does not exist.
QString aliasFolder(const QString &alias);
// The same, but an AliasError when the folder is not a full path.
QString checkedAliasFolder(const QString &alias);

// Sets (or creates) an alias on a folder. Throws std::runtime_error when the file cannot be
// saved, AliasError when the folder is not a full path.
void setAliasFolder(const QString &alias, const QString &folder);

// Creates the alias on folder (and the folder itself) when the alias is missing; an existing
// alias is left as it is. Returns true when it was added.
bool AddStandardAlias(const QString &alias, const QString &folder);

void deleteAlias(const QString &alias);

// checkedAliasFolder(alias)/catalog.db; empty when the alias does not exist.
QString aliasDatabaseFile(const QString &alias);
// The database file of a folder.
QString folderDatabaseFile(const QString &folder);

} // namespace platform::db
