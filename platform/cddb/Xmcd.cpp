#include "platform/cddb/Xmcd.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace platform {

namespace {

constexpr int MaxTracks = 100; // TTITLE0 .. TTITLE99
constexpr int MaxLine = 256;

QString unescape(const QString &v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v[i + 1];
            if (n == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
            if (n == QLatin1Char('t')) { out += QLatin1Char('\t'); ++i; continue; }
            if (n == QLatin1Char('\\')) { out += QLatin1Char('\\'); ++i; continue; }
        }
        out += c;
    }
    return out;
}

QString escape(const QString &v)
{
    QString out;
    out.reserve(v.size());
    for (const QChar c : v) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            continue;
        else
            out += c;
    }
    return out;
}

// Index of a numbered keyword ("TTITLE12" -> 12), -1 when it is not one.
int trackIndex(const QString &key, QLatin1String prefix)
{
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
    for (const QString &id : discId.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(id.trimmed());
    return out;
}

QString decodeXmcd(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

XmcdEntry parseXmcd(const QString &text)
{
    static const QRegularExpression lengthRe(QStringLiteral("^\\s*Disc length:\\s*(\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression revisionRe(QStringLiteral("^\\s*Revision:\\s*(\\d+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression offsetRe(QStringLiteral("^\\s*(\\d+)\\s*$"));
    static const QRegularExpression keywordRe(QStringLiteral("^[A-Z][A-Z0-9_]*$"));

    XmcdEntry e;
    QString dtitle;
    bool inOffsets = false;
    QList<QPair<QString, QString>> raw; // keyword, joined raw value, in first-seen order
    QHash<QString, qsizetype> rawAt;    // keyword -> its place in raw: each line costs the same
    auto rawAppend = [&](const QString &key, const QString &value) {
        const auto at = rawAt.constFind(key);
        if (at != rawAt.cend()) {
            raw[*at].second += value;
            return;
        }
        rawAt.insert(key, raw.size());
        raw.append({key, value});
    };

    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r')); // CRLF line ends, and stray carriage returns carry nothing
        if (line.startsWith(QLatin1Char('#'))) {
            const QString c = line.mid(1);
            e.comments.append(c);
            if (c.contains(QLatin1String("Track frame offsets"), Qt::CaseInsensitive)) {
                inOffsets = true;
                continue;
            }
            if (inOffsets) {
                const QRegularExpressionMatch m = offsetRe.match(c);
                if (m.hasMatch()) {
                    e.offsets.append(m.captured(1).toUInt());
                    continue;
                }
                inOffsets = c.trimmed().isEmpty() && e.offsets.isEmpty();
            }
            QRegularExpressionMatch m = lengthRe.match(c);
            if (m.hasMatch())
                e.discLength = m.captured(1).toInt();
            m = revisionRe.match(c);
            if (m.hasMatch())
                e.revision = m.captured(1).toInt();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq > 0 ? line.left(eq).trimmed().toUpper() : QString();
        if (!keywordRe.match(key).hasMatch())
            continue; // blank, or not an entry line
        rawAppend(key, line.mid(eq + 1));
    }

    for (const auto &kv : raw) {
        const QString &key = kv.first;
        const QString &value = kv.second;
        int n;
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
    ensureSize(e.trackTitles, int(e.extt.size()));
    ensureSize(e.extt, int(e.trackTitles.size()));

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
    const qsizetype room = qMax<qsizetype>(MaxLine - key.size() - 1, 16);
    qsizetype pos = 0;
    do {
        qsizetype end = qMin(value.size(), pos + room);
        if (end < value.size()) {
            if (value.at(end - 1).isHighSurrogate())
                --end;
            // Do not end a line between a backslash and the character it escapes.
            qsizetype slashes = 0;
            for (qsizetype i = end - 1; i >= pos && value.at(i) == QLatin1Char('\\'); --i)
                ++slashes;
            if (slashes % 2 == 1)
                --end;
        }
        out += key + QLatin1Char('=') + value.mid(pos, end - pos) + QLatin1Char('\n');
        pos = end;
    } while (pos < value.size());
}

} // namespace

QString buildXmcd(const XmcdEntry &e)
{
    QString out;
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
    const QString dtitle = e.artist == e.title && !e.artist.contains(QLatin1String(" / "))
        ? e.title
        : e.artist + QLatin1String(" / ") + e.title;
    writeKeyword(out, QStringLiteral("DTITLE"), escape(dtitle));
    writeKeyword(out, QStringLiteral("DYEAR"), e.year);
    writeKeyword(out, QStringLiteral("DGENRE"), e.genre);
    for (int i = 0; i < e.trackTitles.size(); ++i)
        writeKeyword(out, QStringLiteral("TTITLE%1").arg(i), escape(e.trackTitles[i]));
    writeKeyword(out, QStringLiteral("EXTD"), escape(e.extd));
    for (int i = 0; i < e.trackTitles.size(); ++i)
        writeKeyword(out, QStringLiteral("EXTT%1").arg(i),
                     escape(i < e.extt.size() ? e.extt[i] : QString()));
    writeKeyword(out, QStringLiteral("PLAYORDER"), e.playOrder);
    for (const auto &kv : e.other)
        writeKeyword(out, kv.first, kv.second);
    return out;
}

} // namespace platform
