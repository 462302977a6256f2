#include "video/EditLogic.h"

namespace reel {

QString LabelNumber(const QString &number)
{
    const QString n = number.trimmed();
    return n.size() <= 5 ? n.rightJustified(6, QLatin1Char('0')) : n;
}

} // namespace reel
