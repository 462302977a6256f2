// The settings file from arbitrary bytes: whatever reads without an error must list, read and
// survive a write of another value unchanged.
// Run: build-fuzz/fuzz/fuzz_registry -max_len=4096 fuzz/settings/corpus-registry
#include "fuzz/settings/FuzzFile.h"

#include "platform/core/Registry.h"

#include <cstdint>
#include <cstdio>

using platform::RegistryError;
using platform::RegistryStore;
using platform::RegType;

namespace {

struct Seen {
    QString key, name;
    RegType type;
    QString text;
    quint32 dword;
    QByteArray binary;
    bool operator==(const Seen &) const = default;
};

void walk(const RegistryStore &store, const QString &key, QList<Seen> &out, int depth)
{
    if (depth > 64)
        return;
    for (const QString &name : store.valueNames(key)) {
        Seen s{key, name, store.valueType(key, name), {}, 0, {}};
        switch (s.type) {
        case RegType::String: s.text = store.readString(key, name); break;
        case RegType::Dword: s.dword = store.readDword(key, name); break;
        case RegType::Binary: s.binary = store.readBinary(key, name); break;
        case RegType::None: break;
        }
        out.append(s);
    }
    for (const QString &sub : store.subKeys(key))
        walk(store, key.isEmpty() ? sub : key + QLatin1Char('\\') + sub, out, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzzScratchFile("registry.reg");
    writeScratch(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    RegistryStore store(path);
    QList<Seen> before;
    try {
        walk(store, QString(), before, 0);
    } catch (const RegistryError &) {
        return 0; // a damaged file is reported, which is all that is asked
    }
    // A write re-reads and saves the whole file: nothing else may change by it.
    store.writeDword(QStringLiteral("Fuzz\\Probe"), QStringLiteral("Value"), 0x12345678);
    QList<Seen> after;
    walk(store, QString(), after, 0);
    after.removeIf([](const Seen &s) {
        return s.key.compare(QStringLiteral("Fuzz\\Probe"), Qt::CaseInsensitive) == 0
            && s.name.compare(QStringLiteral("Value"), Qt::CaseInsensitive) == 0;
    });
    before.removeIf([](const Seen &s) {
        return s.key.compare(QStringLiteral("Fuzz\\Probe"), Qt::CaseInsensitive) == 0
            && s.name.compare(QStringLiteral("Value"), Qt::CaseInsensitive) == 0;
    });
    if (before != after) {
        fprintf(stderr, "a write changed other values: %d before, %d after\n", int(before.size()),
                int(after.size()));
        for (qsizetype i = 0; i < qMin(before.size(), after.size()); ++i)
            if (!(before[i] == after[i]))
                fprintf(stderr, "first difference: [%s] %s / [%s] %s\n", qPrintable(before[i].key),
                        qPrintable(before[i].name), qPrintable(after[i].key), qPrintable(after[i].name));
        abort();
    }
    if (store.readDword(QStringLiteral("Fuzz\\Probe"), QStringLiteral("Value")) != 0x12345678)
        abort();
    return 0;
}
