/*
 * Flattens a settings store into a list that can be compared. registryValues appends a key's
 * values in the order valueNames gives, then recurses into each subkey, so equal stores give equal
 * lists.
 */
#pragma once
// Every value of a settings file as its readers give it: keys walked from the top, values in
// file order.
#include "platform/core/Registry.h"

#include <QList>

struct RegistryValue {
    QString key, name;
    platform::RegType type;
    QString text;
    quint32 dword;
    QByteArray binary;
    bool operator==(const RegistryValue &) const = default;
};

inline void registryValues(const platform::RegistryStore &store, const QString &key, QList<RegistryValue> &out,
                           int depth = 0)
{
    using platform::RegType;
    // Stops 64 levels down, so a deep key tree cannot recurse without end.
    if (depth > 64)
        return;
    for (const QString &name : store.valueNames(key)) {
        // Only the field of the read type is filled; the others stay empty or zero, so equality
        // compares the read value.
        RegistryValue s{key, name, store.valueType(key, name), {}, 0, {}};
        switch (s.type) {
        case RegType::String: s.text = store.readString(key, name); break;
        case RegType::Dword: s.dword = store.readDword(key, name); break;
        case RegType::Binary: s.binary = store.readBinary(key, name); break;
        case RegType::None: break;
        }
        out.append(s);
    }
    // The empty root gives the bare subkey name; below it names join with a backslash.
    for (const QString &sub : store.subKeys(key))
        registryValues(store, key.isEmpty() ? sub : key + QLatin1Char('\\') + sub, out, depth + 1);
}
