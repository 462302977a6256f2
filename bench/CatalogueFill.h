/*
 * Fills catalogue tables with rows generated from a recursive common table expression that counts
 * i from 1 to n, so each table takes one INSERT … SELECT instead of n statements. Each function
 * opens a session on the alias, runs every insert inside one transaction, commits it and closes
 * the session. Every value is derived from the row number by remainders and products, so names,
 * states and links spread over the referenced tables in a fixed, repeatable way.
 */
#pragma once
// The four catalogues the benchmarks measure, each of 100,000 records, filled straight with SQL
// into a catalogue whose tables the check has made.
#include "platform/db/Db.h"

#include <QString>

namespace bench::fill {

using platform::db::TSession;
using platform::db::TTransaction;

constexpr int kBooks = 100000;
constexpr int kAuthors = 20000;

// 100,000 books (or count) by 20,000 authors, half of them with a work; a few lent, a few hidden.
inline void books(const QString &alias, int count = kBooks)
{
    TSession s;
    s.OpenAlias(alias);
    TTransaction t(s);
    // Authors get IDs 1 to kAuthors; the two letters cycle with periods 26 and 23, so short names
    // do not sort in ID order: author 1 is "Author Bb 1", author 27 is "Author Be 27".
    s.ExecSQL(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
        "insert into Authors(ID, ShortName, FullName) select i, 'Author ' || char(65 + i % 26) || char(97 + i % 23) || ' ' || i, "
        "'Full Name ' || i from n").arg(kAuthors));
    // State 3 is the one marked NotVisible, the source of the hidden books.
    s.ExecSQL(QStringLiteral("insert into States(ID, Name, LineColor, NotVisible) values (1, 'Home', 16777215, 0), "
                             "(2, 'Friend', 65280, 0), (3, 'Hidden', 255, 1)"));
    s.ExecSQL(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 500) "
                             "insert into Publisher(ID, Name) select i, 'Publisher ' || i from n"));
    s.ExecSQL(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                             "insert into Series(ID, SeriesName, Literary) select i, 'Series ' || i, 0 from n"));
    // QString::arg fills every %1 first and then %2. Multiplying by 7919 scatters titles across 0
    // to count-1 (book 1 gets Title 7919, book 2 Title 15838), so a sort by title leaves ID order.
    // The state cases are tried in turn: a multiple of 50 is lent (state 2, with a return date i %
    // 300 days on) even when it is also a multiple of 97. Any other multiple of 97 gets state 3,
    // other even books state 1, and odd books -1, which no States row holds. Only every third book
    // has a series.
    s.ExecSQL(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
        "insert into Books(ID, Title, MainAuthor, PublisherID, SerieID, StateID, Volume, Rating, PublishYear, DateReturn) "
        "select i, 'Title ' || ((i * 7919) % %1), 'Author ' || char(65 + i % 26) || char(97 + i % 23) || ' ' || (i % %2), "
        "1 + i % 500, case when i % 3 = 0 then 1 + i % 300 end, "
        "case when i % 50 = 0 then 2 when i % 97 = 0 then 3 when i % 2 = 0 then 1 else -1 end, "
        "cast(i % 4 as text), i % 6, cast(1950 + i % 70 as text), "
        "case when i % 50 = 0 then date('2026-01-01', '+' || (i % 300) || ' days') end from n").arg(count).arg(kAuthors));
    // One main author link per book, its ID equal to the book's, Type '1'.
    s.ExecSQL(QStringLiteral("insert into Cr_Authors(ID, AuthorID, Type, Main) select ID, 1 + ID % %1, '1', 1 from Books")
                  .arg(kAuthors));
    // Only even books get a work, its ID equal to the book's, which makes "half of them with a
    // work".
    s.ExecSQL(QStringLiteral("insert into Cont_Unit(ID, Name) select ID, 'Work ' || ID from Books where ID % 2 = 0"));
    s.ExecSQL(QStringLiteral("insert into Cr_Content(BookID, UnitID) select ID, ID from Cont_Unit"));
    // The work's author is 1 + (ID * 13) % kAuthors, Type '2', so it differs from the book's own
    // author link.
    s.ExecSQL(QStringLiteral("insert into Cr_Authors(ID, AuthorID, Type, Main) select ID, 1 + (ID * 13) % %1, '2', 1 "
                             "from Cont_Unit").arg(kAuthors));
    // Commits every insert at once; the Authors and derived tables follow Books, so a smaller
    // count shrinks them too, except Authors, which stays at kAuthors.
    t.Commit();
    s.Close();
}

constexpr int kCassettes = 100000;
constexpr int kFilms = 150000;

