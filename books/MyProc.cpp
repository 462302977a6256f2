/*
 * Fills combo boxes from the data module's scratch query and launches programs or files.
 * ExecuteFile sends every launch to a replaceable test hook when one is set, and otherwise to
 * QProcess or the desktop service.
 */
#include "books/MyProc.h"

#include "books/BooksLogic.h"

#include "books/DataModule.h"
#include "books/Globals.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace leaf {

namespace {
TLauncher &launcher()
{
    static TLauncher l;
    return l;
}
} // namespace

void SetLauncher(TLauncher l) { launcher() = std::move(l); }

void FillComboFromSQL(const QString &table, const QString &fields, const QString &condition, const QString &firstItem,
                      QComboBox *combo)
{
    // The selection is remembered before the list is cleared; an unset combo (-1) counts as the
    // first item.
    const int index = std::max(combo->currentIndex(), 0);
    TBDM *dm = G().BDM;
    // G().BDM must already exist. The statement is plain concatenation, so condition must bring
    // its own leading space and keyword (for example " Where ..."). Because of "order by 2",
    // fields must list at least two columns.
    dm->RunScratch(QStringLiteral("Select ") + fields + QStringLiteral(" From ") + table + condition +
                   QStringLiteral(" order by 2"));
    QStringList items{firstItem};
    auto *q = dm->TMPQuery;
    for (q->First(); !q->Eof(); q->Next())
        items << q->FieldByNumber(1)->AsString();
    q->Close();
    combo->clear();
    combo->addItems(items);
    // If the remembered index is past the new list, the first entry (firstItem) is selected. For
    // example, index 5 with three rows gives four items, so index 0 is used.
    combo->setCurrentIndex(index < combo->count() ? index : 0);
}

void ExecuteFile(const QString &program, const QStringList &arguments, const QString &file)
{
    if (launcher()) {
        launcher()(program, arguments, file);
        return;
    }
    if (!program.isEmpty()) {
        QProcess::startDetached(program, arguments);
        return;
    }
    if (QFileInfo::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void OpenBookFile(const QString &storedPath, const QString &bookFiles, const QString &bookReader)
{
    if (storedPath.isEmpty())
        return;
    const QString path = ExpandBookPath(storedPath, bookFiles);
    if (!bookReader.isEmpty()) {
        const TReaderCommand cmd = SplitReaderCommand(bookReader, path);
        // If the reader command cannot be split, nothing is launched and the desktop is not tried.
        if (cmd.Ok)
            ExecuteFile(cmd.Program, cmd.Arguments, path);
        return;
    }
    ExecuteFile(QString(), {}, path);
}

} // namespace leaf
