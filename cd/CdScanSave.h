#pragma once
// Storing what the disc scan window shows into the audio catalogue: band, genre, album, the
// disc's own fields, its track rows, the songs and their links. Kept apart from the window so
// it can be checked on a catalogue without one.
#include <QList>
#include <QString>
#include <QVariant>

namespace platform::db {
class TSession;
}

namespace disc {

struct TScanTrack {
    QString Number; // the number cell
    QString Title;
    QString Time; // "mm:ss"
};

struct TScanDisc {
    QVariant DiscID;  // the disc whose tracks are replaced
    QVariant BandID;  // a band chosen from the list; null: found or added by BandText
    QString BandText;
    QVariant GenreID; // likewise for the genre
    QString GenreText;
    QString AlbumText; // empty: no album
    QString CddbID;
    QString Title;
    QString Year;
    QString Time;
    QList<TScanTrack> Tracks;
};

// The band (or genre) list of the scan window: rows (key, name) with a name, in dictionary order
// of the name.
QList<QVariantList> ScanBands(platform::db::TSession &session);
QList<QVariantList> ScanGenres(platform::db::TSession &session);

// Texts are cut to their column's size before they are looked up, so what was stored is found
// again. Everything happens in one transaction: on an error (EDatabaseError) nothing changed.
void SaveScannedDisc(platform::db::TSession &session, const TScanDisc &disc);

} // namespace disc
