/*
 * Reads and writes INI-style settings, either in a file or in a byte buffer held in memory. Reads
 * decode the text (UTF-8, else the code page named by General/Charset) and parse it into sections
 * and entries. For files, the parse is shared through a process-wide cache keyed by path and
 * reused until the file changes. Writes work on the raw lines instead, under a lock for files on
 * disk: they locate the section and key, edit or insert single lines so comments and layout
 * survive, then save and drop the cached parse. Names compare case-insensitively, and the first of
 * repeated sections or keys wins.
 */
#include "platform/core/IniFile.h"

#include "platform/core/CodePage.h"
#include "platform/core/FileCache.h"
#include "platform/core/FileLock.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <memory>

namespace platform {
namespace {

// One non-comment line of a section. A line without '=' becomes its key as a whole, with empty
// value and written text.
struct Entry {
    QString key;
    QString value;   // after the value rules
    QString written; // as written after the "=", blanks kept (only enclosing quotes dropped)
    QString line;    // trimmed raw line
};

struct Section {
    QString name;
    QList<Entry> entries;
};

struct Parsed {
    QList<Section> sections;

    // A linear search; the name is trimmed like the stored names and compared without case.
    const Section *find(const QString &name) const
    {
        const QString n = name.trimmed();
        for (const Section &s : sections)
            if (s.name.compare(n, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    }
};

// The raw text of a file and how it was encoded.
struct Text {
    QStringList lines;
    QByteArray codePage; // empty: UTF-8
    // Set when the bytes hold any CRLF pair; saving then ends every line with CRLF.
    bool crlf = false;
    bool exists = false;
};

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.isSpace();
}

// "[name]" -> name; returns false for other lines.
bool sectionHeader(const QString &trimmed, QString &name)
{
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    // A header without ']' takes the rest of the line, so "[Main" names Main.
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'), 1);
    name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    return true;
}

bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char(';'));
}

QString valueRule(const QString &raw, bool keepBlanks = false)
{
    // With keepBlanks the quotes are stripped only when they are the outermost characters: ' "a"'
    // (leading space) stays as it is, while ' "a b" ' trimmed gives a b. A lone '"a' keeps its
    // quote because its first and last characters differ.
    QString v = keepBlanks ? raw : raw.trimmed();
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && v.back() == first)
            v = v.mid(1, v.size() - 2);
    }
    // The written form is cut to the same length as the value.
    if (v.size() > IniFile::MaxValueLength)
        v.truncate(IniFile::MaxValueLength);
    return v;
}

QStringList splitLines(const QString &text)
{
    QString t = text;
    // CRLF is replaced first so it becomes one break rather than two; a lone CR is a break too.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // A final line break leaves one empty piece that is not a line, so "a\nb\n" gives two lines.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

Parsed parseLines(const QStringList &lines)
{
    Parsed p;
    Section *current = nullptr;
    // Keys are case-folded, so [Main] and [MAIN] are the same section.
    QHash<QString, int> seen; // sections already present (lower case) -> index
    bool skipping = false;    // inside a repeated section: the first one counts
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || isComment(line))
            continue;
        QString name;
        if (sectionHeader(line, name)) {
            const QString folded = name.toCaseFolded();
            // A repeated header: its entries are skipped until the next new section, so values
            // come from the first occurrence.
            if (seen.contains(folded)) {
                skipping = true;
                current = nullptr;
            } else {
                skipping = false;
                seen.insert(folded, int(p.sections.size()));
                p.sections.append(Section{name, {}});
                current = &p.sections.back();
            }
            continue;
        }
        // Lines before the first header belong to no section and are ignored.
        if (skipping || !current)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        Entry e;
        e.line = line;
        if (eq < 0) {
            e.key = line;
        } else {
            e.key = line.left(eq).trimmed();
            e.value = valueRule(line.mid(eq + 1));
            // Trimming removed only outer blanks, so the first '=' of the raw line is the same
            // character as in the trimmed line.
            e.written = valueRule(raw.mid(raw.indexOf(QLatin1Char('=')) + 1), true);
        }
        current->entries.append(std::move(e));
    }
    return p;
}

