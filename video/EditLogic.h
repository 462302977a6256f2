#pragma once
// Rules of the cassette and film editors that need no window.
#include <QString>

#include <functional>
#include <optional>

namespace reel {

// The cassette's name after a film was added to it: an empty name with addEmpty set takes the
// film's name without a question; otherwise, with addQuery set, ask() decides: yes gives
// "name/film" (the name trimmed) or the film's name when the name is empty. nullopt: unchanged.
std::optional<QString> CassetteNameAfterAdd(const QString &name, const QString &film, bool addEmpty, bool addQuery,
                                            const std::function<bool()> &ask);

// The cassette number printed on labels: trimmed; five characters or fewer get leading zeros up
// to six.
QString LabelNumber(const QString &number);

} // namespace reel
