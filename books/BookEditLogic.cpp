/*
 * Editing logic for the books catalogue: ISBN checks, the main-author text, stored book paths and
 * series volume counts, plus SQL helpers over a TSession. In Cr_Authors, Type '1' links an author
 * to a book and Type '2' links one to a work (Cont_Unit). The Save and Write functions compare the
 * marks the user set with the stored links, deleting unchecked ones and inserting new checked
 * ones. SaveAuthorMarks, SaveTranslatorMarks and AddAuthorWork do this inside a TTransaction that
 * is committed at the end.
 */
#include "books/BookEditLogic.h"

#include "platform/db/Collation.h"
#include "platform/db/Session.h"

namespace leaf {

namespace {

// Hyphens and blanks are layout, not part of the number: any dash (en and em dashes, the minus
// sign, a soft hyphen) and any blank (non-breaking ones included), as a number copied from a
// web page brings them.
bool isSeparator(QChar c)
{
    // The minus sign (U+2212) is a math symbol, not a dash. The soft hyphen, the zero-width space
    // and U+FEFF are format characters, not spaces. Neither test before them catches these four,
    // so they are listed one by one.
    return c.isSpace() || c.category() == QChar::Punctuation_Dash || c == QChar(0x2212) || c == QChar(0x00AD)
           || c == QChar(0x200B) || c == QChar(0xFEFF);
}

// Drops every separator and keeps all other characters. For example, "0-306-40615-2" becomes
// "0306406152".
QString compactISBN(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isSeparator(c))
            out += c;
    return out;
}

// Only ASCII digits pass. The checksums subtract '0' from the code, which is only right for these
// ten characters.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isTenMark(QChar c)
{
    // Latin X or the Cyrillic letter Ha that looks like it, in either case.
    return c == QLatin1Char('X') || c == QLatin1Char('x') || c == QChar(0x0425) || c == QChar(0x0445);
}

} // namespace

// Multiplies the first nine digits by the weights 10 down to 2 and adds the check character with
// weight 1. The number is valid when the sum divides by 11. For "0306406152":
// 0+27+0+42+24+0+24+3+10 = 130, plus 2 gives 132 = 11·12, so it is valid.
bool IsValidISBN10(const QString &text)
{
    const QString n = compactISBN(text);
    if (n.size() != 10)
        return false;
    int sum = 0;
    for (int k = 0; k < 9; ++k) {
        if (!isAsciiDigit(n[k]))
            return false;
        sum += (10 - k) * (n[k].unicode() - '0');
    }
    const QChar c = n[9];
    // A ten mark counts as 10 and is accepted only in the check position. An X earlier fails the
    // digit test in the loop.
    if (isTenMark(c))
        sum += 10;
    else if (isAsciiDigit(c))
        sum += c.unicode() - '0';
    else
        return false;
    return sum % 11 == 0;
}

// Weights alternate 1 and 3 over the first twelve digits, and the check digit must equal (10 − sum
// mod 10) mod 10. For "9780306406157" the sum is 93, r is 3, and 10 − 3 = 7 matches the last
// digit.
bool IsValidISBN13(const QString &text)
{
    const QString n = compactISBN(text);
    if (n.size() != 13)
        return false;
    int sum = 0;
    // All thirteen characters must be digits, the check digit included, but only the first twelve
    // go into the sum.
    for (int k = 0; k < 13; ++k) {
        if (!isAsciiDigit(n[k]))
            return false;
        if (k < 12)
            sum += (k % 2 ? 3 : 1) * (n[k].unicode() - '0');
    }
    const int r = sum % 10;
    return (r == 0 ? 0 : 10 - r) == n[12].unicode() - '0';
}

bool ISBNAcceptable(const QString &text)
{
    // A blank field is acceptable, meaning no ISBN. trimmed() only decides blankness; the checks
    // themselves strip separators with compactISBN.
    return text.trimmed().isEmpty() || IsValidISBN10(text) || IsValidISBN13(text);
}