// General/Charset out of a file that is not UTF-8: section and key names are ASCII. Read as
// the parser would (the first [General] counts, its first Charset line), without building
// every entry of the file.
int charsetOf(const QByteArray &bytes)
{
    bool inGeneral = false;
    // Latin-1 maps each byte to one character, so ASCII names read correctly whatever the code
    // page.
    for (const QString &raw : splitLines(QString::fromLatin1(bytes))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || isComment(line))
            continue;
        QString name;
        if (sectionHeader(line, name)) {
            // A header after the first General section ends the search; later General sections are
            // repeats that the parser ignores too.
            if (inGeneral)
                break;
            inGeneral = name.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inGeneral)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq).trimmed();
        if (key.compare(QLatin1String("Charset"), Qt::CaseInsensitive) == 0) {
            int n = 0;
            // A Charset line without '=' or without a valid number gives 0, which codePageName
            // turns into the default code page.
            return eq >= 0 && parseInt32(valueRule(line.mid(eq + 1)), n) ? n : 0;
        }
    }
    return 0;
}

QString decode(const QByteArray &bytes, QByteArray &codePage)
{
    QByteArray data = bytes;
    // The three-byte prefix is removed before either decoding, so it never becomes part of the
    // first line.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Stateless decoding of the whole buffer lets hasError report any invalid sequence, and any
    // such error sends the file down the code page path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError()) {
        codePage.clear();
        return text;
    }
    // The code page goes back to the caller, so a save can write the text in the same encoding.
    codePage = codePageName(charsetOf(data));
    return decodeCodePage(data, codePage);
}

bool readBytes(const QString &path, QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return true;
}

ParsedFileCache<Parsed> &parsedCache()
{
    // One cache serves every IniFile in the process; the cache's own mutex guards it.
    static ParsedFileCache<Parsed> cache;
    return cache;
}

Parsed parseBytes(const QByteArray &b)
{
    QByteArray codePage;
    // Reads need only the text, so the code page is discarded.
    return parseLines(splitLines(decode(b, codePage)));
}

} // namespace

// The contents of an in-memory file. saveText replaces bytes and resets parsed, so the next read
// parses again.
struct IniMemory {
    QByteArray bytes;
    std::shared_ptr<const Parsed> parsed; // of bytes, made when first read
};

