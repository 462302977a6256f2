#pragma once
// The catalogue table: the fixed facts of each catalogue that the program and the plug-ins share.
// Every catalogue number, alias and schema file name is written here and nowhere else.

#include <QString>


namespace catalogs {

// Catalogue numbers, as GetTypeDLL answers them.
enum CatalogueNumber : int { kBooks = 1, kVideo = 2, kAudioCd = 3, kDisks = 4 };
inline constexpr int kCatalogueCount = 4;

struct CatalogueInfo {
    int number;
    const char *alias;       // the database alias, "BooksDB"
    const char *folder;      // default alias folder below the data folder
    const char *schemaFile;  // "bookdb.ini"
    const char *statusId;    // message shown while its tables are checked
    const char *checkOnLoad; // settings value names
    const char *packOnCheck;
};

inline constexpr CatalogueInfo kCatalogues[kCatalogueCount] = {
    {kBooks, "BooksDB", "BookDB", "bookdb.ini", "MF2", "CheckOnLoadBook", "PackOnCheckBook"},
    {kVideo, "VideoDB", "VideoDB", "videodb.ini", "MF3", "CheckOnLoadVideo", "PackOnCheckVideo"},
    {kAudioCd, "CDDB", "CDDB", "cddb.ini", "MF4", "CheckOnLoadCD", "PackOnCheckCD"},
    {kDisks, "DataDB", "DataDB", "datadb.ini", "MF5", "CheckOnLoadComp", "PackOnCheckComp"},
};

constexpr bool isCatalogue(int n) { return n >= 1 && n <= kCatalogueCount; }
// n = 1..4; a number outside is clamped.
constexpr const CatalogueInfo &catalogueInfo(int n)
{
    return kCatalogues[(n < 1 ? 1 : n > kCatalogueCount ? kCatalogueCount : n) - 1];
}
// The alias of catalogue n; empty outside 1..4.
inline QString catalogueAlias(int n)
{
    return isCatalogue(n) ? QLatin1String(catalogueInfo(n).alias) : QString();
}

// Launch codes: 3n-2 opens catalogue n's main window, 3n its reference lists.
constexpr int mainWindowMode(int catalogue) { return 3 * catalogue - 2; }
constexpr int referenceListMode(int catalogue) { return 3 * catalogue; }
// The catalogue a launch code belongs to (1..4), 0 for a code outside 1..12.
constexpr int catalogueOfMode(int mode) { return mode >= 1 && mode <= 3 * kCatalogueCount ? (mode + 2) / 3 : 0; }

// The catalogue number of a GetTypeDLL answer; 0 unless it is a whole number from 1 to 4.
int catalogueNumber(const QString &answer);

} // namespace catalogs
