#pragma once
// Book converters: the utility plug-ins that export a book to a file, turn one file into another,
// look a book up by its ISBN and fill a book from a file. Each operation loads the libraries it
// needs by their absolute paths and unloads them before it returns; the modules reach the book
// only through the C interface of platform/core/BookConverterApi.h.
#include "platform/core/BookConverterApi.h"
#include "platform/core/UtilityPlugins.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

class QMenu;
class QWidget;

namespace kit {
class TLanguage;
}
namespace platform::db {
class TSession;
}
namespace platform::widgets {
class TDBGrid;
}

namespace leaf {

// One record of the utility plug-in list as the converters see it.
struct TConverter {
    int index = -1; // in the list
    int kind = kPlugKindNone;
    QString name;   // the extension with its dot (exporters and import converters)
    QString description;
    QString path;
};

QList<TConverter> ConvertersOf(const TPlugRec *plugs);

// A converter that always asks for another conversion would never stop.
inline constexpr int kMaxConversions = 16;

// Trim(author) + " (" + Trim(title) + ")" + extension, with \ / : * ? " < > made "_" (the vertical
// bar stays, as do the extension's own characters).
QString ConverterFileName(const QString &mainAuthor, const QString &title, const QString &extension);
// The first import converter whose name is the file's extension (with its dot, without regard
// to case); -1 when none.
int FindImportConverter(const QList<TConverter> &converters, const QString &file);
// The first parser of the list (only that one is ever used); -1 when none.
int FirstParser(const QList<TConverter> &converters);

// What an operation did. message: the text for the user when something went wrong (empty when
// the operation ended quietly).
struct TConvOutcome {
    bool done = false;   // the book was filled / every file was written
    int conversions = 0; // import converters run
    QString file;        // the last file produced
    QString message;
};

// The chain of import converters from file, then the parser on the last file produced when the
// last converter handed it on. A file whose extension no converter takes ends the import quietly.
TConvOutcome ImportBookFile(platform::db::TSession &session, qint64 bookId, const QList<TConverter> &converters,
                            const QString &file, const kit::TLanguage &language);
// The look-up at that index with the ISBN, then the parser on its result when it asks for it.
TConvOutcome ImportByISBN(platform::db::TSession &session, qint64 bookId, const QList<TConverter> &converters,
                          int index, const QString &isbn, const kit::TLanguage &language);
// The parse step alone: the first parser fills the book from file in one transaction; a parser
// that fails leaves the book as it was.
TConvOutcome ParseBookFile(platform::db::TSession &session, qint64 bookId, const QList<TConverter> &converters,
                           const QString &file, const uint8_t flags[4], const kit::TLanguage &language);
// The exporter writes each book to its target; the library is loaded once and the first error
// ends the export.
TConvOutcome ExportBooks(platform::db::TSession &session, const TConverter &exporter,
                         const QList<QPair<qint64, QString>> &targets, const kit::TLanguage &language);

// Fills a menu with one entry per converter of the kinds, in list order.
void FillConverterMenu(QMenu *menu, const QList<TConverter> &converters, std::initializer_list<int> kinds,
                       const std::function<void(int index)> &run);

// The main window's export of its current book, or of its selected books into a folder.
void ExportFromList(QWidget *parent, platform::widgets::TDBGrid *grid, int index, bool selected,
                    const kit::TLanguage &language);
// The book card's import (a file or the ISBN look-up) and export of the edited book.
void ImportForEditor(QWidget *parent, int index, const QString &isbn, const QString &bookFiles,
                     const kit::TLanguage &language);
void ExportForEditor(QWidget *parent, int index, const kit::TLanguage &language);
// The import chain on a file chosen for the edited book (its e-book file).
void ImportFileForEditor(QWidget *parent, const QString &file, const kit::TLanguage &language);

} // namespace leaf