namespace {

// A missing or unreadable file reads as an empty one.
std::shared_ptr<const Parsed> load(const QString &path, IniMemory *memory)
{
    if (memory) {
        if (!memory->parsed)
            memory->parsed = std::make_shared<const Parsed>(parseBytes(memory->bytes));
        return memory->parsed;
    }
    // One empty parse is shared by every missing file, so callers always receive a non-null
    // pointer.
    static const auto empty = std::make_shared<const Parsed>();
    // No error text is requested, so a file that cannot be read is treated like a missing one.
    auto parsed = parsedCache().get(path, parseBytes);
    return parsed ? parsed : empty;
}

const Entry *findEntry(const Parsed &p, const QString &section, const QString &key)
{
    const Section *s = p.find(section);
    if (!s)
        return nullptr;
    const QString k = key.trimmed();
    for (const Entry &e : s->entries)
        if (e.key.compare(k, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

Text readText(const QString &path, const IniMemory *memory)
{
    Text t;
    QByteArray bytes;
    // Writes read the bytes again rather than using the cached parse, since they need the raw
    // lines as they are while the lock is held.
    if (memory)
        bytes = memory->bytes;
    else if (!readBytes(path, bytes))
        return t;
    t.exists = true;
    // One CRLF anywhere is enough to make every saved line end with CRLF.
    t.crlf = bytes.contains("\r\n");
    t.lines = splitLines(decode(bytes, t.codePage));
    return t;
}

void saveText(const QString &path, IniMemory *memory, const Text &t)
{
    const QString eol = t.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString joined = t.lines.join(eol);
    // A non-empty file always ends with a line break.
    if (!t.lines.isEmpty())
        joined += eol;
    QByteArray bytes;
    if (!t.codePage.isEmpty()) {
        QStringEncoder enc(t.codePage.constData());
        if (enc.isValid()) {
            bytes = enc.encode(joined);
            if (enc.hasError())
                bytes.clear(); // a text the code page cannot hold: the file becomes UTF-8
        }
    }
    // An empty code page, an unknown one or an encoding error all lead to UTF-8.
    if (bytes.isEmpty())
        bytes = joined.toUtf8();
    if (memory) {
        memory->bytes = bytes;
        memory->parsed.reset();
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so readers see
    // either the old or the new contents.
    QSaveFile f(path);
    const bool saved = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
    // The cached parse is dropped even when saving failed, so the next read looks at whatever is
    // on disk.
    parsedCache().forget(path);
    if (!saved)
        throw IniError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()).toStdString());
}

struct Position {
    int header = -1;   // line of the section header, -1: none
    int end = -1;      // one past the section's last non-blank line
    int keyLine = -1;  // line of the key, -1: none
};

Position locate(const QStringList &lines, const QString &section, const QString &key)
{
    Position pos;
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        QString name;
        if (sectionHeader(line, name)) {
            // Only the first matching section is searched; the next header after it ends the scan.
            if (pos.header >= 0)
                break;
            if (name.compare(sec, Qt::CaseInsensitive) == 0) {
                pos.header = i;
                pos.end = i + 1;
            }
            continue;
        }
        if (pos.header < 0 || line.isEmpty())
            continue;
        // Comment lines extend the section as well, so a new key goes after trailing comments but
        // before the blank lines.
        pos.end = i + 1;
        // An empty key, as eraseSection passes, only measures the section; the first matching key
        // line wins.
        if (isComment(line) || pos.keyLine >= 0 || k.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString lineKey = (eq < 0 ? line : line.left(eq)).trimmed();
        if (lineKey.compare(k, Qt::CaseInsensitive) == 0)
            pos.keyLine = i;
    }
    return pos;
}

void checkName(const QString &what, const QString &name)
{
    // Names are checked trimmed, as they are written. Characters that would turn a key line into a
    // header, a comment or a different key, or end a header early, are refused with IniError.
    const QString n = name.trimmed();
    if (n.isEmpty() || n.contains(QLatin1Char('\n')) || n.contains(QLatin1Char('\r'))
        || (what == QLatin1String("key") && (n.contains(QLatin1Char('=')) || n.startsWith(QLatin1Char('['))
                                             || n.startsWith(QLatin1Char(';'))))
        || (what == QLatin1String("section") && n.contains(QLatin1Char(']'))))
        throw IniError(QStringLiteral("Invalid %1 name: \"%2\"").arg(what, name).toStdString());
}

QString encodeValue(const QString &value)
{
    QString v = value;
    // A value must stay on one line, so line breaks become spaces.
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    bool quote = false;
    // Blanks at either end would be trimmed on reading, so the value is quoted: " a" is written in
    // double quotes and reads back with its leading space.
    if (!v.isEmpty() && (isBlank(v.front()) || isBlank(v.back())))
        quote = true;
    // A value already enclosed in matching quotes would lose them on reading, so it gets a further
    // pair: 'x' is written as "'x'".
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
        && v.back() == v.front())
        quote = true;
    return quote ? QLatin1Char('"') + v + QLatin1Char('"') : v;
}

// The lock of a file being changed; none for one held in memory.
std::unique_ptr<FileLock> lockFor(const QString &path, const IniMemory *memory)
{
    return memory ? nullptr : std::make_unique<FileLock>(path);
}

} // namespace

bool parseInt32(const QString &text, int &out)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // One sign is allowed, but a bare sign is not a number.
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= t.size())
        return false;
    qint64 n = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        // Anything but ASCII digits fails, including blanks inside, so "12 3" is rejected.
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c - u'0');
        // Stopping as soon as n passes 2^31 keeps long digit strings from overflowing. 2^31 itself
        // is let through because -2147483648 needs it, and the range check below rejects it when
        // positive.
        if (n > qint64(1) << 31)
            return false;
    }
    if (negative)
        n = -n;
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return false;
    out = int(n);
    return true;
}

IniFile::IniFile(const QString &path) : m_path(path) {}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    // The path stays empty: every read and write checks m_memory first.
    IniFile ini{QString()};
    ini.m_memory = std::make_shared<IniMemory>();
    ini.m_memory->bytes = bytes;
    return ini;
}

QByteArray IniFile::bytes() const
{
    // Only in-memory files have bytes here; a file on disk gives an empty array.
    return m_memory ? m_memory->bytes : QByteArray();
}

bool IniFile::fileExists() const
{
    return m_memory || QFileInfo(m_path).isFile();
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const auto p = load(m_path, m_memory.get());
    const Entry *e = findEntry(*p, section, key);
    return e ? e->value : defaultValue;
}

