/*
 * Parses a GetTypeDLL answer, ignoring surrounding spaces: " 3 " gives 3, while "7" or "x" gives
 * 0.
 */
#include "catalogs/Catalogues.h"

namespace catalogs {

int catalogueNumber(const QString &answer)
{
    bool ok = false;
    const int n = answer.trimmed().toInt(&ok);
    return ok && isCatalogue(n) ? n : 0;
}

} // namespace catalogs
