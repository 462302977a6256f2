#pragma once
// Rules of the book card and work editors that need no window: the main-author text of the
// list, the ISBN checks, the stored and opened e-book path, a literary series' volume count,
// and the statements of the book card, the work editor, the work picker and the author and
// translator check lists.
#include <QList>
#include <QStringList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>
#include <set>

namespace platform::db {
class TSession;
}

namespace leaf {

// ISBN checks on the number with hyphens and blanks removed: ISBN-10 is nine digits and a check
// character (a digit, or X / the Cyrillic Х for ten, either case); ISBN-13 is thirteen digits.
bool IsValidISBN10(const QString &text);
bool IsValidISBN13(const QString &text);
// An empty text or a valid ISBN of either kind.
bool ISBNAcceptable(const QString &text);

// One row of a book's author list.
struct TBookAuthorRow {
    QString Name;
    bool Main = false;
};
inline constexpr int kMainAuthorSize = 50;
// The MainAuthor text of a book: its main authors joined by ", " (a list that does not fit ends
// in "..." after 47 characters); without main authors the single author, or by collectMode
// (0 the title, 1 the series text, 2 collectStr). nullopt: leave the stored value unchanged.
std::optional<QString> MainAuthorText(const QList<TBookAuthorRow> &rows, int collectMode, const QString &title,
                                      const QString &seriesText, const QString &collectStr);

// The path stored for a chosen e-book file: a leading bookFiles folder becomes "%BookFiles%".
QString StoredBookPath(const QString &file, const QString &bookFiles);

// A literary series' Volumes after a part number was typed: the largest of the typed number,
// the number of works in the series and the former value (empty or no number counts as none).
int SeriesVolumes(int typed, int workCount, const QVariant &volumes);

// The work picker. Every author (short name, key).
QList<QPair<QString, qint64>> AllAuthors(platform::db::TSession &session);
// An author's language; 0 when none is stored.
int AuthorLanguage(platform::db::TSession &session, qint64 author);
// The works of an author (Name, Year, ID, OriginName; the author bound as :AID); the list's
// empty shape before an author is chosen.
QString AuthorWorksSql();
QString NoWorksSql();
// The key of an author with that short name (null when none), and of the newest one.
QVariant FindAuthor(platform::db::TSession &session, const QString &shortName);
qint64 NewestAuthor(platform::db::TSession &session, const QString &shortName);
// Whether the author has a work of that name, letter case aside.
bool AuthorHasWork(platform::db::TSession &session, qint64 author, const QString &name);
// Adds a work (its original name the same; the language when not 0) with the author as its main
// author, both or neither; the new work's key.
qint64 AddAuthorWork(platform::db::TSession &session, qint64 author, const QString &name, int language);
// Puts a work in a book; false, writing nothing, when the book holds it already.
bool AddWorkToBook(platform::db::TSession &session, const QVariant &book, const QVariant &work);

// The author and translator check lists. Their entries: every author (key, short name), every
// translator (key, name).
QList<QVariantList> AuthorEntries(platform::db::TSession &session);
QList<QVariantList> TranslatorEntries(platform::db::TSession &session);
// The authors linked to a book (type "1") or to a work ("2"); the translators of a work.
std::set<qint64> LinkedAuthors(platform::db::TSession &session, const QString &type, qint64 item);
std::set<qint64> LinkedTranslators(platform::db::TSession &session, qint64 work);
// One mark of a check list.
struct TCheckMark {
    qint64 Id = 0;
    bool Checked = false;
};
// Writes author marks of a book (ofBook) or a work, in one transaction: an unticked link goes, a
// ticked one missing is added. A book's new author is main as mainDefault says; a work's is main
// when the work has no main author yet, and becomes an author of `book` too (when not null and
// not one already, main as mainDefault says).
void SaveAuthorMarks(platform::db::TSession &session, bool ofBook, qint64 item, const QVariant &book, bool mainDefault,
                     const QList<TCheckMark> &marks);
// Writes the translator marks of a work, in one transaction, as SaveAuthorMarks does.
void SaveTranslatorMarks(platform::db::TSession &session, qint64 work, const QList<TCheckMark> &marks);

// The book card. The genres a book is linked to.
std::set<qint64> BookGenres(platform::db::TSession &session, qint64 book);
// Makes a book's genre links what the tree shows: of the genres shown, those stored but not in
// links lose their link, and links not stored are added (the caller holds the transaction).
void WriteBookGenres(platform::db::TSession &session, qint64 book, const std::set<qint64> &stored,
                     const std::set<qint64> &shown, const std::set<qint64> &links);
// Takes a work out of a book; the work itself stays.
void RemoveWorkFromBook(platform::db::TSession &session, const QVariant &work, const QVariant &book);

// The work editor. The books holding a work (BookID, UnitID, Pos_Start, Pos_End, Title,
// MainAuthor; the work bound as :ID).
QStringList WorkBooksLines();
// The pages of a work in a book (start, end); empty when the book does not
// hold it.
QVariantList WorkPages(platform::db::TSession &session, qint64 book, qint64 work);
// Stores the pages of a work in a book; a work the book does not hold is added to it only when
// a page was typed (typed).
void WriteWorkPages(platform::db::TSession &session, const QVariant &book, qint64 work, const QVariant &from,
                    const QVariant &to, bool typed);
// A literary series' Volumes after a part number was typed (see SeriesVolumes).
void StoreSeriesVolumes(platform::db::TSession &session, const QVariant &serie, int typed);

} // namespace leaf