// Rows marked Main are joined with ", ". Without any main row, a single row gives its own name.
// Otherwise collectMode picks the text: 0 the title, 1 the series text, 2 collectStr. Any other
// mode returns nullopt. An empty row list also falls through to collectMode.
std::optional<QString> MainAuthorText(const QList<TBookAuthorRow> &rows, int collectMode, const QString &title,
                                      const QString &seriesText, const QString &collectStr)
{
    bool anyMain = false;
    for (const TBookAuthorRow &r : rows)
        anyMain = anyMain || r.Main;
    if (anyMain) {
        // T carries a leading ", " that is dropped at the end; 53 characters of T are the 50
        // of the field plus that separator plus one to tell whether anything was left out.
        QString t;
        for (int i = 0; i < rows.size(); ++i) {
            if (!rows[i].Main)
                continue;
            t += QStringLiteral(", ") + rows[i].Name;
            // With kMainAuthorSize at 50, the loop stops once T reaches 53 characters. If more
            // rows follow, or T is longer than 53, "..." is inserted at index 49. mid(2, 50) then
            // keeps 47 name characters plus "...", which is exactly 50.
            if (t.size() >= kMainAuthorSize + 3) {
                if (i != rows.size() - 1 || t.size() > kMainAuthorSize + 3)
                    t.insert(kMainAuthorSize - 1, QStringLiteral("..."));
                break;
            }
        }
        // Drops the leading ", ", and a shorter T comes back whole.
        return t.mid(2, kMainAuthorSize);
    }
    if (rows.size() == 1)
        return rows.first().Name;
    switch (collectMode) {
    case 0: return title;
    case 1: return seriesText;
    case 2: return collectStr;
    default: return std::nullopt;
    }
}

// Replaces a leading bookFiles folder with the %BookFiles% token. With "/books", "/books/a.txt"
// becomes "%BookFiles%/a.txt". With "/books/", it becomes "%BookFiles%a.txt". An empty bookFiles
// leaves the path as it is.
QString StoredBookPath(const QString &file, const QString &bookFiles)
{
    // Only a whole leading folder: "/books" is no prefix of "/books2/a.txt".
    if (bookFiles.isEmpty() || !file.startsWith(bookFiles))
        return file;
    if (bookFiles.endsWith(QLatin1Char('/')) || file.size() == bookFiles.size()
        || file.at(bookFiles.size()) == QLatin1Char('/'))
        return QStringLiteral("%BookFiles%") + file.mid(bookFiles.size());
    return file;
}

// Returns the largest of the typed count, the number of works and the stored Volumes when that
// parses as an integer. For example, typed 3, 5 works and "4" give 5. Text that does not parse is
// ignored.
int SeriesVolumes(int typed, int workCount, const QVariant &volumes)
{
    int n = typed;
    if (workCount > n)
        n = workCount;
    bool ok = false;
    const int v = volumes.toString().trimmed().toInt(&ok);
    if (ok && v > n)
        n = v;
    return n;
}

QList<QPair<QString, qint64>> AllAuthors(platform::db::TSession &s)
{
    QList<QPair<QString, qint64>> authors;
    for (const QVariantList &row : s.SelectRows(QStringLiteral("Select ShortName, ID From Authors")))
        authors.append({row.value(0).toString(), row.value(1).toLongLong()});
    return authors;
}

// A null LangID comes through toInt() as 0.
int AuthorLanguage(platform::db::TSession &s, qint64 author)
{
    return s.SelectValue(QStringLiteral("Select LangID From Authors Where ID = ?"), {author}).toInt();
}

// The caller binds :AID. The works are those linked to the author with Type '2', ordered by the
// first column through dictionaryOrder.
QString AuthorWorksSql()
{
    return QStringLiteral("Select Name, Cont_Unit.\"Year\", ID, OriginName From Cont_Unit Where ID in "
                          "(Select ID From Cr_Authors Where AuthorID = :AID And Type = '2') Order By ")
        + platform::db::dictionaryOrder(QStringLiteral("1"));
}

// Has the same columns as AuthorWorksSql but a condition that is always false, so the result has
// that shape and no rows.
QString NoWorksSql() { return QStringLiteral("Select Name, Cont_Unit.\"Year\", ID, OriginName From Cont_Unit Where 0 = 1"); }

QVariant FindAuthor(platform::db::TSession &s, const QString &shortName)
{
    return s.SelectValue(QStringLiteral("Select ID From Authors Where ShortName = ?"), {shortName});
}

qint64 NewestAuthor(platform::db::TSession &s, const QString &shortName)
{
    // When several authors share the short name, this takes the highest ID among them.
    return s.SelectValue(QStringLiteral("Select max(ID) From Authors Where ShortName = ?"), {shortName}).toLongLong();
}

bool AuthorHasWork(platform::db::TSession &s, qint64 author, const QString &name)
{
    // Upper on both sides makes the name comparison ignore case.
    return s.SelectValue(QStringLiteral("Select count(*) From Cont_Unit Where Upper(Name) = Upper(?) And ID in "
                                        "(Select ID From Cr_Authors Where AuthorID = ? And Type = '2')"),
                         {name, author})
               .toInt()
           > 0;
}

