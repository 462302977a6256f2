#pragma once
// The program's version and the upgrade script that brings each catalogue up to it.
#include "catalogs/Catalogues.h"

#include <QString>

#include <array>

namespace platform {
class Settings;
}

namespace host {

// The program's own version, as the splash shows it.
inline constexpr const char *kProgramVersion = "1.4.5";

// Dotted version numbers compared part by part as numbers ("1.4.10" > "1.4.5"; "1.4" equals
// "1.4.0"); text after a part's digits compares as text. <0, 0 or >0.
int compareVersions(const QString &a, const QString &b);

// The settings value that records up to which script version a catalogue was upgraded.
QString catalogueVersionName(const QString &alias);

// Runs the upgrade script "UpdateDB.ini" of the program directory.
//
// [Main] Version is the version the script brings the data to (default "1.4.5"). For catalogue
// n = 1..4 whose plug-in was found (found[n-1]) and that has a section named after its alias,
// every "key=statement" line of the section runs in file order (duplicate keys included), all in
// one transaction, when the script version is newer than the version recorded for that
// catalogue (at first the common LastStartVersion). After a catalogue's statements committed,
// the script version is recorded for it, so it never runs twice, even when it is newer than the
// program. A failing statement rolls its catalogue back and ends the upgrade silently; the rest
// runs at the next start.
//
// When nothing failed, lastStartVersion (in memory and in the settings) becomes the program's
// version unless it is newer already. The splash shows "Check version" and frames 5n and 20.
// Returns false when a statement or a catalogue failed.
bool CheckVersion(const std::array<bool, catalogs::kCatalogueCount> &found, QString &lastStartVersion,
                  platform::Settings &settings);

} // namespace host
