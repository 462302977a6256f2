/*
 * Keeps per-user settings in a text file in REGEDIT4 form: "[HKEY_CURRENT_USER\...]" key lines,
 * then "name"=value lines of text, dword or hex type. parse turns the bytes into a Hive and
 * serialize writes it back in one canonical layout. load takes the Hive from a process-wide
 * parsed-file cache, or from a RegistryMemory for stores made by fromBytes. Every write goes
 * through modify: re-read under a FileLock, apply a change, save with QSaveFile, drop the cache
 * entry. Reads never hold the lock.
 */
#include "platform/core/Registry.h"

#include "platform/core/FileCache.h"
#include "platform/core/FileLock.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <memory>

#include <unistd.h>

namespace platform {
namespace {

const QString Header = QStringLiteral("REGEDIT4");
const QString RootName = QStringLiteral("HKEY_CURRENT_USER");

// Only the field matching type carries the data; serialize writes no line for a value of type
// None.
struct Value {
    QString name;
    RegType type = RegType::None;
    QString text;
    quint32 dword = 0;
    QByteArray binary;
};

// path is normalized (no root, no empty parts) and keeps the spelling it was first added with;
// value names match without case.
struct Key {
    QString path;
    QList<Value> values;

    Value *find(const QString &name)
    {
        for (Value &v : values)
            if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
    const Value *find(const QString &name) const { return const_cast<Key *>(this)->find(name); }
};

// Keys in file order, with an index by case-folded path (a large file holds many keys, and
// every read looks one up).
struct Hive {
    QList<Key> keys;
    // Maps a case-folded path to its position in keys; it must be rebuilt whenever positions
    // shift.
    QHash<QString, qsizetype> index;

