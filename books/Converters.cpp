/*
 * Links the books database to converter plug-in libraries. A book handle carries the session, the
 * book id and the Books table's column names and declared types, and the `kHost` callbacks use it
 * to let a module read and write that book's fields, authors and genres. An import runs a chain of
 * import converters, each chosen by the current file's extension and each producing the next file
 * name, until one clears its continue flag; the first parser then fills the book inside a
 * transaction that is committed only when the parser reports success. An ISBN lookup runs one
 * lookup converter and may parse its result, and an export runs one exporter per book and stops at
 * the first failure. The editor and list entry points take the current book from the data module,
 * ask the user for file names, show messages, and refresh the book's tables after an import.
 */
#include "books/Converters.h"

#include "books/DataModule.h"
#include "books/Globals.h"
#include "kit/controls/Language.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMenu>

#include <cstring>
#include <memory>

// The book handle the modules get: the session and the book, nothing else.
struct TConvBook {
    // Only borrowed: every callback runs its SQL through this session, so the session must outlive
    // the handle's use by a module.
    platform::db::TSession *session = nullptr;
    qint64 id = 0;
    // Filled once per handle by `bookHandle`. Field names from a module are looked up here without
    // regard to case.
    QStringList columns; // the book table's columns, as the database spells them
    QStringList types;   // their declared types, in the same order
};

