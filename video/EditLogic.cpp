#include "video/EditLogic.h"

#include "video/VideoLogic.h"

namespace reel {

QString LabelNumber(const QString &number)
{
    // Leading zeros fill numbers of digits only: "V-001" prints as typed.
    const QString n = number.trimmed();
    return IsDigitNumber(n) && n.size() <= 5 ? n.rightJustified(6, QLatin1Char('0')) : n;
}

} // namespace reel
