#pragma once
// CDDB entries in the xmcd text format, read and written.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace platform {

// A CDDB entry in the xmcd format.
//
// Keyword lines "KEY=value" may repeat: the values of one keyword are joined (continuation
// lines). DTITLE, TTITLEn, EXTD and EXTTn know the escapes \n, \t and \\. DTITLE holds
// "artist / title"; without " / " the artist and the title are the same text. Lines starting
// with "#" are comments; the track frame offsets, the disc length and the revision are read
// from them.
struct XmcdEntry {
    QStringList comments;        // every comment line without its "#", in order
    QList<quint32> offsets;      // from "# Track frame offsets:"
    int discLength = -1;         // "# Disc length: N seconds"; -1 when not given
    int revision = -1;           // "# Revision: N"; -1 when not given
    QString discId;              // DISCID as written (several ids are separated by ",")
    QString artist, title;       // DTITLE split at the first " / "
    QString year;                // DYEAR
    QString genre;               // DGENRE
    QStringList trackTitles;     // TTITLEn; a title never given is empty
    QString extd;                // EXTD
    QStringList extt;            // EXTTn, as many as trackTitles
    QString playOrder;           // PLAYORDER
    QList<QPair<QString, QString>> other; // other keywords, joined like the rest, in order

    int trackCount() const { return int(trackTitles.size()); }
    QStringList discIds() const;
    bool operator==(const XmcdEntry &o) const = default;
};

// Bytes of an entry as text: UTF-8 when the whole entry is valid UTF-8, otherwise Latin-1.
QString decodeXmcd(QByteArrayView bytes);
// Parses an entry (LF or CRLF lines). Track numbers above 99 are ignored.
XmcdEntry parseXmcd(const QString &text);
inline XmcdEntry parseXmcd(const QByteArray &bytes) { return parseXmcd(decodeXmcd(bytes)); }
// Writes an entry: the comments as they are (or, when there are none, the standard header from
// offsets, disc length and revision), then every keyword once per line, a long value over
// several lines of at most 256 characters. LF line ends.
QString buildXmcd(const XmcdEntry &entry);

} // namespace platform
