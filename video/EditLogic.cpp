#include "video/EditLogic.h"

namespace reel {

std::optional<QString> CassetteNameAfterAdd(const QString &name, const QString &film, bool addEmpty, bool addQuery,
                                            const std::function<bool()> &ask)
{
    if (name.isEmpty() && addEmpty)
        return film;
    if (!addQuery || !ask || !ask())
        return std::nullopt;
    return name.isEmpty() ? film : name.trimmed() + QLatin1Char('/') + film;
}

QString LabelNumber(const QString &number)
{
    const QString n = number.trimmed();
    return n.size() <= 5 ? n.rightJustified(6, QLatin1Char('0')) : n;
}

} // namespace reel
