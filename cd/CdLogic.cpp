/*
 * Builds the audio catalogue's SQL and the small writes and counts that need no window. The filter
 * table ties each row of the filter window to a field of TCdFltRec, to the SQL conjunct for it and
 * to the values bound to its placeholders. ResetCdFilter and BuildCdWhere both walk that one table
 * through kit helpers, so a new condition is one new entry. The list, track, picker and reference
 * queries are handed back as statements or lines for the windows to run. The remaining functions
 * read or write the link tables Cr_CD, Cr_Albums, Cr_Bands and Cr_ABands through a TSession; the
 * ones with several writes wrap them in a TTransaction.
 */
#include "cd/CdLogic.h"

#include "kit/catalogue/CatalogueData.h"
#include "platform/db/Collation.h"
#include "platform/db/Connection.h"
#include "platform/db/Session.h"

namespace disc {

using namespace Qt::StringLiterals;

using kit::LikeContains;
using kit::LikeStarts;
using platform::db::TFilterExpr;

// The table is a function-local static: it is built on the first call and every later call,
// including ResetCdFilter and BuildCdWhere, gets the same object. Each entry's Bind must return
// exactly as many values as its SQL has placeholders, in the order they appear.
const kit::TFilterTable<TCdFltRec> &CdFilterTable()
{
    using R = TCdFltRec;
    using kit::TCondKind;
    // The shared binder of the entries whose SQL has a single placeholder (album, publisher,
    // genre, state).
    const auto contains = kit::BindContains;
    // "Not" of a disc-level test: no track, place or value of the disc matches; of a reference:
    // the disc's publisher (genre, state) does not match.
    static const kit::TFilterTable<R> table{
        {.View = kit::NamesOf("chkBands", "lblBands", "cmbBands", "Исполнитель", "Bands", "BandID, Band"),
         .Cond = &R::Band,
         .Plain = u" CD.DiscID in (Select DiscID From Cr_CD Where SongID in (Select SongID From Cr_Bands Where BandID "
                  "in (Select BandID From Bands Where Band Like ? Escape '\\')))"_s,
         .Bind = [](const R &, const TFltCond &c) -> QVariantList { return {kit::LikeStartsEscaped(c, c.CondText)}; }},
        {.View = kit::NamesOf("chkAlbum", "lblAlbum", "cmbAlbum", "Альбом", "Albums", "AlbumID, Album"),
         .Cond = &R::Album,
         .Plain = u" CD.DiscID in (Select DiscID From Cr_CD Where SongID in (Select SongID From Cr_Albums Where "
                  "AlbumID in (Select AlbumID From Albums Where Album Like ?)))"_s,
         .Bind = contains},
        {.View = kit::NamesOf("chkPublish", "lblPublish", "cmbPublish", "Издатель", "Publisher", "ID, Name"),
         .Cond = &R::Publisher,
         .Plain = u" CD.PublisherID in (Select ID From Publisher Where Name Like ?)"_s,
         .Negated = u" CD.PublisherID in (Select ID From Publisher Where Not Name Like ?)"_s,
         .Bind = contains},
        {.View = kit::NamesOf("chkGenre", "lblGenre", "cmbGenre", "Стиль", "Genres", "GenreID, Name"),
         .Cond = &R::Genre,
         .Plain = u" CD.GenreID in (Select GenreID From Genres Where Genres.Name Like ?)"_s,
         .Negated = u" CD.GenreID in (Select GenreID From Genres Where Genres.Name Not Like ?)"_s,
         .Bind = contains},
        {.View = kit::NamesOf("chkState", "lblState", "cmbState", "Состояние", "States", "ID, Name"),
         .Cond = &R::State,
         .Plain = u" CD.StateID in (Select ID From States Where Name Like ?)"_s,
         .Negated = u" CD.StateID in (Select ID From States Where Not Name Like ?)"_s,
         .Bind = contains},
        {.View = {.Check = u"chkPlace"_s, .Label = u"lblPlace"_s, .Field = u"cmbPlace"_s, .Text = u"Местоположение"_s,
                  .Kind = TCondKind::Place, .Table = u"Places"_s, .Fields = u"Place, Place"_s,
                  .Where = u"WHERE Place IS NOT NULL GROUP BY Place"_s, .Extra = u"ePlace"_s},
         .Cond = &R::Place,
         .Plain = u" CD.DiscID in (Select DiscID From Places Where Place Like ? and Places.\"Position\" Like ?)"_s,
         .Bind = [](const R &r, const TFltCond &c) -> QVariantList {
             // Two placeholders, so two values: the place from the condition, then the record's
             // Position, which has no check box of its own and rides along with the place
             // condition.
             return {LikeContains(c.CondText), LikeContains(r.Position)};
         },
         .Second = &R::Position},
        {.View = {.Check = u"chkMoreInfo"_s, .Label = u"lblMore"_s, .Field = u"cmbMoreParam"_s,
                  .Text = u"Дополнителные параметры"_s, .Kind = TCondKind::Param, .Table = u"Parameters"_s,
                  .Fields = u"ID, Name"_s, .Extra = u"cmbMoreValue"_s, .Trim = false},
         .Cond = &R::Param,
         .Plain = u" CD.DiscID in (Select DiscID From CrossParam Where TypeID = ? and ParamValue Like ?)"_s,
         .Bind = [](const R &r, const TFltCond &c) -> QVariantList {
             // The parameter's id is kept as decimal text in the condition and bound to TypeID as
             // a number, e.g. " 12 " binds 12; the value typed for the parameter goes to the
             // second placeholder.
             return {c.CondText.trimmed().toLongLong(), LikeContains(r.ParamValue)};
         },
         .Second = &R::ParamValue,
         .Valid = kit::IdIsNumber},
        // A disc matches by its own name or by the title of one of its songs (a disc without a
        // name counts as not matching by name).
        {.View = {.Check = u"chkName"_s, .Label = u"lblName"_s, .Field = u"Edit1"_s,
                  .Text = u"Название (Диск/Композиция)"_s, .Kind = TCondKind::Text},
         .Cond = &R::Name,
         .Unset = kit::TUnset::Empty,
         .Plain = u" (Coalesce(CD.Name, '') Like ? or CD.DiscID in (Select DiscID From Cr_CD, Songs Where "
                  "Cr_CD.SongID = Songs.SongID And Songs.Song Like ?))"_s,
         .Bind = [](const R &, const TFltCond &c) -> QVariantList {
             // The same pattern fills both placeholders: once against the disc's name (Coalesce
             // turns a null name into '' so the test has a value to match) and once against the
             // titles of the disc's songs.
             const QString name = LikeContains(c.CondText);
             return {name, name};
         },
         .Valid = kit::NotBlank},
    };
    // A reference to the static table; it stays valid for the rest of the program.
    return table;
}

// Resets every field named by the table, so the record and the table must list the same
// conditions.
void ResetCdFilter(TCdFltRec &rec, const QString &fltrAll) { kit::ResetRecord(CdFilterTable(), rec, fltrAll); }

// Conditions come out in the table's order, one conjunct per set condition.
TSqlPart BuildCdWhere(const TCdFltRec &rec, const QString &fltrAll, bool *anySet)
{
    // The empty QString is passed as is to kit::WhereOf.
    return kit::WhereOf(CdFilterTable(), rec, fltrAll, QString(), anySet);
}

// Built once as a static. The joins yield one row per band per track; GROUP BY Cd.DiscID folds
// them into one row per disc, which is why the bands are aggregated into one list and counted with
// COUNT(DISTINCT). WherePlace and OrderPlace are the positions TListStatement keeps for the
// filter's clause and the chosen order; the last argument is the first order: newest return date,
// then band, name and disc number.
const kit::TListStatement &CdListStatement()
{
    static const kit::TListStatement statement({
        QStringLiteral("SELECT Cd.DiscID, Cd.\"Year\", Cd.InfoID, Cd.CDDBSN,"),
        // Every band of the disc (a compilation has several), in dictionary order.
        platform::db::dictionaryList(QStringLiteral("Bands.Band")) + QStringLiteral(" AS Band, Cd.Name, Cd.DiscNum,"),
        QStringLiteral("COUNT(  DISTINCT Bands.Band ) AS \"COUNT OF Band\", Cd.StateID, Cd.PublisherID,"),
        QStringLiteral("Cd.GenreID, Cd.\"Time\", Genres.Name AS Name_1, Cd.DateReturn, States.Name AS State, "
                       "Publisher.Name AS Publisher, States.LineColor AS LColor"),
        QStringLiteral("FROM CD Cd"),
        QStringLiteral("   LEFT OUTER JOIN CR_CD Cr_cd"),
        QStringLiteral("   ON  (Cd.DiscID = Cr_cd.DiscID)"),
        QStringLiteral("   LEFT OUTER JOIN GENRES Genres"),
        QStringLiteral("   ON  (Cd.GenreID = Genres.GenreID)"),
        QStringLiteral("   LEFT OUTER JOIN CR_BANDS Cr_bands"),
        QStringLiteral("   ON  (Cr_cd.SongID = Cr_bands.SongID)"),
        QStringLiteral("   LEFT OUTER JOIN BANDS Bands ON  (Cr_bands.BandID = Bands.BandID)"),
        QStringLiteral("   Left join States on (States.ID=Cd.StateID)"),
        QStringLiteral("   left join Publisher on (Publisher.ID=Cd.PublisherID)"),
        kit::TListStatement::WherePlace(),
        QStringLiteral("GROUP BY Cd.DiscID"),
        kit::TListStatement::OrderPlace(),
        QStringLiteral(" "),
    }, QString(), QStringLiteral("ORDER BY \"Cd\".\"DateReturn\" DESC, \"Band\", \"Cd\".\"Name\", \"Cd\".\"DiscNum\""));
    return statement;
}

// Columns 2 and 6 of ORDER BY are Side and Number, so the tracks run side by side and by number
// within a side. :DiscID must be bound before the statement runs.
QStringList ContentsLines()
{
    return {
        QStringLiteral("SELECT Cr_cd.DiscID, Cr_cd.Side, Songs.Song, Cr_cd.\"Time\", Songs.\"Year\", Cr_cd.Number, "
                       "Songs.SongID"),
        QStringLiteral("FROM CR_CD Cr_cd"),
        QStringLiteral("   LEFT OUTER JOIN SONGS Songs"),
        QStringLiteral("   ON  (Songs.SongID = Cr_cd.SongID)  "),
        // The tracks of one disc: the current one, bound when it becomes current.
        QStringLiteral("WHERE Cr_cd.DiscID = :DiscID"),
        QStringLiteral("ORDER BY 2, 6"),
    };
}

// A null disc id (no current disc) gives a filter that matches nothing, so the track list shows no
// rows rather than every track.
TFilterExpr TrackFilter(const QVariant &discId, int side)
{
    TFilterExpr e = discId.isNull() ? TFilterExpr::alwaysFalse() : TFilterExpr::equals(QStringLiteral("DiscID"), discId);
    // Side is compared as text ('1' or '2'); any other side, e.g. 0, leaves every side of the disc
    // in the list.
    if (side == 1 || side == 2)
        e = e && TFilterExpr::equals(QStringLiteral("Side"), QString::number(side));
    return e;
}

// The keys are lowercased, e.g. "Name" maps "name" to "Cd"."Name", so a bare Name in the list
// sorts by the disc's name and not by the genre's, state's or publisher's.
kit::TOrderFields CdOrderFields(const QStringList &listFieldNames)
{
    kit::TOrderFields f(listFieldNames);
    // Discs, genres, states and publishers all have a Name; Year and Time are key words of
    // other engines: each sorts by the disc's own column.
    for (const char *n : {"DiscID", "Year", "InfoID", "CDDBSN", "Name", "DiscNum", "StateID", "PublisherID", "GenreID",
                          "Time", "DateReturn"})
        f.Qualified.insert(QString::fromLatin1(n).toLower(), QStringLiteral("\"Cd\".\"%1\"").arg(QLatin1String(n)));
    return f;
}

// A static built once; callers keep the reference.
const kit::TGridLayoutNames &CdLayoutNames()
{
    static const kit::TGridLayoutNames n{QStringLiteral("AGridFld"),         10, QStringLiteral("AudioGridAutoFit"),
                                         QStringLiteral("AudioGridRowHeight"), QStringLiteral("AudioGS"),
                                         QStringLiteral("MainQuery"),          true};
    return n;
}

// The table and column of the disc number; kit::MaxNumberSql builds the statement from them.
QString MaxDiscNumberSql() { return kit::MaxNumberSql(QStringLiteral("CD"), QStringLiteral("DiscNum"), 9); }

QString PickerBandsSql() { return QStringLiteral("Select Band, BandID From Bands"); }

QString PickerTitlesSql(bool albums)
{
    return albums ? QStringLiteral("Select AlbumID ID, Album Name From Albums Where AlbumID in "
                                   "(Select AlbumID From Cr_ABands Where BandID = :band) Order By 1")
                  : QStringLiteral("Select SongID ID, Song Name From Songs Where SongID in "
                                   "(Select SongID From Cr_Bands Where BandID = :band) Order By 1");
}

// Where 0 = 1 keeps the columns of the title query while giving no rows.
QString PickerNoTitlesSql() { return QStringLiteral("Select SongID ID, Song Name From Songs Where 0 = 1"); }

// The transaction keeps the title row and its band link together: when the link insert throws,
// Commit is never reached. Note the column order differs between the two link tables, and the
// bound values follow it.
qint64 AddBandTitle(platform::db::TSession &s, qint64 band, const QString &name, bool album)
{
    platform::db::TTransaction t(s);
    qint64 id = 0;
    if (album) {
        id = s.InsertSQL(QStringLiteral("Insert Into Albums(Album) Values(?)"), {name});
        s.ExecSQL(QStringLiteral("Insert Into Cr_ABands(BandID, AlbumID) Values(?, ?)"), {band, id});
    } else {
        id = s.InsertSQL(QStringLiteral("Insert Into Songs(Song) Values(?)"), {name});
        s.ExecSQL(QStringLiteral("Insert Into Cr_Bands(SongID, BandID) Values(?, ?)"), {id, band});
    }
    t.Commit();
    return id;
}

// Checks the exact song, album and band triple first, so the same song may be on the album under
// another band.
bool AddSongToAlbum(platform::db::TSession &s, qint64 song, const QVariant &album, qint64 band)
{
    if (s.SelectValue(QStringLiteral("Select count(*) From Cr_Albums Where SongID = ? And AlbumID = ? And BandID = ?"),
                      {song, album, band})
            .toInt() > 0)
        return false;
    s.ExecSQL(QStringLiteral("Insert Into Cr_Albums(SongID, AlbumID, BandID) Values(?, ?, ?)"), {song, album, band});
    return true;
}

bool SongOnDisc(platform::db::TSession &s, const QVariant &disc, const QVariant &song)
{
    return s.SelectValue(QStringLiteral("Select count(*) From Cr_CD Where DiscID = ? And SongID = ?"), {disc, song}).toInt() > 0;
}

// Reuses SongOnDisc for the duplicate check, so a song is never put on the same disc twice through
// this call.
bool AddSongToDisc(platform::db::TSession &s, const QVariant &disc, const QVariant &song)
{
    if (SongOnDisc(s, disc, song))
        return false;
    s.ExecSQL(QStringLiteral("Insert Into Cr_CD(DiscID, SongID) Values(?, ?)"), {disc, song});
    return true;
}

// The song ids are read before the transaction opens. "Number Is Null" sorts false first, so
// numbered songs come first by number, then unnumbered ones by rowid; e.g. numbers 2, null, 1 give
// 1, 2, then the unnumbered song. A song linked to the album under several bands is taken once.
QVariant AddAlbumToDisc(platform::db::TSession &s, const QVariant &disc, qint64 album)
{
    QVariantList songs;
    for (const QVariantList &row : s.SelectRows(QStringLiteral("Select SongID From Cr_Albums Where AlbumID = ? "
                                                               "Order By Number Is Null, Number, rowid"),
                                                {album}))
        if (!row.value(0).isNull() && !songs.contains(row.value(0)))
            songs << row.value(0);
    platform::db::TTransaction t(s);
    // Songs the disc already has are skipped by AddSongToDisc; the returned last song is the
    // album's last even when it was skipped.
    for (const QVariant &song : songs)
        AddSongToDisc(s, disc, song);
    t.Commit();
    return songs.isEmpty() ? QVariant() : songs.last();
}

// :AlbumID must be bound by the caller; titles of the same number sort in dictionary order.
QStringList AlbumSongsLines()
{
    return {QStringLiteral("Select Songs.*, Cr_Albums.BandID, Cr_Albums.AlbumID, Cr_Albums.Number From Songs, Cr_Albums"),
            QStringLiteral("Where Songs.SongID = Cr_Albums.SongID"), QStringLiteral("And Cr_Albums.AlbumID = :AlbumID"),
            QStringLiteral("order by Number, ") + platform::db::dictionaryOrder(QStringLiteral("Song"))};
}

// "BandID Is ?" also matches when both sides are null, which "=" would not, so a link with no band
// can be removed.
void RemoveAlbumSong(platform::db::TSession &s, const QVariant &song, const QVariant &album, const QVariant &band)
{
    s.ExecSQL(QStringLiteral("Delete From Cr_Albums Where SongID = ? And AlbumID = ? And BandID Is ?"), {song, album, band});
}

// Uses the same song, album and band match as RemoveAlbumSong.
void NumberAlbumSong(platform::db::TSession &s, const QVariant &song, const QVariant &album, const QVariant &band, int number)
{
    s.ExecSQL(QStringLiteral("Update Cr_Albums Set Number = ? Where SongID = ? And AlbumID = ? And BandID Is ?"),
              {number, song, album, band});
}

// Removes every track of that song on that disc; Songs and the other link tables are left alone.
void RemoveTrack(platform::db::TSession &s, const QVariant &song, const QVariant &disc)
{
    s.ExecSQL(QStringLiteral("Delete From Cr_CD Where SongID = ? And DiscID = ?"), {song, disc});
}

// The FULL OUTER JOIN keeps songs without a band, with a null BandID, which sorts them into a
// group of their own.
QStringList BandSongsLines()
{
    return {QStringLiteral("SELECT Cr_bands.BandID, Songs.SongID, Songs.Song, Songs.\"Time\", Songs.Comment, Songs.\"Year\""),
            QStringLiteral("FROM \"CR_BANDS.DB\" Cr_bands"), QStringLiteral("   FULL OUTER JOIN \"SONGS.DB\" Songs"),
            QStringLiteral("   ON  (Cr_bands.SongID = Songs.SongID)  "),
            QStringLiteral("ORDER BY Cr_bands.BandID, ") + platform::db::dictionaryOrder(QStringLiteral("Songs.Song"))};
}

// Grouping by every selected column makes each album appear once per band that has it.
QStringList BandAlbumsLines()
{
    return {QStringLiteral("SELECT Albums.AlbumID, Albums.Album, Albums.\"Year\", Albums.\"Time\", Cr_abands.BandID"),
            QStringLiteral("FROM \"ALBUMS.DB\" Albums"), QStringLiteral("   INNER JOIN \"CR_ABANDS.DB\" Cr_abands"),
            QStringLiteral("   ON  (Albums.AlbumID = Cr_abands.AlbumID)  "),
            QStringLiteral("GROUP BY Albums.AlbumID, Albums.Album, Albums.\"Year\", Albums.\"Time\", Cr_abands.BandID")};
}

// "?1" appears twice in the subquery but is one parameter, so the single album id fills both.
// Songs counts distinct ids because a song can be linked to the album under several bands; Discs
// counts each disc holding any of those songs once.
TAlbumOwnSongs AlbumOwnSongs(platform::db::TSession &session, qint64 album)
{
    const QVariantList id{album};
    const QString own = QStringLiteral("Select SongID From Cr_Albums Where AlbumID = ?1 And Not SongID in "
                                       "(Select SongID From Cr_Albums Where AlbumID <> ?1)");
    TAlbumOwnSongs n;
    n.Songs = session.SelectValue(QStringLiteral("Select Count(Distinct SongID) From (%1)").arg(own), id).toInt();
    n.Discs = session.SelectValue(QStringLiteral("Select Count(Distinct DiscID) From Cr_CD Where SongID in (%1)").arg(own), id)
                  .toInt();
    return n;
}

// Tracks counts rows and Discs distinct discs: e.g. three Cr_CD rows on two discs give Tracks 3,
// Discs 2.
TSongTracks SongTracks(platform::db::TSession &session, qint64 song)
{
    TSongTracks n;
    n.Tracks = session.SelectValue(QStringLiteral("Select Count(*) From Cr_CD Where SongID = ?"), {song}).toInt();
    n.Discs = session.SelectValue(QStringLiteral("Select Count(Distinct DiscID) From Cr_CD Where SongID = ?"), {song}).toInt();
    return n;
}

} // namespace disc