// 100,000 cassettes with 150,000 films and their genres.
inline void video(const QString &alias)
{
    TSession s;
    s.OpenAlias(alias);
    TTransaction t(s);
    // The counting prefix with n already filled in; the inserts that follow add their own arg
    // calls.
    auto seq = [](int n) { return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(n); };
    s.ExecSQL(QStringLiteral("insert into States(ID, State, LineColor) values (1, 'Дома', 16777215), (2, 'Иванов', 65280), "
                             "(3, 'Петров', null)"));
    s.ExecSQL(QStringLiteral("insert into CTypes(ID, \"Type\", ShowLabel, ShowSpeed) values (1, 'VHS', 1, 1), (2, 'DVD', 0, 0)"));
    s.ExecSQL(seq(400) + QStringLiteral("insert into Company(ID, \"Type\", Name) select i, case when i % 2 = 0 then 'p' else "
                                        "'c' end, 'Студия ' || i from n"));
    s.ExecSQL(seq(200) + QStringLiteral("insert into Series(ID, SerieName) select i, 'Серия ' || i from n"));
    s.ExecSQL(seq(40) + QStringLiteral("insert into Genres(ID, Genre) select i, 'Жанр ' || char(1040 + i % 32) || i from n"));
    // The trailing arg binds to the second literal only, before the concatenation, so the prefix's
    // filled count is left as it is.
    s.ExecSQL(seq(kFilms) + QStringLiteral("insert into Films(ID, Name, \"Year\") select i, 'Фильм ' || char(1040 + i % 32) "
                                           "|| ((i * 7919) % %1), 1950 + i % 70 from n").arg(kFilms));
    s.ExecSQL(QStringLiteral("insert into Cr_Genre(ID, GenreID) select ID, 1 + ID % 40 from Films"));
    // substr of ten spaces plus i, taken from the right, pads the number to ten characters so text
    // order matches numeric order ("         9" before "        10"). PublishID is 2 * (1 + i %
    // 200), always even, 2 to 400: only companies of type 'p'. Cassette 1 gets 4, cassette 200
    // gets 2.
    s.ExecSQL(seq(kCassettes) + QStringLiteral(
        "insert into Cassette(ID, InfoID, Number, Name, TypeID, PublishID, SerieID, StateID, DateReturn) "
        "select i, 0, substr('          ' || i, -10), char(1040 + i % 32) || 'Кассета ' || ((i * 104729) % %1), 1 + i % 2, "
        "2 * (1 + i % 200), case when i % 3 = 0 then 1 + i % 200 end, "
        "case when i % 50 = 0 then 2 when i % 7 = 0 then 3 else 1 end, "
        "case when i % 50 = 0 then date('2026-01-01', '+' || (i % 300) || ' days') end from n").arg(kCassettes));
    // Every cassette holds film ID equal to its own, films 1 to kCassettes.
    s.ExecSQL(QStringLiteral("insert into Cr_Films(ID, FilmID, \"System\", Sound, Speed, Trans) select ID, ID, 'PAL', "
                             "'STEREO', 'SP', 'дубляж' from Cassette"));
    // Even cassettes hold a second film, kCassettes + ID / 2: cassette 2 gets film 100001 and
    // cassette 100000 film 150000, so films up to kFilms are each used once.
    s.ExecSQL(QStringLiteral("insert into Cr_Films(ID, FilmID, \"System\") select ID, %1 + ID / 2, 'SECAM' from Cassette "
                             "where ID % 2 = 0").arg(kCassettes));
    t.Commit();
    s.Close();
}

constexpr int kDiscs = 100000;
constexpr int kSongs = 200000;
constexpr int kBands = 2000;

