#pragma once
// Rules of the book card and work editors that need no window: the main-author text of the
// list, the ISBN checks, the stored and opened e-book path, a literary series' volume count.
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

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

} // namespace leaf
