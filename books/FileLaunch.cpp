/*
 * Launches external programs and opens e-book files. Every launch goes through ExecuteFile, which
 * a test can redirect with SetLauncher. OpenBookFile expands the stored path and hands it either
 * to the configured reader command or to the desktop's file association.
 */
#include "books/FileLaunch.h"

#include "books/BooksLogic.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace leaf {

namespace {
// A function-local static, so the replaceable launcher exists before its first caller; it stays
// empty until SetLauncher gives it a function.
TLauncher &launcher()
{
    static TLauncher l;
    return l;
}
} // namespace

void SetLauncher(TLauncher l) { launcher() = std::move(l); }

void ExecuteFile(const QString &program, const QStringList &arguments, const QString &file)
{
    // While a launcher is set it takes every call, and nothing is started or opened here.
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
    // If a reader command fails to split (Ok is false), nothing is opened; the desktop is not used
    // as a fallback.
    if (!bookReader.isEmpty()) {
        const TReaderCommand cmd = SplitReaderCommand(bookReader, path);
        if (cmd.Ok)
            ExecuteFile(cmd.Program, cmd.Arguments, path);
        return;
    }
    ExecuteFile(QString(), {}, path);
}

} // namespace leaf