    Key *find(const QString &path)
    {
        const auto it = index.constFind(path.toCaseFolded());
        return it == index.constEnd() ? nullptr : &keys[*it];
    }
    const Key *find(const QString &path) const { return const_cast<Hive *>(this)->find(path); }
    // Precondition: the path is not present yet, because callers check find first. A second add
    // would leave two keys, with the index pointing only at the later one.
    Key &add(const QString &path)
    {
        index.insert(path.toCaseFolded(), keys.size());
        keys.append(Key{path, {}});
        // The reference is invalidated by the next add or removal; parse reassigns its pointer at
        // every key line, so it never uses a stale one.
        return keys.back();
    }
    template <typename Pred>
    qsizetype removeKeys(Pred pred)
    {
        // removeIf keeps order, but every key after a removed one moves, so the whole index is
        // rebuilt.
        const qsizetype removed = keys.removeIf(pred);
        if (removed > 0) {
            index.clear();
            for (qsizetype i = 0; i < keys.size(); ++i)
                index.insert(keys[i].path.toCaseFolded(), i);
        }
        return removed;
    }
};

[[noreturn]] void fail(const QString &message)
{
    throw RegistryError(message.toStdString());
}

// "HKEY_CURRENT_USER\\Software\\\\Varnel\\" -> "Software\\Varnel".
QString normalKey(const QString &key)
{
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // Only a leading root name is dropped, in the long or the HKCU form, case ignored.
    if (!parts.isEmpty()
        && (parts.front().compare(RootName, Qt::CaseInsensitive) == 0
            || parts.front().compare(QLatin1String("HKCU"), Qt::CaseInsensitive) == 0))
        parts.removeFirst();
    return parts.join(QLatin1Char('\\'));
}

// True when path lies strictly below key, or for any path when key is the empty root. With key
// "S\A", path "S\A\B" is below it, "S\AB" is not and "S\A" itself is not.
bool isBelow(const QString &path, const QString &key)
{
    return key.isEmpty()
        || (path.size() > key.size() && path.at(key.size()) == QLatin1Char('\\')
            && path.left(key.size()).compare(key, Qt::CaseInsensitive) == 0);
}

// The inverse of unquote for backslash, quote, LF and CR, so the result always fits on one
// physical line.
QString escape(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    for (QChar c : s) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("\\\"");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the closing quote.
bool unquote(const QString &line, qsizetype &pos, QString &out)
{
    out.clear();
    ++pos;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == QLatin1Char('"'))
            return true;
        // A backslash as the last character is kept as a plain character; the loop then ends
        // without a closing quote.
        if (c == QLatin1Char('\\') && pos < line.size()) {
            const QChar e = line[pos++];
            if (e == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (e == QLatin1Char('r'))
                out += QLatin1Char('\r');
            else if (e == QLatin1Char('\\') || e == QLatin1Char('"'))
                out += e;
            else
                out += QLatin1Char('\\'), out += e;
            continue;
        }
        out += c;
    }
    return false;
}

// Throws RegistryError naming the path and the 1-based line on any malformed content. A UTF-8 BOM
// is dropped, the text must be valid UTF-8, and CRLF counts as LF.
Hive parse(const QByteArray &bytes, const QString &path)
{
    Hive hive;
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        fail(QStringLiteral("%1: the settings file is damaged (not UTF-8 text)").arg(path));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList physical = text.split(QLatin1Char('\n'));

    // Messages use first, so a value joined from continuation lines is reported at the line where
    // it starts.
    auto where = [&](int line) { return QStringLiteral("%1, line %2: ").arg(path).arg(line + 1); };
    bool sawHeader = false;
    Key *current = nullptr;
    for (int i = 0; i < physical.size(); ++i) {
        const int first = i;
        QString line = physical[i].trimmed();
        // Long binary values continue over lines ending with "\".
        while (!line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char('\\'))
               && i + 1 < physical.size()) {
            line.chop(1);
            line += physical[++i].trimmed();
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // Blank and comment lines may come before the header; the first other line must be exactly
        // REGEDIT4.
        if (!sawHeader) {
            if (line != Header)
                fail(where(first) + QStringLiteral("the settings file is damaged (no %1 header)").arg(Header));
            sawHeader = true;
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            // Lines of the form "[-key]", which registry import files use to delete a key, are
            // refused rather than applied.
            if (!line.endsWith(QLatin1Char(']')) || line.startsWith(QLatin1String("[-")))
                fail(where(first) + QStringLiteral("the settings file is damaged (bad key line)"));
            // A key that appears again merges into the first one, keeping its position and first
            // spelling.
            const QString key = normalKey(line.mid(1, line.size() - 2));
            current = hive.find(key);
            if (!current)
                current = &hive.add(key);
            continue;
        }
        if (!current)
            fail(where(first) + QStringLiteral("the settings file is damaged (value outside a key)"));
        Value v;
        qsizetype pos = 0;
        // "@" is the unnamed default value; v.name stays empty.
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (line.startsWith(QLatin1Char('"'))) {
            if (!unquote(line, pos, v.name))
                fail(where(first) + QStringLiteral("the settings file is damaged (unterminated name)"));
        } else {
            fail(where(first) + QStringLiteral("the settings file is damaged (bad value line)"));
        }
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        if (pos >= line.size() || line[pos] != QLatin1Char('='))
            fail(where(first) + QStringLiteral("the settings file is damaged (\"=\" missing)"));
        const QString data = line.mid(pos + 1).trimmed();
        if (data.startsWith(QLatin1Char('"'))) {
            qsizetype p = 0;
            // The text must end at its closing quote; anything after it counts as damage.
            if (!unquote(data, p, v.text) || p != data.size())
                fail(where(first) + QStringLiteral("the settings file is damaged (bad text)"));
            v.type = RegType::String;
        } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QString digits = data.mid(6);
            // One to eight hex digits, so the number always fits in quint32: "dword:ff" gives 255,
            // and a bare "dword:" fails.
            bool ok = digits.size() >= 1 && digits.size() <= 8;
            const uint n = ok ? digits.toUInt(&ok, 16) : 0;
            if (!ok)
                fail(where(first) + QStringLiteral("the settings file is damaged (bad number)"));
            v.type = RegType::Dword;
            v.dword = n;
        } else if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
            const QString list = data.mid(4).trimmed();
            v.type = RegType::Binary;
            // "hex:" with nothing after it gives an empty binary value; "hex:0a,ff" gives the
            // bytes 0x0A and 0xFF.
            if (!list.isEmpty()) {
                const QStringList parts = list.split(QLatin1Char(','));
                v.binary.reserve(parts.size());
                for (const QString &part : parts) {
                    const QString b = part.trimmed();
                    bool ok = b.size() >= 1 && b.size() <= 2;
                    const uint n = ok ? b.toUInt(&ok, 16) : 0;
                    if (!ok)
                        fail(where(first) + QStringLiteral("the settings file is damaged (bad byte)"));
                    v.binary.append(char(n));
                }
            }
        } else {
            fail(where(first) + QStringLiteral("the settings file is damaged (unknown value type)"));
        }
        // The replaced value keeps its first position but takes the later line's spelling.
        if (Value *old = current->find(v.name))
            *old = v; // a later line for the same name replaces it, as an import would
        else
            current->values.append(v);
    }
    if (!sawHeader && !hive.keys.isEmpty())
        fail(QStringLiteral("%1: the settings file is damaged").arg(path));
    return hive;
}

// Always writes the canonical layout. A key with an empty path writes just the root name. A dword
// is eight lowercase hex digits (255 becomes dword:000000ff). A long binary value breaks after
// every 25th byte as ",\", a line break and two blanks, which parse joins back.
QByteArray serialize(const Hive &hive)
{
    QString out = Header + QStringLiteral("\n");
    for (const Key &k : hive.keys) {
        out += QStringLiteral("\n[") + RootName;
        if (!k.path.isEmpty())
            out += QLatin1Char('\\') + k.path;
        out += QStringLiteral("]\n");
        for (const Value &v : k.values) {
            QString line = v.name.isEmpty() ? QStringLiteral("@=")
                                            : QLatin1Char('"') + escape(v.name) + QStringLiteral("\"=");
            switch (v.type) {
            case RegType::String:
                line += QLatin1Char('"') + escape(v.text) + QLatin1Char('"');
                break;
            case RegType::Dword:
                line += QStringLiteral("dword:%1").arg(v.dword, 8, 16, QLatin1Char('0'));
                break;
            case RegType::Binary: {
                line += QStringLiteral("hex:");
                for (qsizetype i = 0; i < v.binary.size(); ++i) {
                    if (i > 0) {
                        line += QLatin1Char(',');
                        if (i % 25 == 0)
                            line += QStringLiteral("\\\n  ");
                    }
                    line += QStringLiteral("%1").arg(uchar(v.binary[i]), 2, 16, QLatin1Char('0'));
                }
                break;
            }
            case RegType::None:
                // continue here moves on to the next value, so no line is written for it.
                continue;
            }
            out += line + QLatin1Char('\n');
        }
    }
    // The output has no BOM and LF line ends.
    return out.toUtf8();
}

ParsedFileCache<Hive> &hiveCache()
{
    // One cache for the whole process, keyed by path and shared by every file-backed store.
    static ParsedFileCache<Hive> cache;
    return cache;
}

} // namespace

