#pragma once
// Text in dictionary order: letter case ignored, accented Latin letters beside their base letter
// (Č by C, ß as ss), Ё beside Е, every other letter its own. Texts with the same letters by
// that rule put the plain letter before the accented one, then capitals first, so the order is
// total. Registered on every connection under
// kNoCaseCollation and used by every list's ORDER BY and the letter tabs.
#include <QString>

namespace platform::db {

// Name of the collation registered on every connection (Connection.cpp); dictionaryOrder() writes
// the ORDER BY term.
inline constexpr const char *kNoCaseCollation = "UNOCASE";

// <0, 0 or >0, as memcmp; a and b are UTF-8 (bytes that are not UTF-8 still order stably).
int dictionaryCompare(const char *a, int na, const char *b, int nb);
int dictionaryCompare(const QString &a, const QString &b);

// "expression COLLATE UNOCASE": the ORDER BY term that sorts a column as a dictionary does
// (numbers still compare as numbers).
QString dictionaryOrder(const QString &expression);

} // namespace platform::db
