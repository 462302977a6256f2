/*
 * Keeps alias name to folder pairs in aliases.ini in the config folder. Every lookup parses the
 * whole file afresh through readAliases, and every change goes through modifyAliases, which
 * re-reads the file under a FileLock, lets a lambda edit the list and writes it back through
 * QSaveFile. Names compare without case through indexOf, and the first spelling and first
 * occurrence of a name win. Folders must be absolute paths: setAliasFolder and AddStandardAlias
 * refuse others when writing, and checkedAliasFolder refuses them when reading.
 */
#include "platform/db/Aliases.h"

#include "platform/core/FileLock.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <stdexcept>

namespace platform::db {

namespace {

// The file holds "[Aliases]" and "name=folder" lines; kept simple and read whole each time.
QList<QPair<QString, QString>> readAliases()
{
    QList<QPair<QString, QString>> out;
    QFile f(aliasFilePath());
    // A missing or unreadable file reads as no aliases, so the first write simply creates it.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    // Text mode turns CRLF into LF on reading, and trimming removes any stray carriage return left
    // over.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    bool inSection = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // Every header switches the section, so lines under any other section, or before any
        // header, are skipped.
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line.compare(QLatin1String("[Aliases]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // With the line trimmed, eq > 0 means the name has at least one visible character; lines
        // without '=' are skipped.
        if (!inSection || eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        // Only the first entry of a name counts: "Main=/a" followed by "MAIN=/b" gives Main -> /a.
        bool dup = false;
        for (const auto &p : out)
            dup = dup || p.first.compare(name, Qt::CaseInsensitive) == 0;
        if (!dup)
            out.append({name, line.mid(eq + 1).trimmed()});
    }
    return out;
}

// Rewrites the whole file with only the [Aliases] section, so comments and other sections do not
// survive a change.
void writeAliases(const QList<QPair<QString, QString>> &list)
{
    QDir().mkpath(platform::configDir());
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous file in
    // place.
    QSaveFile f(aliasFilePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(aliasFilePath(), f.errorString()).toStdString());
    // Nothing is escaped here; setAliasFolder refuses the names and folders that would break the
    // "name=folder" line format.
    QByteArray data("[Aliases]\n");
    for (const auto &p : list)
        data += (p.first + QLatin1Char('=') + p.second + QLatin1Char('\n')).toUtf8();
    f.write(data);
    if (!f.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(aliasFilePath(), f.errorString()).toStdString());
}

int indexOf(const QList<QPair<QString, QString>> &list, const QString &alias)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].first.compare(alias, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Re-reads the file under the lock the registry uses, applies the change and saves it, so that
// two processes changing aliases at the same time never lose each other's entries. change
// returns false when it changed nothing.
template <typename F>
bool modifyAliases(F change)
{
    QDir().mkpath(platform::configDir());
    platform::FileLock lock(aliasFilePath());
    // The list is read only once the lock is held, so it includes the last write of any other
    // process.
    auto list = readAliases();
    // When the lambda reports no change, the file is not rewritten at all.
    if (!change(list))
        return false;
    writeAliases(list);
    return true;
}

} // namespace

QString aliasFilePath() { return platform::joinPath(platform::configDir(), QStringLiteral("aliases.ini")); }

// Readers take no lock. They see whichever whole file the last commit left.
bool aliasExists(const QString &alias) { return indexOf(readAliases(), alias.trimmed()) >= 0; }

QStringList aliasNames()
{
    QStringList out;
    for (const auto &p : readAliases())
        out << p.first;
    return out;
}

QString aliasFolder(const QString &alias)
{
    const auto list = readAliases();
    const int i = indexOf(list, alias.trimmed());
    return i < 0 ? QString() : list[i].second;
}

// A name holding '=' would split wrongly, '\n' would break the line, and a leading '[' would read
// back as a section header.
void setAliasFolder(const QString &alias, const QString &folder)
{
    const QString name = alias.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char('\n'))
        || name.startsWith(QLatin1Char('[')))
        throw std::runtime_error(QStringLiteral("Invalid alias name: %1").arg(alias).toStdString());
    if (folder.contains(QLatin1Char('\n')))
        throw std::runtime_error("Invalid alias folder");
    if (!isFullFolderPath(folder))
        throw AliasError(name, folder);
    // The stored path is cleaned, so "/data/./cat/" is saved as "/data/cat".
    const QString path = QDir::cleanPath(folder);
    // The lambda always reports a change. An existing alias keeps its stored spelling, and a new
    // one is appended at the end.
    modifyAliases([&](QList<QPair<QString, QString>> &list) {
        const int i = indexOf(list, name);
        if (i >= 0)
            list[i].second = path;
        else
            list.append({name, path});
        return true;
    });
}

// Has a side effect: a missing folder is created here.
AliasFolderCheck checkAliasFolder(const QString &folder)
{
    const QString path = folder.trimmed();
    if (path.isEmpty())
        return AliasFolderCheck::Empty;
    if (!isFullFolderPath(path))
        return AliasFolderCheck::Relative;
    const QFileInfo info(path);
    // A path that exists as a file, or a missing folder that mkpath cannot make, both give
    // CannotCreate.
    if (info.exists() ? !info.isDir() : !QDir().mkpath(path))
        return AliasFolderCheck::CannotCreate;
    return AliasFolderCheck::Ok;
}

bool AddStandardAlias(const QString &alias, const QString &folder)
{
    const QString name = alias.trimmed();
    if (!isFullFolderPath(folder))
        throw AliasError(name, folder);
    // Checked again under the lock: another process may add it at the same moment.
    if (aliasExists(name))
        return false;
    QDir().mkpath(folder);
    bool added = false;
    // added stays false when another process added the same name between the check above and the
    // lock.
    modifyAliases([&](QList<QPair<QString, QString>> &list) {
        if (indexOf(list, name) >= 0)
            return false;
        list.append({name, QDir::cleanPath(folder)});
        added = true;
        return true;
    });
    return added;
}

void deleteAlias(const QString &alias)
{
    // An unknown alias leaves the file untouched.
    modifyAliases([&](QList<QPair<QString, QString>> &list) {
        const int i = indexOf(list, alias.trimmed());
        if (i < 0)
            return false;
        list.removeAt(i);
        return true;
    });
}

bool isFullFolderPath(const QString &folder)
{
    // "data/cat" and "   " both give false; the check does not look at the disk.
    return !folder.trimmed().isEmpty() && QDir::isAbsolutePath(folder);
}

AliasError::AliasError(const QString &alias, const QString &folder)
    : std::runtime_error(QStringLiteral("The folder of the database alias %1 is not a full path: \"%2\"")
                             .arg(alias, folder)
                             .toStdString()),
      m_alias(alias), m_folder(folder)
{
}

QString checkedAliasFolder(const QString &alias)
{
    const auto list = readAliases();
    const int i = indexOf(list, alias.trimmed());
    if (i < 0)
        return QString();
    // The exception carries the spelling stored in the file, not the caller's spelling.
    if (!isFullFolderPath(list[i].second))
        throw AliasError(list[i].first, list[i].second);
    return list[i].second;
}

QString folderDatabaseFile(const QString &folder)
{
    return platform::joinPath(folder, QString::fromLatin1(kDatabaseFileName));
}

QString aliasDatabaseFile(const QString &alias)
{
    const QString folder = checkedAliasFolder(alias);
    return folder.isEmpty() ? QString() : folderDatabaseFile(folder);
}

} // namespace platform::db
