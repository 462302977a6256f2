/*
 * Checks and saves a disc read by the scanner. ScanTextsTooLong lists every text longer than its
 * column, and SaveScannedDisc refuses to write while that list is not empty. The save finds or
 * adds the band, genre and album, rewrites the disc's row, then rebuilds its tracks from scratch:
 * each track reuses a song of the band or one the disc already had with the same title, or adds a
 * new song. Songs the disc dropped that nothing else refers to are deleted, all inside one
 * transaction. ScanBands and ScanGenres give the key and name lists the scan dialog chooses from.
 */
#include "cd/CdScanSave.h"

#include "cd/CdLogic.h"

#include "platform/db/Collation.h"
#include "platform/db/Db.h"
#include "platform/db/Statement.h"

#include <algorithm>
#include <stdexcept>


namespace disc {

using platform::db::TSession;
using platform::db::TTransaction;

namespace {

// Column sizes of the audio schema.
constexpr int kGenreSize = 15;
constexpr int kDiscNameSize = 100;
constexpr int kDiscTimeSize = 5;
constexpr int kSongTimeSize = 6;
constexpr int kAlbumTrackTimeSize = 5;
constexpr int kTrackTimeSize = 6;

// The largest value of a signed 16-bit integer.
constexpr int kYearMax = 32767; // a small number

// Empty text is stored as NULL rather than ''.
QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A year field is a small number; anything else is left empty.
QVariant yearValue(const QString &text)
{
    bool ok = false;
    const int y = text.trimmed().toInt(&ok);
    return ok ? QVariant(y) : QVariant();
}

// The row whose text column equals the value, or a new one holding it.
QVariant findOrAdd(TSession &s, const QString &table, const QString &key, const QString &column,
                   const QString &value)
{
    // Exact match on the column; among duplicates the lowest key wins. Otherwise a new row is
    // inserted and its new key returned.
    const QVariant found =
        s.SelectValue(QStringLiteral("select \"%1\" from \"%2\" where \"%3\" = ? order by 1 limit 1").arg(key, table, column),
                      {value});
    if (!found.isNull())
        return found;
    return s.InsertSQL(QStringLiteral("insert into \"%1\"(\"%2\") values (?)").arg(table, column), {value});
}

} // namespace

namespace {

// Pairs of key and name, names that are null left out, in dictionary order of the name.
QList<QVariantList> namedKeys(TSession &s, const char *table, const char *key, const char *name)
{
    const QString column = platform::db::quoteIdent(QLatin1String(name));
    return s.SelectRows(QStringLiteral("select %1, %2 from %3 where %2 is not null order by %4")
                            .arg(platform::db::quoteIdent(QLatin1String(key)), column,
                                 platform::db::quoteIdent(QLatin1String(table)), platform::db::dictionaryOrder(column)));
}

} // namespace

// Each entry carries the label of the field (empty for a track), the track number (0 for a
// disc-level text, else 1-based), whether the track's time is meant, the length found and the
// allowed width.
QList<TScanTooLong> ScanTextsTooLong(const TScanDisc &d)
{
    QList<TScanTooLong> out;
    auto check = [&](const char *box, const QString &text, int width, bool trimmed = true) {
        const QString t = trimmed ? text.trimmed() : text;
        if (t.size() > width)
            out.append({QLatin1String(box), 0, false, int(t.size()), width});
    };
    // Band and genre texts are checked only when no existing one was chosen, since only then is
    // the text stored.
    if (d.BandID.isNull())
        check("lblBands", d.BandText, kBandSize);
    if (d.GenreID.isNull())
        check("lblGenre", d.GenreText, kGenreSize);
    check("lblAlbum", d.AlbumText, kAlbumSize);
    check("lblDisc", d.Title, kDiscNameSize, false); // stored as typed
    check("lblCDDB", d.CddbID, 10);
    check("lblTime", d.Time, kDiscTimeSize);
    if (const QString y = d.Year.trimmed(); !y.isEmpty()) {
        bool ok = false;
        const int n = y.toInt(&ok);
        // An unparsable or out-of-range year is reported with width 0.
        if (!ok || n < 0 || n > kYearMax)
            out.append({QStringLiteral("lblYear"), 0, false, int(y.size()), 0});
    }
    // With an album, a track's time goes into the album's list too, which keeps less.
    const int timeWidth = d.AlbumText.trimmed().isEmpty() ? std::min(kSongTimeSize, kTrackTimeSize)
                                                          : std::min({kSongTimeSize, kTrackTimeSize, kAlbumTrackTimeSize});
    for (int i = 0; i < d.Tracks.size(); ++i) {
        const QString title = d.Tracks[i].Title.trimmed(), time = d.Tracks[i].Time.trimmed();
        if (title.size() > kSongSize)
            out.append({QString(), i + 1, false, int(title.size()), kSongSize});
        if (time.size() > timeWidth)
            out.append({QString(), i + 1, true, int(time.size()), timeWidth});
    }
    return out;
}

QList<QVariantList> ScanBands(TSession &s) { return namedKeys(s, "Bands", "BandID", "Band"); }

QList<QVariantList> ScanGenres(TSession &s) { return namedKeys(s, "Genres", "GenreID", "Name"); }

// A disc without an id is left alone; the length check throws before the transaction opens, so
// nothing is written.
void SaveScannedDisc(TSession &s, const TScanDisc &d)
{
    if (d.DiscID.isNull())
        return;
    if (!ScanTextsTooLong(d).isEmpty())
        throw std::invalid_argument("a text of the disc is longer than the catalogue keeps");
    // Everything below is committed only at the end; an exception leaves it uncommitted.
    TTransaction tr(s);

    // A chosen band id wins; otherwise the trimmed text is found or added; empty text leaves the
    // disc's songs without a band.
    QVariant band = d.BandID;
    const QString bandText = d.BandText.trimmed();
    if (band.isNull() && !bandText.isEmpty())
        band = findOrAdd(s, QStringLiteral("Bands"), QStringLiteral("BandID"), QStringLiteral("Band"), bandText);

    QVariant genre = d.GenreID;
    const QString genreText = d.GenreText.trimmed();
    if (genre.isNull() && !genreText.isEmpty())
        genre = findOrAdd(s, QStringLiteral("Genres"), QStringLiteral("GenreID"), QStringLiteral("Name"), genreText);

    // An album of that name counts only when it is the band's own; looking at every album of the
    // name (not just the first) keeps a second save from adding the band's album again.
    QVariant album;
    const QString albumText = d.AlbumText.trimmed();
    if (!albumText.isEmpty()) {
        if (!band.isNull())
            album = s.SelectValue(QStringLiteral("select a.AlbumID from Albums a join Cr_ABands l on l.AlbumID = a.AlbumID "
                                                 "where a.Album = ? and l.BandID = ? order by a.AlbumID limit 1"),
                                  {albumText, band});
        else // without a band only an album of no band is the same one
            album = s.SelectValue(QStringLiteral("select AlbumID from Albums where Album = ? and AlbumID not in "
                                                 "(select AlbumID from Cr_ABands) order by AlbumID limit 1"),
                                  {albumText});
        if (album.isNull()) {
            // A new album takes the disc's year and is linked to the band when there is one.
            album = s.InsertSQL(QStringLiteral("insert into Albums(Album, \"Year\") values (?, ?)"), {albumText, yearValue(d.Year)});
            if (!band.isNull())
                s.ExecSQL(QStringLiteral("insert into Cr_ABands(AlbumID, BandID) values (?, ?)"), {album, band});
        }
    }

    // The disc's name is stored untrimmed, as the length check assumed; the band is not a column
    // of CD and lives only in the song links.
    s.ExecSQL(QStringLiteral("update CD set GenreID = ?, CDDBSN = ?, Name = ?, \"Year\" = ?, \"Time\" = ? where DiscID = ?"),
              {genre, orNull(d.CddbID.trimmed()), orNull(d.Title), yearValue(d.Year), orNull(d.Time.trimmed()), d.DiscID});

    // The disc's songs so far, in track order. Without a band they are the only place a title
    // can be found again; with one, those of no band are taken over rather than doubled.
    QList<QVariant> own;
    {
        const QString ownSql = band.isNull()
                                   ? QStringLiteral("select SongID from Cr_CD where DiscID = ? order by Number, SongID")
                                   : QStringLiteral("select SongID from Cr_CD where DiscID = ? and SongID not in "
                                                    "(select SongID from Cr_Bands) order by Number, SongID");
        for (const QVariantList &row : s.SelectRows(ownSql, {d.DiscID}))
            own << row.value(0);
    }
    // own shrinks as tracks claim its songs; before keeps the full list for the cleanup at the
    // end.
    const QList<QVariant> before = own;
    // All tracks are deleted and reinserted, so the scanned order becomes the disc's order.
    s.ExecSQL(QStringLiteral("delete from Cr_CD where DiscID = ?"), {d.DiscID});

    int number = 0;
    for (const TScanTrack &t : d.Tracks) {
        ++number;
        const QString title = t.Title.trimmed();
        const QString time = t.Time.trimmed();
        QVariant song;
        // A song of the band with the exact title is reused first.
        if (!band.isNull())
            song = s.SelectValue(QStringLiteral("select SongID from Songs where Song = ? and SongID in "
                                                "(select SongID from Cr_Bands where BandID = ?) order by 1 limit 1"),
                                 {title, band});
        if (song.isNull()) {
            // Falls back to the disc's own songs, matching by exact stored title; each match is
            // taken out so two tracks of one title get two songs.
            for (qsizetype i = 0; i < own.size(); ++i)
                if (s.SelectValue(QStringLiteral("select Song from Songs where SongID = ?"), {own[i]}).toString() == title) {
                    song = own.takeAt(i); // each of them stands for one track only
                    break;
                }
        }
        if (song.isNull()) {
            song = s.InsertSQL(QStringLiteral("insert into Songs(Song, \"Time\", \"Year\") values (?, ?, ?)"),
                               {title, orNull(time), yearValue(d.Year)});
        }
        // An album link needs both album and band. The track's own number is used when it parses,
        // e.g. "07" gives 7; otherwise its position on the disc.
        if (!album.isNull() && !band.isNull()
            && s.SelectValue(QStringLiteral("select count(*) from Cr_Albums where SongID = ? and AlbumID = ? and BandID = ?"),
                             {song, album, band})
                       .toInt()
                   == 0) {
            bool ok = false;
            const int n = t.Number.trimmed().toInt(&ok);
            s.ExecSQL(QStringLiteral("insert into Cr_Albums(SongID, AlbumID, BandID, Number, \"Time\") values (?, ?, ?, ?, ?)"),
                      {song, album, band, ok ? QVariant(n) : QVariant(number), orNull(time)});
        }
        // Every scanned track goes on side '1'.
        s.ExecSQL(QStringLiteral("insert into Cr_CD(Number, SongID, Side, DiscID, \"Time\") values (?, ?, '1', ?, ?)"),
                  {number, song, d.DiscID, orNull(time)});
        if (!band.isNull()
            && s.SelectValue(QStringLiteral("select count(*) from Cr_Bands where SongID = ? and BandID = ?"), {song, band}).toInt()
                   == 0)
            s.ExecSQL(QStringLiteral("insert into Cr_Bands(SongID, BandID) values (?, ?)"), {song, band});
    }
    // A song the disc had and no longer has, with no band and on no album, is seen nowhere.
    for (const QVariant &id : before)
        s.ExecSQL(QStringLiteral("delete from Songs where SongID = ? and SongID not in (select SongID from Cr_CD) and "
                                 "SongID not in (select SongID from Cr_Bands) and SongID not in (select SongID from Cr_Albums)"),
                  {id});
    // Only here do the deletes and inserts above become permanent.
    tr.Commit();
}

} // namespace disc
