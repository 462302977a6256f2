#pragma once
// Rules of the cassette and film editors that need no window.
#include <QString>

namespace reel {

// The cassette number printed on labels: trimmed; a number of five digits or fewer gets
// leading zeros up to six, any other is printed as typed.
QString LabelNumber(const QString &number);

} // namespace reel