// 100,000 discs of three tracks each over 200,000 songs by 2,000 bands.
inline void audio(const QString &alias)
{
    TSession s;
    s.OpenAlias(alias);
    TTransaction t(s);
    auto seq = [](int n) { return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(n); };
    s.ExecSQL(QStringLiteral("insert into States(ID, Name, LineColor) values (1, 'Дома', 16777215), (2, 'Иванов', 65280), "
                             "(3, 'Петров', null)"));
    s.ExecSQL(QStringLiteral("insert into STypes(TypeID, Name, Sides) values (1, 'CD', '1'), (2, 'LP', '2')"));
    s.ExecSQL(seq(300) + QStringLiteral("insert into Publisher(ID, Name) select i, 'Лейбл ' || i from n"));
    s.ExecSQL(seq(40) + QStringLiteral("insert into Genres(GenreID, Name) select i, 'Стиль ' || char(1040 + i % 32) || i from n"));
    s.ExecSQL(seq(kBands) + QStringLiteral("insert into Bands(BandID, Band) select i, 'Группа ' || char(1040 + i % 32) "
                                           "|| ((i * 7919) % %1) from n").arg(kBands));
    s.ExecSQL(seq(kSongs) + QStringLiteral("insert into Songs(SongID, Song, \"Time\") select i, 'Песня ' || "
                                           "char(1040 + i % 32) || ((i * 104729) % %1), '3:30' from n").arg(kSongs));
    // Every song has a band, 1 + SongID % kBands.
    s.ExecSQL(QStringLiteral("insert into Cr_Bands(SongID, BandID) select SongID, 1 + SongID % %1 from Songs").arg(kBands));
    // Every tenth song gets a second band, 1 + (SongID * 7) % kBands.
    s.ExecSQL(QStringLiteral("insert into Cr_Bands(SongID, BandID) select SongID, 1 + (SongID * 7) % %1 from Songs "
                             "where SongID % 10 = 0").arg(kBands));
    // Large multipliers scatter album names across 0 to kDiscs-1; TypeID alternates CD (1) and LP
    // (2); states follow the cassettes' rule: every 50th lent with a return date, other multiples
    // of 7 state 3.
    s.ExecSQL(seq(kDiscs) + QStringLiteral(
        "insert into CD(DiscID, InfoID, DiscNum, Name, TypeID, PublisherID, GenreID, StateID, DateReturn, \"Year\") "
        "select i, 0, i, char(1040 + i % 32) || 'Альбом ' || ((i * 15485863) % %1), 1 + i % 2, 1 + i % 300, "
        "1 + i % 40, case when i % 50 = 0 then 2 when i % 7 = 0 then 3 else 1 end, "
        "case when i % 50 = 0 then date('2026-01-01', '+' || (i % 300) || ' days') end, 1960 + i % 60 from n").arg(kDiscs));
    // Track t of disc d is song 1 + (2d + t) % kSongs, so neighbouring discs share one song: disc
    // 5 holds songs 11, 12, 13 and disc 6 songs 13, 14, 15; disc 100000 wraps to song 1. Only LPs
    // get a side: tracks 1 and 2 on side '1', track 3 on side '2'.
    for (int track = 0; track < 3; ++track)
        s.ExecSQL(QStringLiteral("insert into Cr_CD(SongID, DiscID, Number, Side) select 1 + (DiscID * 2 + %1) % %2, "
                                 "DiscID, %3, case when TypeID = 2 then '%4' end from CD")
                      .arg(track)
                      .arg(kSongs)
                      .arg(track + 1)
                      .arg(track < 2 ? 1 : 2));
    t.Commit();
    s.Close();
}

constexpr int kListDisks = 100000;

// 100,000 disks in sets of one, under 40 categories, a few lent.
inline void disks(const QString &alias)
{
    TSession s;
    s.OpenAlias(alias);
    TTransaction t(s);
    // Two states only; no disk is hidden.
    s.ExecSQL(QStringLiteral("insert into STATES(ID, NAME, LineColor) values (1, 'Дома', 16777215), (2, 'Иванов', 65280)"));
    // Forty categories with parent 0, a flat list.
    s.ExecSQL(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 40) "
                             "insert into T_CATEGORY(F_CATEGORYID, F_CATEGORYNAME, F_CATIMAGEID, F_PARENTCATID) "
                             "select i, 'Категория ' || i, 0, 0 from n"));
    // F_DISKNUM is the plain number as text, unpadded, so it sorts "10" before "9". Every 50th
    // disk is lent (state 2) with a return date; count and set number are both 1, making each a
    // set of one.
    s.ExecSQL(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
        "insert into T_DISKS(F_DISKID, F_STATEID, F_DISKNUM, F_DISKNAME, F_DISKSIZE, F_DISKFREE, F_FOLDERS, F_FILES, "
        "F_DISKTYPE, F_DATERETURN, F_CATEGORYID, F_DISKCOUNT, F_DISKNOM, F_DISKFS, F_LABEL) "
        "select i, case when i % 50 = 0 then 2 else 1 end, cast(i as text), char(1040 + i % 32) || 'Диск ' || ((i * 7919) % %1), "
        "700000, 1000, 40, 1960, 5, case when i % 50 = 0 then date('2026-01-01', '+' || (i % 300) || ' days') end, "
        "1 + i % 40, 1, 1, 'iso9660', 'DISK_' || i from n").arg(kListDisks));
    t.Commit();
    s.Close();
}

} // namespace bench::fill
