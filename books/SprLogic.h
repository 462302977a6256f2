#pragma once
// The rules of the books reference lists that do not need a window: the volume count of a
// literary series, deleting a work with everything that points at it, the entries the tree
// popup adds, the partial-key search of the name box, and merging one author into another.
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace platform::db {
class TDataSet;
class TSession;
} // namespace platform::db

namespace leaf {

// The larger of the stored volume count (the Volumes text, may be empty) and the number of works
// directly in the series; nothing when the stored text is not a number (it is left as it is).
std::optional<int> VolumeCount(const QString &stored, int works);

// Counts the works of the series and stores the volume count (one statement, values bound).
// Any error is swallowed and leaves Volumes as it was; returns whether it was written.
bool CountVolumes(platform::db::TSession &session, qint64 serieId);

// Deletes a work: its links to books, its authors, translators and awards, and the work, in one
// transaction (all or nothing). Throws EDatabaseError.
void DeleteWork(platform::db::TSession &session, qint64 workId);

// Appends an entry to a tree dataset (genres or literary series) and posts it: listField takes
// name; parent null makes a top-level entry, otherwise the parent field takes it.
void AppendTreeEntry(platform::db::TDataSet &ds, const QString &listField, const QString &parentField,
                     const QString &name, const QVariant &parent);

// Positions ds on the first visible row whose field starts with text (letter case as typed;
// quotes, "%" and "_" are plain characters). false when none does (the row stays).
bool LocateNamePrefix(platform::db::TDataSet &ds, const QString &fieldName, const QString &text);

// A link address the desktop may open: http, https, ftp and mailto only.
bool SafeLinkAddress(const QString &address);

// Every author (key, short name), by short name.
QList<QVariantList> AuthorsByName(platform::db::TSession &session);

// Merges one author into another: every link of the first moves to the second and the second's
// fields are filled from the first's, all in one transaction; the first author's row stays.
// Throws EDatabaseError when a statement fails (nothing is changed then) and
// std::invalid_argument when from and to are the same author or either is not chosen (0).
// Links that would come out twice (the same book or work already linked to both) are dropped
// first, keeping the main-author mark; then the rest move: book and work links, photos and web
// links. The works' own AuthorID column is left as it is. With emptyOnly only the target's empty
// fields are filled.
void MergeAuthors(platform::db::TSession &session, qint64 from, qint64 to, bool emptyOnly);

// The works of the author bound as :ID (ID, Name, OriginName, TypeID, Year, AuthorID,
// LiterarySerie, SeriePos, SeriesName, sParentName, FSerie), by name.
QStringList AuthorWorksLines();
// The works of the literary series bound as :ID and of every series below it, at any depth
// (cont_unit.*), by series, position in it, year.
QStringList SeriesWorksLines();
// The number the author's next photo takes: one more than the greatest, 1 for the first.
int NextAuthorPhotoNumber(platform::db::TSession &session, const QVariant &author);
// Whether a literary series has series below it.
bool HasSubSeries(platform::db::TSession &session, const QVariant &serie);

} // namespace leaf
