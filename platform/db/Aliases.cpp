#include "Aliases.h"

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
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    bool inSection = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line.compare(QLatin1String("[Aliases]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        bool dup = false;
        for (const auto &p : out)
            dup = dup || p.first.compare(name, Qt::CaseInsensitive) == 0;
        if (!dup)
            out.append({name, line.mid(eq + 1).trimmed()});
    }
    return out;
}

void writeAliases(const QList<QPair<QString, QString>> &list)
{
    QSaveFile f(aliasFilePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(aliasFilePath(), f.errorString()).toStdString());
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

} // namespace

QString aliasFilePath() { return platform::joinPath(platform::configDir(), QStringLiteral("aliases.ini")); }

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

void setAliasFolder(const QString &alias, const QString &folder)
{
    const QString name = alias.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char('\n'))
        || name.startsWith(QLatin1Char('[')))
        throw std::runtime_error(QStringLiteral("Invalid alias name: %1").arg(alias).toStdString());
    if (folder.contains(QLatin1Char('\n')))
        throw std::runtime_error("Invalid alias folder");
    auto list = readAliases();
    const int i = indexOf(list, name);
    const QString path = QDir::cleanPath(folder);
    if (i >= 0)
        list[i].second = path;
    else
        list.append({name, path});
    writeAliases(list);
}

AliasFolderCheck checkAliasFolder(const QString &folder)
{
    const QString path = folder.trimmed();
    if (path.isEmpty())
        return AliasFolderCheck::Empty;
    if (QDir::isRelativePath(path))
        return AliasFolderCheck::Relative;
    const QFileInfo info(path);
    if (info.exists() ? !info.isDir() : !QDir().mkpath(path))
        return AliasFolderCheck::CannotCreate;
    return AliasFolderCheck::Ok;
}

bool AddStandardAlias(const QString &alias, const QString &folder)
{
    if (aliasExists(alias))
        return false;
    QDir().mkpath(folder);
    setAliasFolder(alias, folder);
    return true;
}

void deleteAlias(const QString &alias)
{
    auto list = readAliases();
    const int i = indexOf(list, alias.trimmed());
    if (i < 0)
        return;
    list.removeAt(i);
    writeAliases(list);
}

QString folderDatabaseFile(const QString &folder)
{
    return platform::joinPath(folder, QString::fromLatin1(kDatabaseFileName));
}

QString aliasDatabaseFile(const QString &alias)
{
    const QString folder = aliasFolder(alias);
    return folder.isEmpty() ? QString() : folderDatabaseFile(folder);
}

} // namespace platform::db