QString IniFile::readWrittenString(const QString &section, const QString &key,
                                   const QString &defaultValue) const
{
    const auto p = load(m_path, m_memory.get());
    const Entry *e = findEntry(*p, section, key);
    return e ? e->written : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto p = load(m_path, m_memory.get());
    const Entry *e = findEntry(*p, section, key);
    int n = 0;
    // A value that is not a 32-bit integer reads as the default, just as a missing key does.
    return e && parseInt32(e->value, n) ? n : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any non-zero integer is true, and a non-numeric value gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QStringList IniFile::readSectionKeys(const QString &section) const
{
    const auto p = load(m_path, m_memory.get());
    QStringList keys;
    if (const Section *s = p->find(section)) {
        QHash<QString, bool> seen;
        for (const Entry &e : s->entries) {
            const QString folded = e.key.toCaseFolded();
            // A key repeated in any case appears once, spelled as on its first line. Lines with an
            // empty key such as "=x" are left out.
            if (e.key.isEmpty() || seen.contains(folded))
                continue;
            seen.insert(folded, true);
            keys.append(e.key);
        }
    }
    return keys;
}

QStringList IniFile::readSectionLines(const QString &section) const
{
    const auto p = load(m_path, m_memory.get());
    QStringList lines;
    if (const Section *s = p->find(section))
        for (const Entry &e : s->entries)
            lines.append(e.line);
    return lines;
}

namespace {

// value selects which form of the entry to return, the value or the written text; repeated keys
// are all returned.
QList<QPair<QString, QString>> pairsOf(const std::shared_ptr<const Parsed> &p, const QString &section, QString Entry::*value)
{
    QList<QPair<QString, QString>> pairs;
    if (const Section *s = p->find(section))
        for (const Entry &e : s->entries)
            pairs.append({e.key, e.*value});
    return pairs;
}

} // namespace

QList<QPair<QString, QString>> IniFile::readSectionPairs(const QString &section) const
{
    return pairsOf(load(m_path, m_memory.get()), section, &Entry::value);
}

QList<QPair<QString, QString>> IniFile::readWrittenPairs(const QString &section) const
{
    return pairsOf(load(m_path, m_memory.get()), section, &Entry::written);
}

QStringList IniFile::readSections() const
{
    const auto p = load(m_path, m_memory.get());
    QStringList names;
    for (const Section &s : p->sections)
        names.append(s.name);
    return names;
}

bool IniFile::sectionExists(const QString &section) const
{
    return load(m_path, m_memory.get())->find(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return findEntry(*load(m_path, m_memory.get()), section, key) != nullptr;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    checkName(QStringLiteral("section"), section);
    checkName(QStringLiteral("key"), key);
    const auto lock = lockFor(m_path, m_memory.get());
    Text t = readText(m_path, m_memory.get());
    const Position pos = locate(t.lines, section, key);
    if (pos.keyLine >= 0) {
        const QString old = t.lines[pos.keyLine];
        const qsizetype eq = old.indexOf(QLatin1Char('='));
        const QString oldKey = (eq < 0 ? old : old.left(eq)).trimmed();
        // The key keeps its spelling from the file, and everything after its first '=' is replaced
        // by the encoded value.
        t.lines[pos.keyLine] = oldKey + QLatin1Char('=') + encodeValue(value);
    } else {
        const QString line = key.trimmed() + QLatin1Char('=') + encodeValue(value);
        if (pos.header >= 0) {
            // Inserted after the section's last non-blank line, ahead of the blank lines that
            // separate it from the next section.
            t.lines.insert(pos.end, line);
        } else {
            // A new section goes at the end of the file, separated from earlier text by one blank
            // line.
            if (!t.lines.isEmpty() && !t.lines.back().trimmed().isEmpty())
                t.lines.append(QString());
            t.lines.append(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
            t.lines.append(line);
        }
    }
    saveText(m_path, m_memory.get(), t);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::eraseKey(const QString &section, const QString &key)
{
    // An empty key is never a key line, so nothing is erased.
    if (key.trimmed().isEmpty())
        return false;
    const auto lock = lockFor(m_path, m_memory.get());
    Text t = readText(m_path, m_memory.get());
    const Position pos = locate(t.lines, section, key);
    // The key is absent, so the file is left unwritten.
    if (pos.keyLine < 0)
        return false;
    t.lines.removeAt(pos.keyLine);
    saveText(m_path, m_memory.get(), t);
    return true;
}

bool IniFile::eraseSection(const QString &section)
{
    const auto lock = lockFor(m_path, m_memory.get());
    Text t = readText(m_path, m_memory.get());
    // With an empty key, locate only finds the header.
    const Position pos = locate(t.lines, section, QString());
    if (pos.header < 0)
        return false;
    // Up to the next header, with the blank lines that followed the section.
    int end = pos.header + 1;
    // Unlike the end that locate reports, this range runs to the next header, so trailing comments
    // go as well.
    while (end < t.lines.size()) {
        QString name;
        if (sectionHeader(t.lines[end].trimmed(), name))
            break;
        ++end;
    }
    t.lines.erase(t.lines.begin() + pos.header, t.lines.begin() + end);
    saveText(m_path, m_memory.get(), t);
    return true;
}

} // namespace platform
