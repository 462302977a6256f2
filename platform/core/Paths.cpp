/*
 * Resolves the folders the program works with. programDir prefers a folder set through
 * setProgramDir, then the running application's folder, then the working folder. configDir and
 * writableDataDir take their environment variable first, then an XDG base, then a folder under the
 * home folder. They create the folder and return it cleaned.
 */
#include "platform/core/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {
QString &programDirOverride()
{
    // An empty value means no override is set.
    static QString dir;
    return dir;
}

QString envDir(const char *name)
{
    const QByteArray v = qgetenv(name);
    // A variable set to an empty value counts as unset.
    return v.isEmpty() ? QString() : QString::fromLocal8Bit(v);
}

QString ensured(const QString &dir)
{
    // The result of mkpath is not checked, so the cleaned path comes back even if it could not be
    // created.
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}
} // namespace

QString programDir()
{
    if (!programDirOverride().isEmpty())
        return programDirOverride();
    // applicationDirPath needs a QCoreApplication, so before one exists the working folder is
    // used.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void setProgramDir(const QString &dir)
{
    // A relative folder is resolved against the working folder at the time of the call; an empty
    // one clears the override.
    programDirOverride() = dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath());
}

QString configDir()
{
    QString dir = envDir("CATALOG_CONFIG_DIR");
    if (dir.isEmpty()) {
        QString base = envDir("XDG_CONFIG_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.config");
        dir = base + QStringLiteral("/Varnel");
    }
    return ensured(dir);
}

QString writableDataDir()
{
    QString dir = envDir("CATALOG_DATA_DIR");
    if (!dir.isEmpty())
        return ensured(dir);
    // Never the program folder, even when it is writable: rebuilding or cleaning it must not
    // take a collection along.
    QString base = envDir("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return ensured(base + QStringLiteral("/Varnel"));
}

QString joinPath(const QString &dir, const QString &name)
{
    if (dir.isEmpty())
        return name;
    // joinPath("/a/", "b") and joinPath("/a", "b") both give "/a/b".
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

} // namespace platform