qint64 AddAuthorWork(platform::db::TSession &s, qint64 author, const QString &name, int language)
{
    // The transaction keeps the new work and its author link together. The author becomes the
    // work's main author, OriginName repeats the name, and language 0 is stored as NULL.
    platform::db::TTransaction t(s);
    const qint64 work = s.InsertSQL(QStringLiteral("Insert Into Cont_Unit(Name, OriginName, Language) Values (?, ?, ?)"),
                                    {name, name, language ? QVariant(language) : QVariant()});
    s.ExecSQL(QStringLiteral("Insert Into Cr_Authors(AuthorID, Type, ID, Main) Values (?, '2', ?, 1)"), {author, work});
    t.Commit();
    return work;
}

bool AddWorkToBook(platform::db::TSession &s, const QVariant &book, const QVariant &work)
{
    // An existing link returns false and nothing is inserted, so the pair is never duplicated.
    if (s.SelectValue(QStringLiteral("Select count(*) From Cr_Content Where BookID = ? And UnitID = ?"), {book, work}).toInt() > 0)
        return false;
    s.ExecSQL(QStringLiteral("Insert Into Cr_Content(BookID, UnitID) Values (?, ?)"), {book, work});
    return true;
}

QList<QVariantList> AuthorEntries(platform::db::TSession &s) { return s.SelectRows(QStringLiteral("Select ID, ShortName From Authors")); }

QList<QVariantList> TranslatorEntries(platform::db::TSession &s) { return s.SelectRows(QStringLiteral("Select ID, Name From Trans")); }

namespace {

std::set<qint64> firstColumn(const QList<QVariantList> &rows)
{
    std::set<qint64> keys;
    for (const QVariantList &row : rows)
        keys.insert(row.value(0).toLongLong());
    return keys;
}

} // namespace

std::set<qint64> LinkedAuthors(platform::db::TSession &s, const QString &type, qint64 item)
{
    return firstColumn(s.SelectRows(QStringLiteral("Select AuthorID From Cr_Authors Where Type = ? And ID = ?"), {type, item}));
}

std::set<qint64> LinkedTranslators(platform::db::TSession &s, qint64 work)
{
    return firstColumn(s.SelectRows(QStringLiteral("Select TransID From Cr_Trans Where UnitID = ?"), {work}));
}

// Each mark is compared with the stored link of that Type. If it is present but unchecked, it is
// deleted. If it is absent and checked, it is inserted. Otherwise it is left alone. For a book,
// Main comes from mainDefault. For a work it is NULL unless the work has no main author yet.
// Unchecking an author from a work leaves that author's book link in place.
void SaveAuthorMarks(platform::db::TSession &s, bool ofBook, qint64 item, const QVariant &book, bool mainDefault,
                     const QList<TCheckMark> &marks)
{
    const QString type = ofBook ? QStringLiteral("1") : QStringLiteral("2");
    platform::db::TTransaction t(s);
    for (const TCheckMark &m : marks) {
        const qint64 author = m.Id;
        const bool exists = s.SelectValue(QStringLiteral("Select count(*) From Cr_Authors Where ID = ? And Type = ? And AuthorID = ?"),
                                          {item, type, author}).toInt() > 0;
        if (exists && !m.Checked) {
            s.ExecSQL(QStringLiteral("Delete From Cr_Authors Where ID = ? And Type = ? And AuthorID = ?"), {item, type, author});
        } else if (!exists && m.Checked) {
            // A work without a main author takes its first new author as one, so that the works
            // list (which joins on the main author) shows it.
            QVariant main = ofBook ? QVariant(mainDefault ? 1 : 0) : QVariant();
            if (!ofBook
                && s.SelectValue(QStringLiteral("Select count(*) From Cr_Authors Where ID = ? And Type = '2' And Main = 1"),
                                 {item}).toInt() == 0)
                main = 1;
            s.ExecSQL(QStringLiteral("Insert Into Cr_Authors(AuthorID, ID, Type, Main) Values (?, ?, ?, ?)"),
                      {author, item, type, main});
            // A new work author is also linked to the book (Type '1') when the book is given and
            // that link is missing, with Main from mainDefault.
            if (!ofBook && !book.isNull()
                && s.SelectValue(QStringLiteral("Select count(*) From Cr_Authors Where ID = ? And Type = '1' And AuthorID = ?"),
                                 {book, author}).toInt() == 0)
                s.ExecSQL(QStringLiteral("Insert Into Cr_Authors(AuthorID, ID, Type, Main) Values (?, ?, '1', ?)"),
                          {author, book, mainDefault ? 1 : 0});
        }
    }
    t.Commit();
}

