/*
 * Database helpers for the books catalogue's reference lists, working through a TSession or
 * TDataSet. They count series volumes, delete a work with its links, add tree entries, locate rows
 * by name prefix, check link addresses, merge one author into another, and supply the SQL lines of
 * the author and series works queries. Changes that take several statements run in one
 * TTransaction, which is committed only after the last statement.
 */
#include "books/SprLogic.h"

#include "platform/db/Db.h"

#include <QStringList>
#include <QUrl>

#include <stdexcept>

namespace leaf {

using namespace platform::db;

// Returns the larger of the stored count and the number of works, with a negative work count taken
// as 0. Stored "12" with 9 works gives 12; empty with 9 works gives 9; "abc" gives no value.
std::optional<int> VolumeCount(const QString &stored, int works)
{
    int n = works > 0 ? works : 0;
    const QString s = stored.trimmed();
    if (!s.isEmpty()) {
        bool ok = false;
        const int v = s.toInt(&ok);
        if (!ok)
            return std::nullopt;
        if (n < v)
            n = v;
    }
    return n;
}

// Reads the series' work count and its stored Volumes, then writes back the VolumeCount result as
// text. It returns false without updating when the stored value is not a number, and also when the
// session throws a std::exception.
bool CountVolumes(TSession &session, qint64 serieId)
{
    try {
        const int works =
            session.SelectValue(QStringLiteral("Select Count(ID) From Cont_Unit Where LiterarySerie = ?"), {serieId}).toInt();
        const QVariant stored = session.SelectValue(QStringLiteral("Select Volumes From Series Where ID = ?"), {serieId});
        const std::optional<int> n = VolumeCount(stored.toString(), works);
        if (!n)
            return false;
        session.ExecSQL(QStringLiteral("Update Series Set Volumes = ? Where ID = ?"), {QString::number(*n), serieId});
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The links that refer to the work (contents, type-'2' author links, translators, contest entries)
// are deleted before its Cont_Unit row, all in one transaction.
void DeleteWork(TSession &session, qint64 workId)
{
    TTransaction t(session);
    session.ExecSQL(QStringLiteral("Delete From Cr_Content Where UnitID = ?"), {workId});
    session.ExecSQL(QStringLiteral("Delete From Cr_Authors Where ID = ? And Type = '2'"), {workId});
    session.ExecSQL(QStringLiteral("Delete From Cr_Trans Where UnitID = ?"), {workId});
    session.ExecSQL(QStringLiteral("Delete From CR_CONTEST Where UnitID = ?"), {workId});
    session.ExecSQL(QStringLiteral("Delete From Cont_Unit Where ID = ?"), {workId});
    t.Commit();
}

void AppendTreeEntry(TDataSet &ds, const QString &listField, const QString &parentField, const QString &name,
                     const QVariant &parent)
{
    // Append puts the dataset into insert state. If anything fails, the pending insert is
    // cancelled so the dataset is not left mid-edit, and the error is rethrown. A null parent
    // leaves the parent field unset, which makes a top-level entry.
    ds.Append();
    try {
        ds.FieldByName(listField)->AsString = name;
        if (!parent.isNull())
            ds.FieldByName(parentField)->SetValue(parent);
        ds.Post();
    } catch (...) {
        if (ds.State() == dsInsert)
            ds.Cancel();
        throw;
    }
}

bool LocateNamePrefix(TDataSet &ds, const QString &fieldName, const QString &text)
{
    // An inactive dataset, empty text or unknown field gives false without searching. Otherwise a
    // partial-key locate moves to a row whose field starts with the text, so "Tol" finds
    // "Tolkien".
    if (!ds.Active() || text.isEmpty() || !ds.FindField(fieldName))
        return false;
    return ds.Locate(fieldName, QVariant(text), loPartialKey);
}

bool SafeLinkAddress(const QString &address)
{
    // Only a strictly parsed, valid URL (spaces trimmed) whose lower-cased scheme is http, https,
    // ftp or mailto passes; a bare path or a javascript: address gives false.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString s = url.scheme().toLower();
    return url.isValid() && (s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("ftp")
                             || s == QLatin1String("mailto"));
}

QList<QVariantList> AuthorsByName(TSession &session)
{
    // Returns rows of ID and ShortName in the platform's dictionary order of ShortName.
    return session.SelectRows(QStringLiteral("Select ID, ShortName From Authors Order By ") + platform::db::dictionaryOrder(QStringLiteral("ShortName")));
}

void MergeAuthors(TSession &session, qint64 from, qint64 to, bool emptyOnly)
{
    // Zero ids, or merging an author into itself, is refused before anything is read. Both ids
    // must exist, otherwise EDatabaseError is thrown.
    if (from == 0 || to == 0 || from == to)
        throw std::invalid_argument("an author is merged into another one");
    if (session.SelectValue(QStringLiteral("Select Count(*) From Authors Where ID In (?, ?)"), {from, to}).toInt() != 2)
        throw EDatabaseError("author not found");
    TTransaction t(session);
    // A link both authors have: the target keeps its own, marked main when either was.
    session.ExecSQL(QStringLiteral(
                        "Update Cr_Authors Set Main = 1 Where AuthorID = ? And Coalesce(Main, 0) = 0 And Exists "
                        "(Select 1 From Cr_Authors f Where f.AuthorID = ? And f.ID = Cr_Authors.ID "
                        "And f.Type = Cr_Authors.Type And f.Main = 1)"),
                    {to, from});
    // The source's links that duplicate one of the target's (same ID and Type) are dropped, so
    // re-pointing below cannot create two identical links.
    session.ExecSQL(QStringLiteral("Delete From Cr_Authors Where AuthorID = ? And Exists "
                                   "(Select 1 From Cr_Authors t Where t.AuthorID = ? And t.ID = Cr_Authors.ID "
                                   "And t.Type = Cr_Authors.Type)"),
                    {from, to});
    // Every remaining link, photo and 'a'-type URL of the source moves to the target.
    session.ExecSQL(QStringLiteral("Update Cr_Authors Set AuthorID = ? Where AuthorID = ?"), {to, from});
    session.ExecSQL(QStringLiteral("Update AuthImg Set AuthorID = ? Where AuthorID = ?"), {to, from});
    session.ExecSQL(QStringLiteral("Update URLS Set ParentID = ? Where Type = 'a' And ParentID = ?"), {to, from});
    static const QStringList fields = {QStringLiteral("FullName"), QStringLiteral("ShortName"),
                                       QStringLiteral("BirthDay"), QStringLiteral("DeadDay"),
                                       QStringLiteral("Info"), QStringLiteral("LangID"), QStringLiteral("Email")};
    for (const QString &f : fields) {
        // Field names are fixed above, never outside input.
        const QString keep = emptyOnly ? QStringLiteral(" And (\"%1\" Is Null Or \"%1\" = '')").arg(f) : QString();
        // Each listed field is copied from source to target. With emptyOnly, only null or empty
        // target values are filled: a target with ShortName 'X' keeps it, while its empty Email
        // takes the source's.
        session.ExecSQL(QStringLiteral("Update Authors Set \"%1\" = (Select \"%1\" From Authors Where ID = ?) Where ID = ?")
                                .arg(f) + keep,
                        {from, to});
    }
    // The source's own row stays as it was: nothing points at it any more.
    t.Commit();
}

// These are the lines of the query for one author's works (type-'2' links, bound to :ID), with the
// series and parent-series names. FSerie joins the two names, and a missing one counts as empty.
QStringList AuthorWorksLines()
{
    return {
        QStringLiteral("SELECT cont_unit.ID, cont_unit.Name, cont_unit.OriginName, "),
        QStringLiteral("cont_unit.TypeID, cont_unit.\"Year\", Cr_authors.AuthorID, cont_unit.LiterarySerie,"),
        QStringLiteral("cont_unit.SeriePos, series.SeriesName, s1.SeriesName as sParentName, "
                       "Coalesce(s1.SeriesName, '') || Coalesce(series.SeriesName, '') as FSerie"),
        QStringLiteral("FROM  Cr_authors join cont_unit on (cont_unit.ID = Cr_authors.ID )"),
        QStringLiteral("left join series on (cont_unit.LiterarySerie=series.ID)"),
        QStringLiteral("left join series s1 on (s1.ID=series.ParentID)"),
        QStringLiteral("WHERE   "),
        QStringLiteral("  Cr_authors.AuthorID=:ID and Cr_authors.Type = '2'"),
        QStringLiteral("ORDER BY 2"),
        QString(),
    };
}

QStringList SeriesWorksLines()
{
    // The recursive part gathers series :ID and every series below it at any depth, so works of
    // sub-series are included. UNION drops repeated IDs, which ends the recursion.
    return {
        QStringLiteral("with recursive Below(ID) as (select :ID union select s.ID from series s join Below on s.ParentID = Below.ID)"),
        QStringLiteral("select u.* from cont_unit u join Below on u.LiterarySerie = Below.ID"),
        QStringLiteral("order by u.LiterarySerie, u.SeriePos, u.\"Year\""),
    };
}

int NextAuthorPhotoNumber(TSession &session, const QVariant &author)
{
    // The next photo number is one above the highest. Numbers 1, 2 and 5 give 6, and an author
    // without photos gets 1.
    return session.SelectValue(QStringLiteral("Select Coalesce(Max(NPP), 0) + 1 From AuthImg Where AuthorID = ?"), {author})
        .toInt();
}

bool HasSubSeries(TSession &session, const QVariant &serie)
{
    // True when at least one series names this one as its parent.
    return session.SelectValue(QStringLiteral("Select Count(*) From Series Where ParentID = ?"), {serie}).toInt() > 0;
}

} // namespace leaf
