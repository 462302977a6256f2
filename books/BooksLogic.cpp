/*
 * Gives the book list its filter, ordering and loan rules without any window. BookFilterTable
 * describes each filter condition: its controls, its SQL with ? placeholders, how the typed text
 * is bound and when it counts as valid. BuildBookWhere passes that table and the filter record,
 * together with the visibility base condition, to kit::WhereOf. BookListStatement is the list's
 * select with places for WHERE and ORDER BY, and the order helpers map grid columns onto its
 * select items. DecideLoanRule classifies a change of state and due date, and WriteLoanHistory
 * turns that class into History inserts and updates. The rest expands stored e-book paths, splits
 * the reader command and walks the genre tree.
 */
#include "books/BooksLogic.h"

#include "platform/db/Collation.h"
#include "platform/db/Session.h"

#include <QProcess>
#include <QSet>

#include <cstdlib>

namespace leaf {

using namespace Qt::StringLiterals;

// Every condition returns to the table's defaults, with fltrAllText as the "all" text, except the
// rating, which is saved before the reset and put back afterwards.
void ResetFilter(TBookFltRec &rec, const QString &fltrAllText)
{
    const TFltCond rating = rec.Rating;
    kit::ResetRecord(BookFilterTable(), rec, fltrAllText);
    rec.Rating = rating;
}

QString BooksBaseCondition()
{
    // A book is visible when it has no state, has state -1, or has a state whose NotVisible is
    // null or 0.
    return QStringLiteral(" ((Books.StateID = -1) or (Books.StateID is null) or (Books.StateID in "
                          "(Select ID from States Where Coalesce(NotVisible, 0) = 0)))");
}

// Skips empty parts and drops parts that are not numbers, keeping order and duplicates. For
// example, "3, x,,7" gives {3, 7}.
QList<qint64> ParseIdList(const QString &list)
{
    QList<qint64> ids;
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

const kit::TFilterTable<TBookFltRec> &BookFilterTable()
{
    using R = TBookFltRec;
    using kit::TCondKind;
    const auto starts = kit::BindStarts;
    // Each list of names from a table: "key, name".
    static const kit::TFilterTable<R> table{
        // The matching authors are found once and used for both the book and the work links.
        {.View = kit::NamesOf("chkAuthor", "lblAuthor", "cmbAuthors", "Автор", "Authors", "ID, ShortName"),
         .Cond = &R::Author,
         .Plain = u" Books.ID in (With A(ID) as (Select ID From Authors Where ShortName Like ? Escape '\\' or FullName "
                  "Like ? Escape '\\') Select BookID From Cr_Content Where UnitID in (Select ID From Cr_Authors Where "
                  "Type='2' and AuthorID in A) Union Select ID From Cr_Authors Where Type='1' and AuthorID in A)"_s,
         .Bind = [](const R &, const TFltCond &c) -> QVariantList {
             // This condition's SQL declares Escape '\', so its pattern goes through the escaping
             // variant of the starts-with pattern.
             return {kit::LikeStartsEscaped(c, c.CondText.trimmed()), kit::LikeStartsEscaped(c, c.CondText.trimmed())};
         }},
        {.View = kit::NamesOf("chkSeries", "lblSeries", "cmbSeries", "Серия", "Series", "ID, SeriesName",
                       "WHERE Coalesce(Literary, 0) = 0"),
         .Cond = &R::Series,
         .Plain = u" Books.SerieID in (Select ID From Series Where Coalesce(Literary, 0) = 0 And SeriesName Like ?)"_s,
         .Negated = u" Books.SerieID in (Select ID From Series Where Coalesce(Literary, 0) = 0 And Not SeriesName Like ?)"_s,
         .Bind = starts},
        {.View = kit::NamesOf("chkLSeries", "lblLSeries", "cmbLSeries", "Цикл", "Series", "ID, SeriesName", "WHERE Literary = 1"),
         .Cond = &R::LSeries,
         .Plain = u" Books.ID in (Select BookID From Cr_Content Where UnitID in (Select ID From Cont_Unit Where "
                  "LiterarySerie in (Select ID From Series Where Literary = 1 And SeriesName Like ?)))"_s,
         .Bind = starts},
        {.View = kit::NamesOf("chkTrans", "lblTrans", "cmbTrans", "Переводчик", "Trans", "ID, Name"),
         .Cond = &R::Trans,
         .Plain = u" Books.ID in (Select BookID From Cr_Content Where UnitID in (Select UnitID From Cr_Trans Where "
                  "TransID in (Select ID From Trans Where Name Like ?)))"_s,
         .Bind = starts},
        {.View = kit::NamesOf("chkPublish", "lblPublish", "cmbPublish", "Издательство", "Publisher", "ID, Name"),
         .Cond = &R::Publisher,
         .Plain = u" Books.PublisherID in (Select ID From Publisher Where Name Like ?)"_s,
         .Negated = u" Books.PublisherID in (Select ID From Publisher Where Not Name Like ?)"_s,
         .Bind = starts},
        // The genre tree of the window; the record holds the ids of the genre and those below it.
        {.View = {.Check = u"chkGenre"_s, .Label = u"lblGenre"_s, .Field = u"cmbGenre"_s, .Text = u"Жанр"_s,
                  .Kind = TCondKind::Own},
         .Cond = &R::Genre,
         .Unset = kit::TUnset::Empty,
         .Plain = u" Books.ID in (Select BookID From Cr_Genre Where GenreID in (?))"_s,
         .Bind = [](const R &, const TFltCond &c) -> QVariantList {
             // All the ids go in as one list value for the single placeholder of "in (?)".
             QVariantList ids;
             for (qint64 id : ParseIdList(c.CondText))
                 ids << id;
             return {QVariant(ids)};
         },
         .Valid = [](const R &, const TFltCond &c) { return !ParseIdList(c.CondText).isEmpty(); }},
        {.View = kit::NamesOf("chkState", "lblState", "cmbState", "Состояние", "States", "ID, Name"),
         .Cond = &R::State,
         .Plain = u" Books.StateID in (Select ID From States Where Name Like ?)"_s,
         .Negated = u" Books.StateID in (Select ID From States Where Not Name Like ?)"_s,
         .Bind = starts},
        {.View = {.Check = u"chkPlace"_s, .Label = u"lblPlace"_s, .Field = u"cmbPlace"_s, .Text = u"Место"_s,
                  .Kind = TCondKind::Place, .Table = u"Places"_s, .Fields = u"Place, Place"_s,
                  .Where = u"WHERE Place IS NOT NULL GROUP BY Place"_s, .Extra = u"ePlace"_s,
                  .ExtraText = u"Позиция (№)"_s},
         .Cond = &R::Place,
         .Plain = u" Books.ID in (Select BookID From Places Where Coalesce(Place, '') Like ? and "
                  "Coalesce(\"Position\", '') Like ?)"_s,
         .Bind = [](const R &r, const TFltCond &c) -> QVariantList {
             // Coalesce makes a missing place or position compare as an empty text, because Like
             // against null yields null and would drop the row.
             return {kit::LikeStarts(c.CondText.trimmed()), kit::LikeStarts(r.Position.trimmed())};
         },
         .Second = &R::Position},
        {.View = {.Check = u"chkMore"_s, .Label = u"lblMore"_s, .Field = u"cmbMoreParam"_s, .Text = u"Параметр"_s,
                  .Kind = TCondKind::Param, .Table = u"Parameters"_s, .Fields = u"ID, Name"_s,
                  .Extra = u"cmbMoreValue"_s, .Trim = false, .EmptyTakesFirst = true},
         .Cond = &R::Param,
         .Plain = u" Books.ID in (Select BookID From CrossParam Where TypeID = ? and Coalesce(ParamValue, '') Like ?)"_s,
         .Bind = [](const R &r, const TFltCond &c) -> QVariantList {
             // The field's text is the parameter type's key, and the second control's text is the
             // start of the value.
             return {c.CondText.trimmed().toLongLong(), kit::LikeStarts(r.ParamValueText.trimmed())};
         },
         .Second = &R::ParamValueText,
         .Valid = kit::IdIsNumber},
        // The rating picker of the window: "0".."5".
        {.View = {.Check = u"chkRating"_s, .Label = u"lblRating"_s, .Field = u"cmbRating"_s, .Text = u"Рейтинг"_s,
                  .Kind = TCondKind::Own},
         .Cond = &R::Rating,
         .Unset = kit::TUnset::Empty,
         .Plain = u" Books.Rating = ?"_s,
         .Bind = [](const R &, const TFltCond &c) -> QVariantList { return {c.CondText.trimmed().toInt()}; },
         .Valid = [](const R &, const TFltCond &c) {
             // The rating counts only when its text is a whole number, so an empty picker is not a
             // condition.
             bool ok = false;
             c.CondText.trimmed().toInt(&ok);
             return ok;
         }},
        // In the title or in a work's name.
        {.View = {.Check = u"chkName"_s, .Label = u"lblName"_s, .Field = u"Edit1"_s, .Text = u"Название"_s,
                  .Kind = TCondKind::Text},
         .Cond = &R::Title,
         .Unset = kit::TUnset::Empty,
         .Plain = u" (Books.Title Like ? or Books.ID in (Select BookID From Cr_Content, Cont_Unit Where "
                  "Cr_Content.UnitID = Cont_Unit.ID And (Cont_Unit.Name Like ? or Cont_Unit.OriginName Like ?)))"_s,
         .Bind = [](const R &, const TFltCond &c) -> QVariantList {
             // The title may hold the text anywhere, but a work's name or original name must start
             // with it. For example, "war" matches the title "Cold war" but not a work named "Cold
             // war".
             const QString title = c.CondText.trimmed();
             return {kit::LikeContains(title), kit::LikeStarts(title), kit::LikeStarts(title)};
         },
         .Valid = kit::NotBlank},
    };
    return table;
}

TSqlPart BuildBookWhere(const TBookFltRec &rec, const QString &fltrAll, bool *anySet)
{
    return kit::WhereOf(BookFilterTable(), rec, fltrAll, BooksBaseCondition(), anySet);
}

const kit::TListStatement &BookListStatement()
{
    // The pieces are joined into the list's query. MainAuthor is read as ShortName, which the
    // default order uses: latest DateReturn first, then author and title through dictionaryOrder,
    // then Volume.
    static const kit::TListStatement statement({
        QStringLiteral("SELECT Books.ID, Books.SerieID, Books.Title, Books.PublisherID, Books.PublishYear, "
                       "Books.StateID, Books.InfoID, Books.Volume, Books.DateReturn, Books.MainAuthor ShortName, "
                       "States.Name SName, Publisher.Name PubName, Series.SeriesName, Books.Rating"),
        QStringLiteral("FROM Books"),
        QStringLiteral("   LEFT OUTER JOIN States"),
        QStringLiteral("   ON  (Books.StateID = States.ID)  "),
        QStringLiteral("   LEFT OUTER JOIN Publisher"),
        QStringLiteral("   ON  (Books.PublisherID = Publisher.ID)  "),
        QStringLiteral("   LEFT OUTER JOIN Series"),
        QStringLiteral("   ON  (Books.SerieID = Series.ID)  "),
        kit::TListStatement::WherePlace(),
        QString(),
        kit::TListStatement::OrderPlace(),
    }, BooksBaseCondition(),
        QStringLiteral("ORDER BY \"DateReturn\" DESC, %1, %2, \"Volume\"")
            .arg(platform::db::dictionaryOrder(QStringLiteral("\"ShortName\"")),
                 platform::db::dictionaryOrder(QStringLiteral("\"Title\""))));
    return statement;
}

const kit::TGridLayoutNames &BookLayoutNames()
{
    static const kit::TGridLayoutNames n{QStringLiteral("BGridFld"), 9, QStringLiteral("BookGridAutoFit"),
                                         QStringLiteral("BookGridRowHeight"), QStringLiteral("BookGS"),
                                         QStringLiteral("BookQuery"), true};
    return n;
}

kit::TOrderFields BookOrderFields(const QStringList &listFieldNames)
{
    // Several joined tables have an "ID" or a "Name": every list field sorts by the column its
    // select item names, qualified by its table.
    return kit::TOrderFields::fromSelect(listFieldNames, BookListStatement().Select());
}

QString OrderByFromRanks(const QVector<kit::TGridFldRec> &records, const QStringList &fieldNames)
{
    return kit::OrderByFromRanks(records, BookOrderFields(fieldNames));
}

QString OrderByFromMarks(const QList<platform::widgets::TSortMark> &marks, QVector<kit::TGridFldRec> &records,
                         const QStringList &fieldNames)
{
    return kit::OrderByFromMarks(marks, records, BookOrderFields(fieldNames));
}

// def is the state of a book at home. Lent needs a move from def to another state with a due date
// set; Returned needs a move to def from another state with no due date. Otherwise, an unchanged
// state away from home with a changed due date is DueMoved, a move between two states that are
// both not def is PassedOn, and anything else is None. For example, a move from def to a loan
// state without a due date writes nothing.
TLoanRule DecideLoanRule(int def, int oldState, const QDate &oldDue, int newState, const QDate &newDue)
{
    const bool newSet = newDue.isValid();
    if (oldState == def && newState != def && newSet)
        return TLoanRule::Lent;
    if (newState == def && oldState != def && !newSet)
        return TLoanRule::Returned;
    if (newState == oldState) {
        // Moving the due date of a book at home is no loan.
        return newState != def && newDue != oldDue ? TLoanRule::DueMoved : TLoanRule::None;
    }
    if (oldState != def && newState != def)
        return TLoanRule::PassedOn;
    return TLoanRule::None;
}

QString ExpandBookPath(const QString &path, const QString &bookFiles)
{
    static const QString marker = QStringLiteral("%BOOKFILES%");
    // The marker matches in any letter case, and only its first occurrence is replaced. For
    // example, "%BookFiles%/a.fb2" with bookFiles "/lib" gives "/lib/a.fb2".
    const int at = path.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return path;
    QString out = path;
    out.replace(at, marker.size(), bookFiles);
    return out;
}

TReaderCommand SplitReaderCommand(const QString &bookReader, const QString &path)
{
    TReaderCommand cmd;
    // The program is the first quoted text, so that a quoted "%1" after it stays an argument.
    const int first = bookReader.indexOf(QLatin1Char('"'));
    const int last = first < 0 ? -1 : bookReader.indexOf(QLatin1Char('"'), first + 1);
    // With no pair of quotes, or an empty pair such as "", Ok stays false and nothing runs.
    if (first < 0 || last <= first + 1)
        return cmd;
    cmd.Program = bookReader.mid(first + 1, last - first - 1).trimmed();
    if (cmd.Program.isEmpty())
        return cmd;
    cmd.Ok = true;
    const int p = bookReader.indexOf(QLatin1String("%1"), 0, Qt::CaseInsensitive);
    if (p < 0) {
        // Without %1 the path is the only argument.
        cmd.Arguments << path;
        return cmd;
    }
    // The path goes in as one argument whatever it holds; the rest is split like a command line.
    static const QString slot = QStringLiteral("\x01PATH\x01");
    // Arguments are taken from the first %1 onward.
    QString tail = bookReader.mid(p);
    tail.replace(0, 2, slot);
    for (QString arg : QProcess::splitCommand(tail)) {
        arg.replace(slot, path);
        cmd.Arguments << arg;
    }
    return cmd;
}

} // namespace leaf

namespace leaf {

namespace {
// Adds the children of id depth-first: each child is added, then its own children at depth + 1,
// children in list order. A genre that is its own parent, or one already in seen, is skipped, so a
// loop in ParentId cannot recurse forever.
void walkGenres(const QList<TGenreNode> &genres, qint64 id, int depth, QList<QPair<TGenreNode, int>> &out,
                QSet<qint64> &seen)
{
    for (const TGenreNode &g : genres) {
        if (g.ParentId != id || g.Id == id || seen.contains(g.Id))
            continue;
        seen.insert(g.Id);
        out.append({g, depth});
        walkGenres(genres, g.Id, depth + 1, out, seen);
    }
}
} // namespace

QString GenreIdList(const QList<TGenreNode> &genres, qint64 id)
{
    // The id itself always comes first, even when no genre carries it. Seeding seen with it keeps
    // a child that points back from adding it twice. For example, genres 2 (parent 1) and 3
    // (parent 2) with id 1 give "1,2,3".
    QStringList ids{QString::number(id)};
    QList<QPair<TGenreNode, int>> below;
    QSet<qint64> seen{id};
    walkGenres(genres, id, 1, below, seen);
    for (const auto &b : std::as_const(below))
        ids << QString::number(b.first.Id);
    return ids.join(QLatin1Char(','));
}

QList<QPair<TGenreNode, int>> GenreTreeOrder(const QList<TGenreNode> &genres)
{
    QSet<qint64> all;
    for (const TGenreNode &g : genres)
        all.insert(g.Id);
    QList<QPair<TGenreNode, int>> out;
    QSet<qint64> seen;
    // Roots: no parent, or a parent that is not in the list.
    for (const TGenreNode &g : genres) {
        // A genre whose parent is another listed genre is skipped here and reached through that
        // parent. Genres already placed are skipped too.
        if ((g.ParentId != 0 && g.ParentId != g.Id && all.contains(g.ParentId)) || seen.contains(g.Id))
            continue;
        seen.insert(g.Id);
        out.append({g, 0});
        walkGenres(genres, g.Id, 1, out, seen);
    }
    return out;
}

namespace {
// Gives the ISO date text, or null for an invalid date, so the date can be compared with "IS ?".
QVariant sqlDate(const QDate &d) { return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(); }
} // namespace

// A null state reads as 0.
int LoanState(const QVariant &state) { return state.isNull() ? 0 : state.toInt(); }

QDate LoanDate(const QVariant &date)
{
    if (date.isNull())
        return QDate();
    if (date.typeId() == QMetaType::QDate)
        return date.toDate();
    // Text is read by its first ten characters, so "YYYY-MM-DD hh:mm" yields the date part.
    return QDate::fromString(date.toString().left(10), Qt::ISODate);
}

void WriteLoanHistory(platform::db::TSession &s, int def, qint64 bookId, int oldState, const QDate &oldDue, int newState,
                      const QDate &newDue, const QDate &today)
{
    const QString lend = QStringLiteral("Insert into History(StateID, BookID, DTF, DTTPlan) Values(?, ?, ?, ?)");
    const QString close =
        QStringLiteral("Update History set DTTFact = ? where StateID = ? and BookID = ? and DTTPlan IS ?");
    switch (DecideLoanRule(def, oldState, oldDue, newState, newDue)) {
    case TLoanRule::Lent:
        s.ExecSQL(lend, {newState, bookId, sqlDate(today), sqlDate(newDue)});
        break;
    case TLoanRule::Returned:
        s.ExecSQL(close, {sqlDate(today), oldState, bookId, sqlDate(oldDue)});
        break;
    case TLoanRule::DueMoved:
        s.ExecSQL(QStringLiteral("Update History set DTTPlan = ? where StateID = ? and BookID = ? and DTTPlan IS ?"),
                  {sqlDate(newDue), newState, bookId, sqlDate(oldDue)});
        break;
    case TLoanRule::PassedOn:
        // Passing a book on closes the old holder's record. A new record opens only when a new due
        // date is set.
        s.ExecSQL(close, {sqlDate(today), oldState, bookId, sqlDate(oldDue)});
        if (newDue.isValid())
            s.ExecSQL(lend, {newState, bookId, sqlDate(today), sqlDate(newDue)});
        break;
    case TLoanRule::None:
        break;
    }
}

} // namespace leaf