// bytes is what the store holds; hive is parsed from it lazily and reset after each write, so the
// next read parses again.
struct RegistryMemory {
    QByteArray bytes;
    std::shared_ptr<const Hive> hive; // of bytes, made when first read
};

namespace {

// The file as it is now; read and parsed again only when it changed.
std::shared_ptr<const Hive> load(const QString &path, RegistryMemory *memory)
{
    if (memory) {
        if (!memory->hive)
            memory->hive = std::make_shared<const Hive>(parse(memory->bytes, path));
        return memory->hive;
    }
    // A null result with no error text gives an empty hive shared by all callers; a non-empty
    // error throws.
    static const auto empty = std::make_shared<const Hive>();
    QString error;
    auto hive = hiveCache().get(path, [&path](const QByteArray &b) { return parse(b, path); }, &error);
    if (hive)
        return hive;
    if (!error.isEmpty())
        fail(QStringLiteral("%1: cannot read the settings file: %2").arg(path, error));
    return empty;
}

// Re-reads under the lock, applies the change, saves atomically. change returns false when
// it changed nothing (then nothing is written).
template <typename F>
bool modify(const QString &path, RegistryMemory *memory, F change)
{
    if (memory) {
        // A copy, so the cached or shared Hive that readers hold is never changed.
        Hive hive = *load(path, memory);
        if (!change(hive))
            return false;
        memory->bytes = serialize(hive);
        memory->hive.reset();
        return true;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The lock is held until return, so re-reading, changing and saving happen as one step for
    // every writer that uses FileLock.
    FileLock lock(path);
    // Reading under the lock picks up changes that others saved since this process last read the
    // file.
    Hive hive = *load(path, nullptr);
    if (!change(hive))
        return false;
    const QByteArray bytes = serialize(hive);
    QSaveFile f(path);
    // A failed open, a short write or a failed commit all count as failure; on failure QSaveFile
    // leaves the old file as it was.
    const bool saved = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
    // The next read takes the file from disk, whatever the file system's clock shows.
    hiveCache().forget(path);
    if (!saved)
        fail(QStringLiteral("%1: cannot save the settings: %2").arg(path, f.errorString()));
    return true;
}

void checkKey(const QString &key)
{
    // A root-only path such as "HKEY_CURRENT_USER\" is empty once normalized and is refused, so
    // nothing is written at the root and deleteKey cannot wipe everything.
    if (normalKey(key).isEmpty())
        fail(QStringLiteral("A settings key path is empty"));
}

void put(const QString &path, RegistryMemory *memory, const QString &key, const QString &name, const Value &value)
{
    checkKey(key);
    const QString k = normalKey(key);
    modify(path, memory, [&](Hive &hive) {
        Key *target = hive.find(k);
        if (!target)
            target = &hive.add(k);
        // An existing value keeps its position and first spelling but takes the new type and data;
        // a text can become a dword, for example.
        if (Value *old = target->find(name)) {
            const QString spelling = old->name;
            *old = value;
            old->name = spelling;
        } else {
            Value v = value;
            v.name = name;
            target->values.append(v);
        }
        return true;
    });
}

const Value *lookup(const Hive &hive, const QString &key, const QString &name)
{
    const Key *k = hive.find(normalKey(key));
    return k ? k->find(name) : nullptr;
}

QString describe(const QString &key, const QString &name)
{
    // ("S\A", "") gives "S\A\@".
    return normalKey(key) + QLatin1Char('\\') + (name.isEmpty() ? QStringLiteral("@") : name);
}

} // namespace

RegistryStore::RegistryStore() : m_path(defaultPath()) {}

RegistryStore::RegistryStore(const QString &filePath) : m_path(filePath) {}

RegistryStore RegistryStore::fromBytes(const QByteArray &bytes)
{
    // The path only appears in messages; a set m_memory makes every load and modify bypass the
    // disk.
    RegistryStore store{QStringLiteral("memory")};
    store.m_memory = std::make_shared<RegistryMemory>();
    store.m_memory->bytes = bytes;
    return store;
}

QByteArray RegistryStore::bytes() const
{
    // Empty for a file-backed store.
    return m_memory ? m_memory->bytes : QByteArray();
}

quint64 RegistryStore::fileReads()
{
    // The shared cache's counter, so it covers every file-backed store in the process.
    return hiveCache().reads();
}

QString RegistryStore::defaultPath()
{
    return joinPath(configDir(), QStringLiteral("registry.reg"));
}

RegType RegistryStore::valueType(const QString &key, const QString &name) const
{
    const auto hive = load(m_path, m_memory.get());
    const Value *v = lookup(*hive, key, name);
    return v ? v->type : RegType::None;
}

bool RegistryStore::valueExists(const QString &key, const QString &name) const
{
    return valueType(key, name) != RegType::None;
}

// Also true when only deeper keys exist: with only "[...\A\B]" in the file, keyExists("A") is
// true. That needs a scan, because the index holds exact paths only.
bool RegistryStore::keyExists(const QString &key) const
{
    const QString k = normalKey(key);
    const auto hive = load(m_path, m_memory.get());
    for (const Key &entry : hive->keys)
        if (entry.path.compare(k, Qt::CaseInsensitive) == 0 || isBelow(entry.path, k))
            return true;
    return false;
}

// File order; the default value shows as an empty name.
QStringList RegistryStore::valueNames(const QString &key) const
{
    QStringList names;
    const auto hive = load(m_path, m_memory.get());
    if (const Key *k = hive->find(normalKey(key)))
        for (const Value &v : k->values)
            names.append(v.name);
    return names;
}

// Direct children are also taken from deeper paths. Under "S", keys "S\A\X" and "S\B" give "A" and
// "B", each once with its first spelling. An empty key lists the top-level names.
QStringList RegistryStore::subKeys(const QString &key) const
{
    const QString k = normalKey(key);
    QStringList names;
    const auto hive = load(m_path, m_memory.get());
    for (const Key &entry : hive->keys) {
        if (!isBelow(entry.path, k))
            continue;
        const QString rest = k.isEmpty() ? entry.path : entry.path.mid(k.size() + 1);
        const QString child = rest.section(QLatin1Char('\\'), 0, 0);
        if (!names.contains(child, Qt::CaseInsensitive))
            names.append(child);
    }
    return names;
}

QString RegistryStore::readString(const QString &key, const QString &name,
                                  const QString &defaultValue) const
{
    const auto hive = load(m_path, m_memory.get());
    const Value *v = lookup(*hive, key, name);
    if (!v)
        return defaultValue;
    // A value of another type throws instead of being converted; only a missing value gives the
    // default.
    if (v->type != RegType::String)
        fail(QStringLiteral("The setting %1 is not a text").arg(describe(key, name)));
    return v->text;
}

quint32 RegistryStore::readDword(const QString &key, const QString &name, quint32 defaultValue) const
{
    const auto hive = load(m_path, m_memory.get());
    const Value *v = lookup(*hive, key, name);
    if (!v)
        return defaultValue;
    if (v->type != RegType::Dword)
        fail(QStringLiteral("The setting %1 is not a number").arg(describe(key, name)));
    return v->dword;
}

// Unlike the other reads, a missing value throws. A negative maxSize sets no limit.
QByteArray RegistryStore::readBinary(const QString &key, const QString &name, qsizetype maxSize) const
{
    const auto hive = load(m_path, m_memory.get());
    const Value *v = lookup(*hive, key, name);
    if (!v)
        fail(QStringLiteral("The setting %1 does not exist").arg(describe(key, name)));
    if (v->type != RegType::Binary)
        fail(QStringLiteral("The setting %1 is not binary data").arg(describe(key, name)));
    if (maxSize >= 0 && v->binary.size() > maxSize)
        fail(QStringLiteral("The setting %1 holds %2 bytes, more than %3")
                 .arg(describe(key, name)).arg(v->binary.size()).arg(maxSize));
    return v->binary;
}

// Returns an empty string when the file is missing, unreadable or parses without error. Otherwise
// it returns the name the file was moved to, and puts the parse message into why if why is given.
QString RegistryStore::setAsideIfDamaged(QString *why)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The lock keeps writers from saving between the check and the move.
    FileLock lock(m_path);
    QFile f(m_path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return QString(); // missing, or unreadable: not damaged, and reads report it
    const QByteArray bytes = f.readAll();
    f.close();
    try {
        parse(bytes, m_path);
        return QString();
    } catch (const RegistryError &e) {
        if (why)
            *why = QString::fromUtf8(e.what());
    }
    // A hard link never replaces an existing file, so an earlier copy is never lost.
    const QByteArray from = QFile::encodeName(m_path);
    // Tries "<path>.damaged", then "<path>.damaged-2" up to "-999".
    for (int n = 1; n < 1000; ++n) {
        const QString aside = m_path + QStringLiteral(".damaged")
            + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        const QByteArray to = QFile::encodeName(aside);
        // link fails with EEXIST when the name is taken, so the loop moves on to the next name.
        // Once linked, removing the old name completes the move.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            // Dropping the cache entry makes the next read see the file as gone.
            hiveCache().forget(m_path);
            return aside;
        }
        if (errno == EEXIST)
            continue;
        // No hard links on this file system: a plain rename, after making sure of the name.
        if (!QFileInfo::exists(aside) && QFile::rename(m_path, aside)) {
            hiveCache().forget(m_path);
            return aside;
        }
        // Any other error ends the search.
        break;
    }
    // Also reached when all 999 names are taken.
    fail(QStringLiteral("%1: the damaged settings file could not be kept aside").arg(m_path));
}

