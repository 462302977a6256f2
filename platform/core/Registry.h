#pragma once
// The per-user registry: keys and values in one REGEDIT4 text file.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace platform {

// A damaged store file, a value of the wrong type or size, or a failed save.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class RegType { None, String, Dword, Binary };

// The per-user registry: one text file in REGEDIT4 syntax holding keys of HKEY_CURRENT_USER
// with REG_SZ, REG_DWORD and REG_BINARY values.
//
// - Key paths use "\" ("Software\\Varnel\\Catalog"); a leading "HKEY_CURRENT_USER\" is allowed.
//   Key paths and value names match without case and keep the spelling they were first
//   written with. An empty value name is the key's default value ("@").
// - Every read sees the file as it is now: the parsed file is reused while the file on disk is
//   the same one, unchanged (see ParsedFileCache), and read again as soon as anyone changed it.
//   Every write re-reads the file under a lock, changes one value and saves atomically, so several stores (the host, the plug-ins, another
//   process) never lose each other's writes.
// - A file that cannot be parsed is never overwritten: reads and writes throw RegistryError
//   naming the file and line, and the file stays as it is for the user to repair.
// - Line breaks in strings are kept (stored as \n and \r escapes).
struct RegistryMemory;

class RegistryStore {
public:
    // The user's store: configDir()/"registry.reg".
    RegistryStore();
    // Another file (tests).
    explicit RegistryStore(const QString &filePath);
    // The same rules over a file's bytes held in memory: nothing is read from or written to a
    // disk, writes change the bytes (for checks that feed many texts through the rules).
    static RegistryStore fromBytes(const QByteArray &bytes);
    // What a store made by fromBytes() holds after its writes.
    QByteArray bytes() const;

    QString path() const { return m_path; }
    static QString defaultPath();
    // A file that cannot be parsed is moved beside itself, to "<file>.damaged" (or
    // ".damaged-2", "-3"... : an earlier copy is never replaced), so that the program can start
    // on defaults while the user still has the file. Returns the new name, with the parse error
    // in why; empty when the file is sound, missing or unreadable. Throws RegistryError when a
    // damaged file cannot be moved.
    QString setAsideIfDamaged(QString *why = nullptr);
    // How often any store file was read from disk in this module (tests and benchmarks).
    static quint64 fileReads();

    RegType valueType(const QString &key, const QString &name) const;
    bool valueExists(const QString &key, const QString &name) const;
    // True when the key or any key below it exists.
    bool keyExists(const QString &key) const;
    // Value names of the key in file order (first spelling).
    QStringList valueNames(const QString &key) const;
    // Direct subkey names of the key.
    QStringList subKeys(const QString &key) const;

    // Missing value: the default. Another type: RegistryError.
    QString readString(const QString &key, const QString &name,
                       const QString &defaultValue = QString()) const;
    quint32 readDword(const QString &key, const QString &name, quint32 defaultValue = 0) const;
    // Missing value, another type, or more than maxSize bytes (when maxSize >= 0): RegistryError.
    QByteArray readBinary(const QString &key, const QString &name, qsizetype maxSize = -1) const;

    void writeString(const QString &key, const QString &name, const QString &value);
    void writeDword(const QString &key, const QString &name, quint32 value);
    void writeBinary(const QString &key, const QString &name, const QByteArray &value);
    // Returns false when there was no such value / key.
    bool deleteValue(const QString &key, const QString &name);
    // Removes the key with all its values and subkeys.
    bool deleteKey(const QString &key);

private:
    QString m_path;
    std::shared_ptr<RegistryMemory> m_memory; // set by fromBytes()
};

} // namespace platform