namespace leaf {

using namespace platform::db;

namespace {

// Copies UTF-8 text into a caller's buffer, cut at a character boundary; returns the whole length.
int32_t putText(const QString &text, char *buf, int32_t capacity)
{
    // Returns the full UTF-8 length even when the text is cut, so a caller can compare it with
    // capacity to see truncation. A null buffer or a capacity of 0 or less only measures the text.
    const QByteArray u = text.toUtf8();
    if (buf && capacity > 0) {
        int n = std::min<int>(u.size(), capacity - 1);
        // Steps back over continuation bytes (top bits 10) so the cut never splits a character.
        // Example: "é" is C3 A9; with capacity 2, n starts at 1, u[1] is a continuation byte, n
        // drops to 0, the buffer gets "" and the call returns 2.
        while (n > 0 && n < u.size() && (uchar(u[n]) & 0xC0) == 0x80)
            --n;
        std::memcpy(buf, u.constData(), size_t(n));
        buf[n] = '\0';
    }
    return int32_t(u.size());
}

// Answers -1 for a null name or for a name that matches no column.
int columnIndex(const TConvBook *b, const char *field)
{
    if (!field)
        return -1;
    const QString f = QString::fromUtf8(field);
    for (int i = 0; i < b->columns.size(); ++i)
        if (b->columns[i].compare(f, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// For an index of -1, `QStringList::value` gives an empty string, which the callbacks treat as "no
// such field".
QString column(const TConvBook *b, const char *field) { return b->columns.value(columnIndex(b, field)); }

// No exception crosses into a module's code: each function answers -1 instead.
template <class F> int32_t shielded(F &&f)
{
    try {
        return f();
    } catch (...) {
        return -1;
    }
}

extern "C" int32_t hostGetField(TConvBook *b, const char *field, char *buf, int32_t capacity)
{
    return shielded([&]() -> int32_t {
        // The name put into the SQL text is always one of the table's own column names, never the
        // module's text as given. The book id is bound.
        const QString c = column(b, field);
        if (c.isEmpty())
            return -1;
        const QVariant v = b->session->SelectValue(QStringLiteral("Select \"%1\" From Books Where ID = ?").arg(c), {b->id});
        // A NULL field reads as an empty string, so the call returns 0 with "" in the buffer. On
        // success the return value is the text's length, not 0.
        return putText(v.toString(), buf, capacity);
    });
}

extern "C" int32_t hostSetField(TConvBook *b, const char *field, const char *value)
{
    return shielded([&]() -> int32_t {
        const int i = columnIndex(b, field);
        const QString c = b->columns.value(i);
        // The ID column can never be written, and an unknown field name also gives -1.
        if (c.isEmpty() || c.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            return -1;
        // The value goes in as a typed one would: cut to the field's size, refused when the
        // field's type cannot take it.
        int size = 0;
        const TFieldType type = fieldTypeFromDeclared(b->types.value(i), &size);
        const TField f(nullptr, c, type, size, fkData);
        // A null or empty value is stored as SQL NULL, not as an empty string.
        const QString v = QString::fromUtf8(value ? value : "");
        b->session->ExecSQL(QStringLiteral("Update Books Set \"%1\" = ? Where ID = ?").arg(c),
                            {f.toStored(v.isEmpty() ? QVariant() : QVariant(v)), b->id});
        return 0;
    });
}

extern "C" int32_t hostAddAuthor(TConvBook *b, const char *shortName, int32_t main)
{
    return shielded([&]() -> int32_t {
        const QString name = QString::fromUtf8(shortName ? shortName : "").trimmed();
        if (name.isEmpty())
            return -1;
        TSession &s = *b->session;
        // Authors are matched by exact ShortName. A missing author is created with the same text
        // as both ShortName and FullName and then read back for its id.
        QVariant id = s.SelectValue(QStringLiteral("Select ID From Authors Where ShortName = ?"), {name});
        if (id.isNull()) {
            s.ExecSQL(QStringLiteral("Insert Into Authors(ShortName, FullName) Values (?, ?)"), {name, name});
            id = s.SelectValue(QStringLiteral("Select ID From Authors Where ShortName = ?"), {name});
        }
        // If this book already links to the author as type '1', the existing link is kept and its
        // Main flag is not changed, yet the call still returns 0.
        if (s.SelectValue(QStringLiteral("Select Count(*) From Cr_Authors Where ID = ? And AuthorID = ? And Type = '1'"),
                          {b->id, id})
                .toInt() == 0)
            s.ExecSQL(QStringLiteral("Insert Into Cr_Authors(ID, AuthorID, Type, Main) Values (?, ?, '1', ?)"),
                      {b->id, id, main ? 1 : 0});
        return 0;
    });
}

extern "C" int32_t hostAddGenre(TConvBook *b, const char *name)
{
    return shielded([&]() -> int32_t {
        const QString n = QString::fromUtf8(name ? name : "").trimmed();
        if (n.isEmpty())
            return -1;
        TSession &s = *b->session;
        // This works like `hostAddAuthor`: the genre is found or created by exact name, and a link
        // that already exists is not added again.
        QVariant id = s.SelectValue(QStringLiteral("Select ID From Genre Where Name = ?"), {n});
        if (id.isNull()) {
            s.ExecSQL(QStringLiteral("Insert Into Genre(Name) Values (?)"), {n});
            id = s.SelectValue(QStringLiteral("Select ID From Genre Where Name = ?"), {n});
        }
        if (s.SelectValue(QStringLiteral("Select Count(*) From Cr_Genre Where BookID = ? And GenreID = ?"), {b->id, id})
                .toInt() == 0)
            s.ExecSQL(QStringLiteral("Insert Into Cr_Genre(BookID, GenreID) Values (?, ?)"), {b->id, id});
        return 0;
    });
}

extern "C" int32_t hostGetAuthor(TConvBook *b, int32_t index, char *buf, int32_t capacity)
{
    return shielded([&]() -> int32_t {
        if (index < 0)
            return -1;
        // Main authors come first, then the rest in rowid order, so index 0 is the main author
        // when the book has one. An index past the last author yields no row and so -1.
        const QVariant v = b->session->SelectValue(
            QStringLiteral("Select Authors.ShortName From Cr_Authors Join Authors On Authors.ID = Cr_Authors.AuthorID "
                           "Where Cr_Authors.ID = ? And Cr_Authors.Type = '1' "
                           "Order By Coalesce(Cr_Authors.Main, 0) Desc, Cr_Authors.rowid Limit 1 Offset ?"),
            {b->id, index});
        if (v.isNull())
            return -1;
        return putText(v.toString(), buf, capacity);
    });
}

// The first member carries the struct's size. The callbacks must stay in the order in which
// `TConvHost` declares its members.
const TConvHost kHost = {sizeof(TConvHost), hostGetField, hostSetField, hostAddAuthor, hostAddGenre, hostGetAuthor};

// Column names and types are read on each call, under the table name that `resolveTableName` gives
// for "Books".
TConvBook bookHandle(TSession &session, qint64 id)
{
    TConvBook b;
    b.session = &session;
    b.id = id;
    for (const QVariantList &column : session.SelectRows(QStringLiteral("Select name, type From pragma_table_info(?)"),
                                                         {session.resolveTableName(QStringLiteral("Books"))})) {
        b.columns << column.value(0).toString();
        b.types << column.value(1).toString();
    }
    return b;
}

// One library for one operation, unloaded when the operation ends whatever happened.
class Module {
public:
    // The library is only named here and is loaded on the first `resolve`.
    explicit Module(const QString &path) : m_lib(path) {}
    ~Module()
    {
        if (m_lib.isLoaded())
            m_lib.unload();
    }
    // Answers null both when the library cannot load and when the entry is missing. Callers report
    // both cases as the same missing-entry message.
    template <class F> F resolve(const char *entry)
    {
        if (!m_lib.isLoaded() && !m_lib.load())
            return nullptr;
        return reinterpret_cast<F>(m_lib.resolve(entry));
    }

private:
    QLibrary m_lib;
};

QString msg(const kit::TLanguage &l, const char *id) { return l.GetMessageText(QLatin1String(id)); }

// Reads at most kConvBufferSize bytes, so a module that left no terminator still yields bounded
// text.
QString bufferText(const char *buf)
{
    const QString t = QString::fromUtf8(buf, int(strnlen(buf, kConvBufferSize))).trimmed();
    return t;
}

} // namespace

// Each converter's index is its position in the plug table. Menus, `exporterAt` and
// `ImportForEditor` all index the same list by it.
QList<TConverter> ConvertersOf(const TPlugRec *plugs)
{
    QList<TConverter> out;
    for (int i = 0; i < int(TAPlugs_Count(plugs)); ++i) {
        TConverter c;
        c.index = i;
        c.kind = plugs[i].Kind;
        c.name = platform::plugin::plugName(plugs[i]);
        c.description = platform::plugin::plugDescription(plugs[i]);
        c.path = platform::plugin::plugPath(plugs[i]);
        out << c;
    }
    return out;
}

QString ConverterFileName(const QString &mainAuthor, const QString &title, const QString &extension)
{
    QString name = mainAuthor.trimmed() + QStringLiteral(" (") + title.trimmed() + QLatin1Char(')');
    for (QChar &ch : name)
        if (QStringLiteral("\\/:*?\"<>").contains(ch))
            ch = QLatin1Char('_');
    return name + extension;
}

// An import converter's name is the extension it takes, dot included, compared without case, so
// "x.TXT" matches a converter named ".txt". A file without a suffix never matches.
int FindImportConverter(const QList<TConverter> &converters, const QString &file)
{
    const QString suffix = QFileInfo(file).suffix();
    if (suffix.isEmpty())
        return -1;
    const QString ext = QLatin1Char('.') + suffix;
    for (const TConverter &c : converters)
        if (c.kind == kConvKindImport && c.name.compare(ext, Qt::CaseInsensitive) == 0)
            return c.index;
    return -1;
}

// Only the first parser in plug order is ever used for parsing.
int FirstParser(const QList<TConverter> &converters)
{
    for (const TConverter &c : converters)
        if (c.kind == kConvKindParser)
            return c.index;
    return -1;
}

TConvOutcome ParseBookFile(TSession &session, qint64 bookId, const QList<TConverter> &converters, const QString &file,
                           const uint8_t flags[4], const kit::TLanguage &language)
{
    TConvOutcome out;
    out.file = file;
    const int p = FirstParser(converters);
    const QString failed = msg(language, "ParseErr");
    if (p < 0) {
        out.message = failed;
        return out;
    }
    const TConverter &parser = converters[p];
    Module lib(parser.path);
    auto parse = lib.resolve<TConvParseProc>("ParseBook");
    if (!parse) {
        out.message = msg(language, "ConvNoEntry").arg(parser.path) + QLatin1Char('\n') + failed;
        return out;
    }
    TConvBook book = bookHandle(session, bookId);
    // The parser gets its own copy of the id, and whatever it writes back is not read.
    int32_t id = int32_t(bookId);
    int32_t work = 0;
    // The capacity passed to a module is kConvBufferSize - 1, so the last byte of this zeroed
    // buffer always stays a terminator.
    char buf[kConvBufferSize] = {};
    const QByteArray name = file.toUtf8();
    // Whatever the parser wrote stays only when it says the book was filled.
    TTransaction t(session);
    // `Commit` is reached only when the parser answers non-zero, so the writes of a failed parse
    // are never committed by this function.
    const uint8_t filled = parse(name.constData(), &id, &book, &kHost, &work, buf, kConvBufferSize - 1, flags[0],
                                 flags[1], flags[2], flags[3]);
    if (!filled) {
        const QString why = bufferText(buf);
        // The parser's own text comes first and the generic parse error follows, or the generic
        // text alone when the buffer is empty.
        out.message = why.isEmpty() ? failed : why + QLatin1Char('\n') + failed;
        return out;
    }
    t.Commit();
    out.done = true;
    return out;
}

TConvOutcome ImportBookFile(TSession &session, qint64 bookId, const QList<TConverter> &converters, const QString &file,
                            const kit::TLanguage &language)
{
    TConvOutcome out;
    QString current = file;
    // `cont` starts at 1 so the loop runs at least once. The module may change `cont` and `flag`
    // through their pointers on each round.
    uint8_t cont = 1, flag = 1;
    bool parse = false;
    while (cont) {
        const int i = FindImportConverter(converters, current);
        if (i < 0)
            break; // nothing takes this file: the import ends quietly
        // This is checked before a run, so at most kMaxConversions converters run. A chain that
        // keeps producing convertible files ends with the loop message and no parse.
        if (out.conversions == kMaxConversions) {
            out.message = msg(language, "ConvLoop").arg(file).arg(kMaxConversions);
            parse = false;
            break;
        }
        const TConverter &conv = converters[i];
        Module lib(conv.path);
        auto execute = lib.resolve<TConvExecuteProc>("Execute");
        if (!execute) {
            out.message = msg(language, "ConvNoEntry").arg(conv.path);
            parse = false;
            break;
        }
        char result[4096] = {};
        char buf[kConvBufferSize] = {};
        int32_t work = 0;
        const QByteArray input = current.toUtf8();
        // The converter writes the next file name into `result` and sets `cont`. A non-zero `rc`
        // ends the chain with its message.
        const int32_t rc = execute(result, int32_t(sizeof result), input.constData(), &work, buf, kConvBufferSize - 1,
                                   &cont, &flag, 1);
        ++out.conversions;
        if (rc != 0) {
            out.message = msg(language, "ConvFailed").arg(conv.description, bufferText(buf));
            parse = false;
            break;
        }
        // The converter's output name becomes the input of the next round and the outcome's file.
        current = QString::fromUtf8(result, int(strnlen(result, sizeof result)));
        out.file = current;
        // A zero `cont` both ends the loop and asks for a parse. A chain that stops because no
        // converter takes the file leaves `parse` false, since `cont` was non-zero when that round
        // began.
        parse = cont == 0;
    }
    if (!parse)
        return out;
    // An import parses with all four flags set, while an ISBN lookup passes {0, 1, 1, flag}.
    const uint8_t flags[4] = {1, 1, 1, 1};
    TConvOutcome p = ParseBookFile(session, bookId, converters, current, flags, language);
    p.conversions = out.conversions;
    return p;
}

TConvOutcome ImportByISBN(TSession &session, qint64 bookId, const QList<TConverter> &converters, int index,
                          const QString &isbn, const kit::TLanguage &language)
{
    TConvOutcome out;
    if (isbn.trimmed().isEmpty()) {
        out.message = msg(language, "ISBNEmpty");
        return out;
    }
    // A bad index or a converter that is not a lookup returns an empty outcome with no message.
    if (index < 0 || index >= converters.size() || converters[index].kind != kConvKindLookup)
        return out;
    const TConverter &conv = converters[index];
    bool parse = false;
    QString result;
    uint8_t flag = 0;
    {
        Module lib(conv.path);
        auto execute = lib.resolve<TConvExecuteProc>("Execute");
        if (!execute) {
            out.message = msg(language, "ConvNoEntry").arg(conv.path);
            return out;
        }
        char text[4096] = {};
        char buf[kConvBufferSize] = {};
        int32_t work = 0;
        uint8_t cont = 0;
        const QByteArray input = isbn.trimmed().toUtf8();
        const int32_t rc =
            execute(text, int32_t(sizeof text), input.constData(), &work, buf, kConvBufferSize - 1, &cont, &flag, 1);
        if (rc != 0) {
            out.message = msg(language, "ConvFailed").arg(conv.description, bufferText(buf));
            return out;
        }
        // Here a non-zero answer means "parse the result" (the reverse of the import chain).
        parse = cont != 0;
        result = QString::fromUtf8(text, int(strnlen(text, sizeof text)));
    }
    if (!parse)
        return out;
    // The fourth flag is whatever the lookup module left in `flag`.
    const uint8_t flags[4] = {0, 1, 1, flag};
    return ParseBookFile(session, bookId, converters, result, flags, language);
}

TConvOutcome ExportBooks(TSession &session, const TConverter &exporter, const QList<QPair<qint64, QString>> &targets,
                         const kit::TLanguage &language)
{
    TConvOutcome out;
    Module lib(exporter.path);
    auto execute = lib.resolve<TConvExportProc>("Execute");
    if (!execute) {
        out.message = msg(language, "ConvNoEntry").arg(exporter.path);
        return out;
    }
    // One loaded exporter serves every target, with a fresh handle per book. Books already written
    // stay written when a later one fails.
    for (const auto &[id, target] : targets) {
        TConvBook book = bookHandle(session, id);
        char buf[kConvBufferSize] = {};
        int32_t work = 0;
        const QByteArray name = target.toUtf8();
        if (execute(name.constData(), int32_t(id), &book, &kHost, &work, buf, kConvBufferSize - 1) != 0) {
            const QString why = bufferText(buf);
            out.message = msg(language, "ExportErr") + (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
            return out; // the rest of the books are not exported
        }
        // On success `file` is the last target written and `conversions` counts the exported
        // books.
        out.file = target;
        ++out.conversions;
    }
    out.done = true;
    return out;
}

void FillConverterMenu(QMenu *menu, const QList<TConverter> &converters, std::initializer_list<int> kinds,
                       const std::function<void(int)> &run)
{
    // The menu is rebuilt on every call. Each action captures its converter index by value.
    menu->clear();
    for (const TConverter &c : converters) {
        if (std::find(kinds.begin(), kinds.end(), c.kind) == kinds.end())
            continue;
        const int index = c.index;
        QAction *a = menu->addAction(c.description, menu, [run, index] { run(index); });
        a->setData(index);
    }
    // The menu is disabled when no converter has one of the requested kinds.
    menu->setEnabled(!menu->actions().isEmpty());
}

namespace {

// Example: description "Plain text" with name ".txt" gives "Plain text (*.txt)".
QString exportFilter(const TConverter &c) { return c.description + QStringLiteral(" (*") + c.name + QLatin1Char(')'); }

// The converter list is read again from `G().Plugs` on each call. False when the index is out of
// range or does not name an exporter.
bool exporterAt(int index, TConverter &out)
{
    const QList<TConverter> all = ConvertersOf(G().Plugs);
    if (index < 0 || index >= all.size() || all[index].kind != kConvKindExport)
        return false;
    out = all[index];
    return true;
}

} // namespace

void ExportFromList(QWidget *parent, platform::widgets::TDBGrid *grid, int index, bool selected,
                    const kit::TLanguage &language)
{
    TBDM *dm = G().BDM;
    TConverter exporter;
    if (!exporterAt(index, exporter) || !dm->BookQuery->Active() || dm->BookQuery->IsEmpty())
        return;
    auto nameOf = [&](TDataSet *ds) {
        return ConverterFileName(ds->FieldValue(QStringLiteral("ShortName")).toString(),
                                 ds->FieldValue(QStringLiteral("Title")).toString(), exporter.name);
    };
    QList<QPair<qint64, QString>> targets;
    // A single export uses the current row and a save dialog. A selection export asks for a folder
    // and builds each file name from that row's author and title.
    if (!selected) {
        const QString file = platform::ui().saveFile(parent, QString(), nameOf(dm->BookQuery), exportFilter(exporter));
        if (file.isEmpty())
            return;
        targets.append({dm->BookQuery->FieldValue(QStringLiteral("ID")).toLongLong(), file});
    } else {
        const QString folder = platform::ui().directory(parent, msg(language, "ConvFolder"), QString());
        if (folder.isEmpty())
            return;
        TDataSet *q = dm->BookQuery;
        TField *id = q->FieldByName(QStringLiteral("ID"));
        TField *author = q->FieldByName(QStringLiteral("ShortName"));
        TField *title = q->FieldByName(QStringLiteral("Title"));
        const QList<platform::db::TBookmark> rows = grid->SelectedRows();
        for (const platform::db::TBookmark &bm : rows) {
            // Bookmarks that no longer map to a row of the query are skipped.
            const int r = q->rowOf(bm);
            if (r < 0)
                continue;
            targets.append({q->valueAt(r, id).toLongLong(),
                            QDir(folder).filePath(ConverterFileName(q->valueAt(r, author).toString(),
                                                                    q->valueAt(r, title).toString(), exporter.name))});
        }
    }
    const TConvOutcome out = ExportBooks(*dm->Sess_book, exporter, targets, language);
    if (!out.message.isEmpty())
        platform::ui().error(parent, out.message);
}

namespace {

// Shows what went wrong and lets the book's tables read what the parser wrote.
void afterImport(QWidget *parent, const TConvOutcome &out)
{
    TBDM *dm = G().BDM;
    if (!out.message.isEmpty())
        platform::ui().error(parent, out.message);
    if (out.done) {
        // The lists first: a parser may have added authors and genres that the book's rows name.
        for (TDataSet *ds : std::initializer_list<TDataSet *>{dm->tblAuthor, dm->tblGenre, dm->tblBooks, dm->tblBAName,
                                                              dm->tblCAName, dm->tblCrGenre, dm->ContQuery})
            if (ds->Active())
                ds->Refresh();
    }
}

} // namespace

void ImportForEditor(QWidget *parent, int index, const QString &isbn, const QString &bookFiles,
                     const kit::TLanguage &language)
{
    TBDM *dm = G().BDM;
    const QList<TConverter> all = ConvertersOf(G().Plugs);
    if (index < 0 || index >= all.size() || !dm->tblBooks->Active() || dm->tblBooks->IsEmpty())
        return;
    // An import converter first asks for a file, starting in the books folder. A lookup works on
    // the current book with the given ISBN. Any other kind does nothing.
    if (all[index].kind == kConvKindImport) {
        const QString file = platform::ui().openFile(parent, QString(), bookFiles,
                                                     all[index].description + QStringLiteral(" (*") + all[index].name +
                                                         QLatin1Char(')'));
        if (!file.isEmpty())
            ImportFileForEditor(parent, file, language);
    } else if (all[index].kind == kConvKindLookup) {
        const qint64 book = dm->tblBooks->FieldValue(QStringLiteral("ID")).toLongLong();
        afterImport(parent, ImportByISBN(*dm->Sess_book, book, all, index, isbn, language));
    }
}

void ImportFileForEditor(QWidget *parent, const QString &file, const kit::TLanguage &language)
{
    TBDM *dm = G().BDM;
    if (!dm->tblBooks->Active() || dm->tblBooks->IsEmpty())
        return;
    // The import works on the book at the editor's current row.
    const qint64 book = dm->tblBooks->FieldValue(QStringLiteral("ID")).toLongLong();
    afterImport(parent, ImportBookFile(*dm->Sess_book, book, ConvertersOf(G().Plugs), file, language));
}

void ExportForEditor(QWidget *parent, int index, const kit::TLanguage &language)
{
    TBDM *dm = G().BDM;
    TConverter exporter;
    if (!exporterAt(index, exporter) || !dm->tblBooks->Active() || dm->tblBooks->IsEmpty())
        return;
    // The editor's name comes from the book's MainAuthor field, where the list uses ShortName.
    const QString file = platform::ui().saveFile(
        parent, QString(),
        ConverterFileName(dm->tblBooks->FieldValue(QStringLiteral("MainAuthor")).toString(),
                          dm->tblBooks->FieldValue(QStringLiteral("Title")).toString(), exporter.name),
        exportFilter(exporter));
    if (file.isEmpty())
        return;
    const TConvOutcome out =
        ExportBooks(*dm->Sess_book, exporter, {{dm->tblBooks->FieldValue(QStringLiteral("ID")).toLongLong(), file}}, language);
    if (!out.message.isEmpty())
        platform::ui().error(parent, out.message);
}

} // namespace leaf
