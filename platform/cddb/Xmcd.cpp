/*
 * Reads and writes xmcd entries. decodeXmcd turns the bytes into text. parseXmcd then takes
 * comment lines for offsets, disc length and revision, and collects keyword lines. It merges
 * repeated keywords in first-seen order through a seeded open-addressing table, then maps each
 * known keyword to a field and unescapes the free-text ones. buildXmcd does the reverse: it
 * escapes free text and lets writeKeyword cut long values into continuation lines, which parseXmcd
 * joins back. The only shared state is the hash seed, drawn once per process.
 */
#include "platform/cddb/Xmcd.h"

#include <QStringDecoder>
#include <QStringMatcher>

#include <QRandomGenerator>

#include <bit>
#include <limits>
#include <vector>

namespace platform {

namespace {

// trackIndex drops an index of 100 or more. Such a key starts with TTITLE or EXTT, so it is not
// kept in other either, and the lists cannot grow past 100.
constexpr int MaxTracks = 100; // TTITLE0 .. TTITLE99
// The line length writeKeyword aims at, with the keyword and "=" included.
constexpr int MaxLine = 256;

QString unescape(QStringView v)
{
    QString out;
    out.reserve(v.size());
    qsizetype from = 0;
    // A lone backslash at the very end stays as written, because an escape needs i + 1 < size.
    for (qsizetype i = v.indexOf(u'\\'); i >= 0 && i + 1 < v.size(); i = v.indexOf(u'\\', i)) {
        const QChar n = v[i + 1];
        const QChar to = n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n == u'\\' ? QChar(u'\\') : QChar();
        // An unknown escape such as \q is kept as written, backslash included.
        if (to.isNull()) {
            ++i;
            continue;
        }
        out.append(v.mid(from, i - from));
        out.append(to);
        // Searching on after the escaped character keeps the three characters \\n as a backslash
        // followed by "n", not a backslash and a newline.
        i += 2;
        from = i;
    }
    out.append(v.mid(from));
    return out;
}

QString escape(const QString &v)
{
    QString out;
    out.reserve(v.size() + 8);
    qsizetype from = 0;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        // This inverts unescape for its three escapes. A carriage return maps to nothing, which
        // matches parseXmcd removing every one.
        const char *with = c == u'\\' ? "\\\\" : c == u'\n' ? "\\n" : c == u'\t' ? "\\t" : c == u'\r' ? "" : nullptr;
        if (!with)
            continue;
        out.append(QStringView(v).mid(from, i - from));
        out.append(QLatin1String(with));
        from = i + 1;
    }
    out.append(QStringView(v).mid(from));
    return out;
}

// Blanks as the comment rules see them: ASCII white space.
bool asciiSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
}

bool asciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

qsizetype skipSpace(QStringView s, qsizetype i)
{
    while (i < s.size() && asciiSpace(s[i]))
        ++i;
    return i;
}

// The ASCII digits at i as a number (0 when it overflows, as the old readers gave); their end
// in end. False when no digit stands at i.
template <typename N>
bool digitsAt(QStringView s, qsizetype i, N &value, qsizetype &end)
{
    end = i;
    while (end < s.size() && asciiDigit(s[end]))
        ++end;
    if (end == i)
        return false;
    bool ok = false;
    // toULongLong fails beyond 64 bits. Both that case and a value too big for N give 0, but the
    // digits still count as found, so end moves past them.
    const quint64 n = s.mid(i, end - i).toULongLong(&ok);
    value = ok && n <= quint64(std::numeric_limits<N>::max()) ? N(n) : N(0);
    return true;
}

// "  Disc length: 123" -> 123 after the label (case ignored); -1 when the comment is not one.
int labelled(QStringView comment, QLatin1String label)
{
    const qsizetype at = skipSpace(comment, 0);
    if (!comment.mid(at).startsWith(label, Qt::CaseInsensitive))
        return -1;
    int value = 0;
    qsizetype end;
    // A number counts only when digits follow the label after optional blanks. "Disc length: about
    // 5" gives -1.
    return digitsAt(comment, skipSpace(comment, at + label.size()), value, end) ? value : -1;
}

