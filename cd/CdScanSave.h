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

// A box of the scan window whose text the catalogue cannot keep as it is: longer than its
// column (Width), or a year that is no number (Width 0).
struct TScanTooLong {
    QString Box; // the label's name: "lblBands", "lblGenre", "lblAlbum", "lblDisc", "lblCDDB", "lblTime", "lblYear";
                 // empty for a track
    int Track = 0;       // 1-based, for a track's title or time
    bool TrackTime = false;
    int Length = 0, Width = 0;
};
// Every text of the disc that would not be stored whole; none: it can be saved.
QList<TScanTooLong> ScanTextsTooLong(const TScanDisc &disc);

// Texts are stored trimmed, whole: a disc with a text ScanTextsTooLong names is refused
// (std::invalid_argument) before anything is written. Everything happens in one transaction: on
// an error (EDatabaseError) nothing changed.
void SaveScannedDisc(platform::db::TSession &session, const TScanDisc &disc);

} // namespace disc
