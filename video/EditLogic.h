#pragma once
// Rules of the cassette and film editors that need no window.
#include <QString>

namespace reel {

// The cassette number printed on labels: trimmed; five characters or fewer get leading zeros up
// to six.
QString LabelNumber(const QString &number);

} // namespace reel