void RegistryStore::writeString(const QString &key, const QString &name, const QString &value)
{
    Value v;
    v.type = RegType::String;
    v.text = value;
    put(m_path, m_memory.get(), key, name, v);
}

void RegistryStore::writeDword(const QString &key, const QString &name, quint32 value)
{
    Value v;
    v.type = RegType::Dword;
    v.dword = value;
    put(m_path, m_memory.get(), key, name, v);
}

void RegistryStore::writeBinary(const QString &key, const QString &name, const QByteArray &value)
{
    Value v;
    v.type = RegType::Binary;
    v.binary = value;
    put(m_path, m_memory.get(), key, name, v);
}

bool RegistryStore::deleteValue(const QString &key, const QString &name)
{
    const QString k = normalKey(key);
    // A missing file gives false without creating its folder or lock.
    if (!m_memory && !QFileInfo::exists(m_path))
        return false;
    return modify(m_path, m_memory.get(), [&](Hive &hive) {
        Key *target = hive.find(k);
        if (!target)
            return false;
        for (qsizetype i = 0; i < target->values.size(); ++i) {
            // Only the first match is removed; parse and put keep names unique without case.
            if (target->values[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                target->values.removeAt(i);
                return true;
            }
        }
        return false;
    });
}

bool RegistryStore::deleteKey(const QString &key)
{
    checkKey(key);
    const QString k = normalKey(key);
    if (!m_memory && !QFileInfo::exists(m_path))
        return false;
    return modify(m_path, m_memory.get(), [&](Hive &hive) {
        // Removes the key and every key below it; when nothing matched, the file is not rewritten.
        const auto removed = hive.removeKeys([&](const Key &entry) {
            return entry.path.compare(k, Qt::CaseInsensitive) == 0 || isBelow(entry.path, k);
        });
        return removed > 0;
    });
}

} // namespace platform
