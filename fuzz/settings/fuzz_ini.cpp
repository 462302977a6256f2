// Profile-style INI files (language files, "catalog.ini") from arbitrary bytes: every read works.
// The file is held in memory, so that each input costs its parsing, not a disk.
// Run: build-fuzz/fuzz/fuzz_ini -max_len=4096 fuzz/settings/corpus-ini
#include "fuzz/settings/IniValues.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const platform::IniFile ini = platform::IniFile::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString &section : ini.readSections()) {
        ini.readSectionLines(section);
        ini.readSectionPairs(section);
        ini.readWrittenPairs(section);
        // Each look-up walks the section: the first keys tell what all would.
        for (const QString &key : ini.readSectionKeys(section).mid(0, 32)) {
            ini.readString(section, key);
            ini.readWrittenString(section, key);
            ini.readInteger(section, key, 0);
        }
    }
    return 0;
}
