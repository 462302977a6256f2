/*
 * Decides where the ex-libris picture file lives and which picture extensions can be used for it.
 */
#include "kit/notes/Exlibris.h"

#include "platform/core/Paths.h"

#include <QImageReader>

namespace kit {

QString ExlibPicturePath(const QString &imageType)
{
    const QString type = imageType.trimmed();
    // The type is stored outside input: an extension, never a path.
    if (type.isEmpty() || type.contains(QLatin1Char('/')) || type.contains(QLatin1Char('\\')))
        return {};
    // The type is appended to "exlib" as given, so ".png" gives exlib.png in the writable data
    // folder.
    return platform::joinPath(platform::writableDataDir(), QStringLiteral("exlib") + type);
}

bool ExlibTypeSupported(const QString &extension)
{
    QString ext = extension.trimmed().toLower();
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (ext.isEmpty() || ext == QLatin1String("wmf") || ext == QLatin1String("emf"))
        return false;
    // Other extensions count only when one of the installed Qt image readers supports them.
    return QImageReader::supportedImageFormats().contains(ext.toLatin1());
}

} // namespace kit
