// Profile-style INI files (language files, "catalog.ini") from arbitrary bytes. The input is
// the file up to the first zero byte and, after it, a value to write: every read must work, and
// the write must read back as written while every other value stays as it was.
// Run: build-fuzz/fuzz/fuzz_ini -max_len=4096 fuzz/settings/corpus-ini
#include "fuzz/settings/FuzzFile.h"

#include "platform/core/IniFile.h"

#include <cstdint>
#include <cstdio>

using platform::IniFile;

namespace {

using Values = QList<QPair<QString, QPair<QString, QString>>>; // section, key, value

Values readAll(const IniFile &ini)
{
    Values out;
    for (const QString &section : ini.readSections()) {
        ini.readSectionLines(section);
        ini.readSectionPairs(section);
        for (const QString &key : ini.readSectionKeys(section)) {
            const QString value = ini.readString(section, key);
            ini.readInteger(section, key, 0);
            out.append({section, {key, value}});
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzzScratchFile("file.ini");
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    writeScratch(path, zero < 0 ? input : input.left(zero));
    IniFile ini(path);
    const Values before = readAll(ini);
    if (zero < 0)
        return 0;

    QString value = QString::fromUtf8(input.mid(zero + 1));
    value.replace(QLatin1Char('\0'), QLatin1Char(' '));
    const QString section = QStringLiteral("FuzzProbe");
    const QString key = QStringLiteral("Value");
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
    Values after = readAll(ini);
    after.removeIf([&](const auto &v) {
        return v.first.compare(section, Qt::CaseInsensitive) == 0;
    });
    Values kept = before;
    kept.removeIf([&](const auto &v) { return v.first.compare(section, Qt::CaseInsensitive) == 0; });
    if (kept != after) {
        fprintf(stderr, "a write changed other values: %d before, %d after\n", int(kept.size()),
                int(after.size()));
        abort();
    }
    return 0;
}