// Applies the same compare-and-apply rule as SaveAuthorMarks to Cr_Trans, inside one transaction.
void SaveTranslatorMarks(platform::db::TSession &s, qint64 work, const QList<TCheckMark> &marks)
{
    platform::db::TTransaction t(s);
    for (const TCheckMark &m : marks) {
        const bool exists =
            s.SelectValue(QStringLiteral("Select count(*) From Cr_Trans Where UnitID = ? And TransID = ?"), {work, m.Id}).toInt() > 0;
        if (exists && !m.Checked)
            s.ExecSQL(QStringLiteral("Delete From Cr_Trans Where UnitID = ? And TransID = ?"), {work, m.Id});
        else if (!exists && m.Checked)
            s.ExecSQL(QStringLiteral("Insert Into Cr_Trans(TransID, UnitID) Values (?, ?)"), {m.Id, work});
    }
    t.Commit();
}

std::set<qint64> BookGenres(platform::db::TSession &s, qint64 book)
{
    return firstColumn(s.SelectRows(QStringLiteral("Select GenreID From Cr_Genre Where BookID = ?"), {book}));
}

// Only genres that are stored, shown and no longer linked are deleted, so stored genres that were
// not shown survive. For example, stored {1,2,5}, shown {1,2} and links {2,3} delete 1, keep 2 and
// 5, and insert 3.
void WriteBookGenres(platform::db::TSession &s, qint64 book, const std::set<qint64> &stored, const std::set<qint64> &shown,
                     const std::set<qint64> &links)
{
    for (qint64 genre : stored)
        if (shown.count(genre) && !links.count(genre))
            s.ExecSQL(QStringLiteral("Delete From Cr_Genre Where BookID = ? And GenreID = ?"), {book, genre});
    for (qint64 genre : links)
        if (!stored.count(genre))
            s.ExecSQL(QStringLiteral("Insert Into Cr_Genre(BookID, GenreID) Values (?, ?)"), {book, genre});
}

void RemoveWorkFromBook(platform::db::TSession &s, const QVariant &work, const QVariant &book)
{
    s.ExecSQL(QStringLiteral("Delete From Cr_Content Where UnitID = ? And BookID = ?"), {work, book});
}

// Returns the statement as separate lines. The caller binds :ID to the work.
QStringList WorkBooksLines()
{
    return {QStringLiteral("Select C.BookID, C.UnitID, C.Pos_Start, C.Pos_End, B.Title, B.MainAuthor"),
            QStringLiteral("From Cr_Content C Inner Join Books B On C.BookID = B.ID"), QStringLiteral("Where C.UnitID = :ID")};
}

QVariantList WorkPages(platform::db::TSession &s, qint64 book, qint64 work)
{
    // value(0) gives an empty list when the book does not contain the work.
    return s.SelectRows(QStringLiteral("Select Pos_Start, Pos_End From Cr_Content Where BookID = ? And UnitID = ?"), {book, work})
        .value(0);
}

void WriteWorkPages(platform::db::TSession &s, const QVariant &book, qint64 work, const QVariant &from, const QVariant &to,
                    bool typed)
{
    // An existing link gets its pages updated. A missing one is inserted only when typed is set;
    // otherwise nothing is written.
    const bool linked =
        s.SelectValue(QStringLiteral("Select count(*) From Cr_Content Where BookID = ? And UnitID = ?"), {book, work}).toInt() > 0;
    if (linked)
        s.ExecSQL(QStringLiteral("Update Cr_Content Set Pos_Start = ?, Pos_End = ? Where BookID = ? And UnitID = ?"),
                  {from, to, book, work});
    else if (typed)
        s.ExecSQL(QStringLiteral("Insert Into Cr_Content(BookID, UnitID, Pos_Start, Pos_End) Values (?, ?, ?, ?)"),
                  {book, work, from, to});
}

void StoreSeriesVolumes(platform::db::TSession &s, const QVariant &serie, int typed)
{
    // Counts the works in the series and stores SeriesVolumes of the typed count, that count and
    // the current Volumes, written back as text.
    const int count = s.SelectValue(QStringLiteral("Select count(ID) From Cont_Unit Where LiterarySerie = ?"), {serie}).toInt();
    const QVariant volumes = s.SelectValue(QStringLiteral("Select Volumes From Series Where ID = ?"), {serie});
    s.ExecSQL(QStringLiteral("Update Series Set Volumes = ? Where ID = ?"),
              {QString::number(SeriesVolumes(typed, count, volumes)), serie});
}

} // namespace leaf