// A hash of keywords for one parse: a seed per process keeps a server from choosing keywords
// that all fall together.
struct KeywordHash {
    size_t operator()(QStringView key) const
    {
        // The seed is drawn once, on the first call, and forced odd. Every parse in the process
        // shares it.
        static const quint64 seed = QRandomGenerator::global()->generate64() | 1;
        quint64 h = seed;
        for (const QChar c : key)
            h = (h ^ c.unicode()) * 0x100000001b3ULL;
        // Folding the high bits down makes the low bits, which parseXmcd's mask keeps, depend on
        // the whole hash.
        return size_t(h ^ (h >> 29));
    }
};

// A keyword: an ASCII letter, then ASCII letters, digits and "_", read in capitals. upper gets
// the capitals when the name has small letters; otherwise the name stands as it is.
bool keyword(QStringView name, QString &upper)
{
    // Only ASCII counts here. A name starting with a digit, or holding a blank or "-", is refused.
    if (name.isEmpty() || !((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'z')))
        return false;
    bool small = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            small = true;
        else if (!((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return false;
    }
    // upper stays null for an all-capital name. KeyLine::key() then points at the name itself, so
    // no copy is made.
    if (small)
        upper = name.toString().toUpper();
    return true;
}

// Index of a numbered keyword ("TTITLE12" -> 12), -1 when it is not one.
int trackIndex(const QString &key, QLatin1String prefix)
{
    // Leading zeros are accepted ("TTITLE05" is 5). An empty or non-numeric suffix, such as
    // "TTITLEX", gives -1.
    if (!key.startsWith(prefix) || key.size() == prefix.size())
        return -1;
    bool ok = false;
    const int n = key.mid(prefix.size()).toInt(&ok);
    if (!ok || n < 0 || n >= MaxTracks || !key.at(prefix.size()).isDigit())
        return -1;
    return n;
}

void ensureSize(QStringList &l, int n)
{
    while (l.size() < n)
        l.append(QString());
}

} // namespace

QStringList XmcdEntry::discIds() const
{
    QStringList out;
    // Empty pieces are dropped before trimming. A piece of blanks only therefore stays as an empty
    // id.
    for (const QString &id : discId.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(id.trimmed());
    return out;
}

QString decodeXmcd(QByteArrayView bytes)
{
    // Decoding is stateless over the whole input. One invalid sequence anywhere sets hasError, and
    // then every byte is read again as Latin-1, which cannot fail.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    // A leading byte-order mark is removed on the UTF-8 path only.
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

XmcdEntry parseXmcd(const QString &text)
{
    XmcdEntry e;
    QString dtitle;
    bool inOffsets = false;
    // The views point into text or withoutCr, and both outlive keyLines within this call.
    struct KeyLine {
        QStringView name; // the keyword as written
        QString upper;    // its capitals, when it has small letters
        QStringView value;
        QStringView key() const { return upper.isNull() ? name : QStringView(upper); }
    };
    std::vector<KeyLine> keyLines; // in file order

    // Carriage returns carry nothing (CRLF line ends, and stray ones).
    QString withoutCr;
    // The copy is made only when a carriage return is present. Otherwise the lines view the
    // caller's text directly.
    if (text.contains(u'\r')) {
        withoutCr = text;
        withoutCr.remove(u'\r');
    }
    const QStringView all = withoutCr.isNull() ? QStringView(text) : QStringView(withoutCr);
    // Using <= reads a final line that has no newline. After a trailing newline, an empty last
    // line is read and skipped as blank.
    for (qsizetype from = 0; from <= all.size();) {
        qsizetype nl = all.indexOf(u'\n', from);
        if (nl < 0)
            nl = all.size();
        const QStringView line = all.sliced(from, nl - from);
        from = nl + 1;
        if (line.startsWith(u'#')) {
            const QStringView c = line.sliced(1);
            e.comments.append(c.toString());
            static const QStringMatcher offsetsLabel(QStringLiteral("Track frame offsets"), Qt::CaseInsensitive);
            // A comment holding the offsets label starts the offset list. The comment lines after
            // it that hold only a number are the offsets.
            if (offsetsLabel.indexIn(c) >= 0) {
                inOffsets = true;
                continue;
            }
            if (inOffsets) {
                quint32 offset = 0;
                qsizetype end;
                const qsizetype at = skipSpace(c, 0);
                if (digitsAt(c, at, offset, end) && skipSpace(c, end) == c.size()) {
                    e.offsets.append(offset);
                    continue;
                }
                // The first line that is not a number ends the list. Blank comment lines before
                // the first offset are the exception and keep the list open. A line that ends the
                // list is still checked for a disc length or revision.
                inOffsets = c.trimmed().isEmpty() && e.offsets.isEmpty();
            }
            // Each labelled line overwrites the value, so the last one wins.
            if (const int n = labelled(c, QLatin1String("Disc length:")); n >= 0)
                e.discLength = n;
            if (const int n = labelled(c, QLatin1String("Revision:")); n >= 0)
                e.revision = n;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 refuses both a line with no "=" and a line starting with "=". The name is
        // trimmed, but the value keeps its blanks, because joined continuation values depend on
        // them.
        const QStringView name = eq > 0 ? line.first(eq).trimmed() : QStringView();
        QString upper;
        if (!keyword(name, upper))
            continue; // blank, or not an entry line
        keyLines.push_back({name, std::move(upper), line.sliced(eq + 1)});
    }

    // The lines of one keyword joined in file order, the keywords in the order first seen.
    QList<QPair<QString, QString>> raw;
    raw.reserve(qsizetype(keyLines.size()));
    // Keyword -> its place in raw + 1 (0: free), open addressing: no allocation per keyword.
    std::vector<qsizetype> rawAt(std::bit_ceil(keyLines.size() * 2 + 2), 0);
    const size_t mask = rawAt.size() - 1;
    for (const KeyLine &l : keyLines) {
        const QStringView key = l.key();
        // Continuation lines follow their first line: most lines need no look-up.
        if (!raw.isEmpty() && raw.back().first == key) {
            raw.back().second += l.value;
            continue;
        }
        size_t slot = KeywordHash()(key) & mask;
        // Linear probing: step to the next slot, wrapping through the mask, until the key or a
        // free slot turns up. A free slot always exists because there are more than twice as many
        // slots as lines.
        while (rawAt[slot] != 0 && raw[rawAt[slot] - 1].first != key)
            slot = (slot + 1) & mask;
        if (rawAt[slot] != 0) {
            // A keyword seen earlier, but not just before, still joins its first value. TTITLE0
            // lines split around other keywords therefore combine in file order.
            raw[rawAt[slot] - 1].second += l.value;
            continue;
        }
        raw.append({key.toString(), l.value.toString()});
        rawAt[slot] = raw.size();
    }

    for (const auto &kv : raw) {
        const QString &key = kv.first;
        const QString &value = kv.second;
        int n;
        // Id, year, genre and play order are trimmed. The free-text keywords are unescaped but
        // keep their blanks.
        if (key == QLatin1String("DISCID"))
            e.discId = value.trimmed();
        else if (key == QLatin1String("DTITLE"))
            dtitle = unescape(value);
        else if (key == QLatin1String("DYEAR"))
            e.year = value.trimmed();
        else if (key == QLatin1String("DGENRE"))
            e.genre = value.trimmed();
        else if (key == QLatin1String("EXTD"))
            e.extd = unescape(value);
        else if (key == QLatin1String("PLAYORDER"))
            e.playOrder = value.trimmed();
        else if ((n = trackIndex(key, QLatin1String("TTITLE"))) >= 0) {
            ensureSize(e.trackTitles, n + 1);
            e.trackTitles[n] = unescape(value);
        } else if ((n = trackIndex(key, QLatin1String("EXTT"))) >= 0) {
            ensureSize(e.extt, n + 1);
            e.extt[n] = unescape(value);
        } else if (!key.startsWith(QLatin1String("TTITLE")) && !key.startsWith(QLatin1String("EXTT")))
            e.other.append({key, value});
    }
    // Both lists are padded to the longer one. An entry with only EXTT5 still gets six empty
    // titles.
    ensureSize(e.trackTitles, int(e.extt.size()));
    ensureSize(e.extt, int(e.trackTitles.size()));

    // The split is at the first " / ". "Artist / Best Of / Live" gives the artist "Artist" and the
    // title "Best Of / Live".
    const qsizetype sep = dtitle.indexOf(QLatin1String(" / "));
    if (sep >= 0) {
        e.artist = dtitle.left(sep).trimmed();
        e.title = dtitle.mid(sep + 3).trimmed();
    } else {
        e.artist = e.title = dtitle.trimmed();
    }
    return e;
}

namespace {

// Writes KEY=value over as many lines as needed, never splitting an escape or a surrogate pair.
void writeKeyword(QString &out, const QString &key, const QString &value)
{
    // room is the number of value characters per line after "KEY=", and the floor of 16 keeps it
    // positive for a very long keyword. For example, "TTITLE12" leaves 256 - 8 - 1 = 247.
    const qsizetype room = qMax<qsizetype>(MaxLine - key.size() - 1, 16);
    qsizetype pos = 0;
    // The do-while writes one "KEY=" line even for an empty value, so every keyword buildXmcd
    // passes appears at least once.
    do {
        qsizetype end = qMin(value.size(), pos + room);
        if (end < value.size()) {
            // Backing off by one keeps a surrogate pair together on the next line.
            if (value.at(end - 1).isHighSurrogate())
                --end;
            // Do not end a line between a backslash and the character it escapes.
            qsizetype slashes = 0;
            for (qsizetype i = end - 1; i >= pos && value.at(i) == QLatin1Char('\\'); --i)
                ++slashes;
            // An odd run of backslashes at the cut means the last one opens an escape, so it moves
            // to the next line. An even run is made of complete pairs and may end the line.
            if (slashes % 2 == 1)
                --end;
        }
        out.append(key).append(u'=').append(QStringView(value).mid(pos, end - pos)).append(u'\n');
        pos = end;
    } while (pos < value.size());
}

} // namespace

QString buildXmcd(const XmcdEntry &e)
{
    QString out;
    // Parsed comments are written back as they are. The offsets, length and revision fields are
    // written only when there are no comments.
    if (!e.comments.isEmpty()) {
        for (const QString &c : e.comments)
            out += QLatin1Char('#') + c + QLatin1Char('\n');
    } else {
        out += QLatin1String("# xmcd\n#\n");
        if (!e.offsets.isEmpty()) {
            out += QLatin1String("# Track frame offsets:\n");
            for (quint32 o : e.offsets)
                out += QStringLiteral("#\t%1\n").arg(o);
            out += QLatin1String("#\n");
        }
        if (e.discLength >= 0)
            out += QStringLiteral("# Disc length: %1 seconds\n#\n").arg(e.discLength);
        if (e.revision >= 0)
            out += QStringLiteral("# Revision: %1\n#\n").arg(e.revision);
    }
    writeKeyword(out, QStringLiteral("DISCID"), e.discId);
    // Equal artist and title are written once, which is the form parseXmcd reads from a DTITLE
    // without " / ". When that text itself holds " / ", the joined form is written instead.
    const QString dtitle = e.artist == e.title && !e.artist.contains(QLatin1String(" / "))
        ? e.title
        : e.artist + QLatin1String(" / ") + e.title;
    writeKeyword(out, QStringLiteral("DTITLE"), escape(dtitle));
    writeKeyword(out, QStringLiteral("DYEAR"), e.year);
    writeKeyword(out, QStringLiteral("DGENRE"), e.genre);
    for (int i = 0; i < e.trackTitles.size(); ++i)
        writeKeyword(out, QStringLiteral("TTITLE%1").arg(i), escape(e.trackTitles[i]));
    writeKeyword(out, QStringLiteral("EXTD"), escape(e.extd));
    // EXTT lines follow the count of track titles, so extt entries beyond it are not written.
    for (int i = 0; i < e.trackTitles.size(); ++i)
        writeKeyword(out, QStringLiteral("EXTT%1").arg(i),
                     escape(i < e.extt.size() ? e.extt[i] : QString()));
    writeKeyword(out, QStringLiteral("PLAYORDER"), e.playOrder);
    // Other keywords are written without escaping, because parseXmcd stored their values raw.
    for (const auto &kv : e.other)
        writeKeyword(out, kv.first, kv.second);
    return out;
}

} // namespace platform
