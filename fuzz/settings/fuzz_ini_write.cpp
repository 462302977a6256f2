// A value written into a profile-style INI file from arbitrary bytes: the input is the file up
// to the first zero byte and, after it, the value. The write must read back as written while
// every other value stays as it was. The file is held in memory, so that each input costs the
// rules, not a disk.
// Run: build-fuzz/fuzz/fuzz_ini_write -max_len=4096 fuzz/settings/corpus-ini
#include "fuzz/settings/IniValues.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using platform::IniFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    if (zero < 0)
        return 0;
    IniFile ini = IniFile::fromBytes(input.left(zero));
    const QString section = QStringLiteral("FuzzProbe");
    const QString key = QStringLiteral("Value");
    auto others = [&] {
        IniValues v = iniValues(ini);
        v.removeIf([&](const auto &e) { return e.first.compare(section, Qt::CaseInsensitive) == 0; });
        return v;
    };
    const IniValues before = others();

    QString value = QString::fromUtf8(input.mid(zero + 1));
    value.replace(QLatin1Char('\0'), QLatin1Char(' '));
    try {
        ini.writeString(section, key, value);
    } catch (const platform::IniError &) {
        return 0;
    }
    // What reading makes of any value: line breaks are blanks, the length is capped.
    QString expected = value;
    expected.replace(QLatin1String("\r\n"), QLatin1String(" "));
    expected.replace(QLatin1Char('\r'), QLatin1Char(' '));
    expected.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString got = ini.readString(section, key);
    if (expected.size() <= IniFile::MaxValueLength - 2 && got != expected) {
        fprintf(stderr, "wrote \"%s\", read \"%s\"\n", qPrintable(expected), qPrintable(got));
        abort();
    }
    const IniValues after = others();
    if (before != after) {
        fprintf(stderr, "a write changed other values: %d before, %d after\n", int(before.size()),
                int(after.size()));
        abort();
    }
    return 0;
}
