#pragma once
// The rules of the audio catalogue that need no window: the filter record and its WHERE
// clause, the list and track queries, the track list's side filter, the sortable fields of the
// list, the column layout's names, new disc numbers and the statements of the song picker, the
// album editor and the disc editor's track removal.
#include "kit/filter/FilterTable.h"
#include "kit/filter/ListStatement.h"
#include "kit/grid/GridLayout.h"
#include "kit/listwindow/ListOrder.h"
#include "platform/db/Filter.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform::db {
class TSession;
}

namespace disc {

using kit::TFltCond;
using kit::TSqlPart;

// The name sizes of the song, album and band tables, which a typed or scanned name is held to.
inline constexpr int kSongSize = 150;
inline constexpr int kAlbumSize = 60;
inline constexpr int kBandSize = 50;

// The audio filter record, in the order of its conditions.
struct TCdFltRec {
    TFltCond Band, Album, Publisher, Genre, State, Place;
    QString Position; // no flag of its own
    TFltCond Param;   // the parameter's id as decimal text
    QString ParamValue;
    TFltCond Name; // not set when empty
};

// The audio filter's conditions: the filter window's rows, the record's fields, the SQL.
const kit::TFilterTable<TCdFltRec> &CdFilterTable();

// Every condition back to "not set": not negated, the "all" text (the name, the position and
// the parameter value empty).
void ResetCdFilter(TCdFltRec &rec, const QString &fltrAllText);

// " Where ..." with one conjunct per set condition (empty when none is set); anySet tells
// whether a condition took part.
TSqlPart BuildCdWhere(const TCdFltRec &rec, const QString &fltrAllText, bool *anySet = nullptr);

// The list's statement: no base condition, its first order.
const kit::TListStatement &CdListStatement();
// The tracks of all discs (the contents page filters it to the current disc).
QStringList ContentsLines();

// The track list of a disc, and of one side of it when side is 1 or 2.
platform::db::TFilterExpr TrackFilter(const QVariant &discId, int side);

// The list's sortable fields; bare names that several joined tables have sort by the disc's
// column.
kit::TOrderFields CdOrderFields(const QStringList &listFieldNames);

// The names under which the list's column layout is stored.
const kit::TGridLayoutNames &CdLayoutNames();

// The greatest all-digit disc number (kit::NextNumber gives the next one).
QString MaxDiscNumberSql();

// The song picker. The band list (name, key); a band's songs or albums (ID, Name; the band bound
// as :band); the title list's empty shape before a band is chosen.
QString PickerBandsSql();
QString PickerTitlesSql(bool albums);
QString PickerNoTitlesSql();
// Adds a song (or an album) with its link to the band, both or neither; the new key.
qint64 AddBandTitle(platform::db::TSession &session, qint64 band, const QString &name, bool album);
// Puts a song on an album under a band; false, writing nothing, when it is there already.
bool AddSongToAlbum(platform::db::TSession &session, qint64 song, const QVariant &album, qint64 band);
// Whether the disc has the song already.
bool SongOnDisc(platform::db::TSession &session, const QVariant &disc, const QVariant &song);
// Puts a song on a disc; false, writing nothing, when it is there already.
bool AddSongToDisc(platform::db::TSession &session, const QVariant &disc, const QVariant &song);
// Puts the album's songs that the disc lacks on it, in the album's order (numbered first, then as
// entered), all or none; the album's last song, null for an album without songs.
QVariant AddAlbumToDisc(platform::db::TSession &session, const QVariant &disc, qint64 album);

// The album editor. An album's songs (Songs.*, BandID, AlbumID, Number; the album bound as
// :AlbumID), by number, then title.
QStringList AlbumSongsLines();
// Takes a song off an album (under its band; a null band matches a link without one), or gives
// it a number there.
void RemoveAlbumSong(platform::db::TSession &session, const QVariant &song, const QVariant &album, const QVariant &band);
void NumberAlbumSong(platform::db::TSession &session, const QVariant &song, const QVariant &album, const QVariant &band,
                     int number);
// Takes a track off a disc; the song stays in the reference lists.
void RemoveTrack(platform::db::TSession &session, const QVariant &song, const QVariant &disc);

// The reference lists. Every song with its bands (BandID, SongID, Song, Time, Comment, Year;
// a song of no band once with a null band), by band, then title; the albums of every band
// (AlbumID, Album, Year, Time, BandID), once per band.
QStringList BandSongsLines();
QStringList BandAlbumsLines();
// The songs of an album that are on no other album (they go with it) and the discs that hold
// one of them.
struct TAlbumOwnSongs {
    int Songs = 0, Discs = 0;
};
TAlbumOwnSongs AlbumOwnSongs(platform::db::TSession &session, qint64 album);

// The tracks of a song and the discs they are on: they go when the song goes.
struct TSongTracks {
    int Tracks = 0, Discs = 0;
};
TSongTracks SongTracks(platform::db::TSession &session, qint64 song);

} // namespace disc
