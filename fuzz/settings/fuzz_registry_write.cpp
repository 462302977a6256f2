// The settings file from arbitrary bytes: whatever reads without an error must survive a write
// of another value unchanged. The file is held in memory, so that each input costs the rules,
// not a disk.
// Run: build-fuzz/fuzz/fuzz_registry_write -max_len=4096 fuzz/settings/corpus-registry
#include "fuzz/settings/RegistryValues.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using platform::RegistryError;
using platform::RegistryStore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RegistryStore store = RegistryStore::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    QList<RegistryValue> before;
    try {
        registryValues(store, QString(), before);
    } catch (const RegistryError &) {
        return 0; // damaged: never written to
    }
    // A write re-reads and saves the whole file: nothing else may change by it.
    store.writeDword(QStringLiteral("Fuzz\\Probe"), QStringLiteral("Value"), 0x12345678);
    QList<RegistryValue> after;
    registryValues(store, QString(), after);
    const auto probe = [](const RegistryValue &s) {
        return s.key.compare(QStringLiteral("Fuzz\\Probe"), Qt::CaseInsensitive) == 0
            && s.name.compare(QStringLiteral("Value"), Qt::CaseInsensitive) == 0;
    };
    after.removeIf(probe);
    before.removeIf(probe);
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
