// The settings file from arbitrary bytes: it reads without an error, or is reported as damaged.
// The file is held in memory, so that each input costs its parsing, not a disk.
// Run: build-fuzz/fuzz/fuzz_registry -max_len=4096 fuzz/settings/corpus-registry
#include "fuzz/settings/RegistryValues.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto store = platform::RegistryStore::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    QList<RegistryValue> values;
    try {
        registryValues(store, QString(), values);
        store.keyExists(QStringLiteral("Software"));
    } catch (const platform::RegistryError &) {
        // a damaged file is reported, which is all that is asked
    }
    return 0;
}
