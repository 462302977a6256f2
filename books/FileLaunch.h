#pragma once
// Small routines shared by the windows of the books catalogue.
#include <QString>
#include <QStringList>

#include <functional>


namespace leaf {

// Starts a program with an argument list (never through a shell), or, with an empty program,
// opens an existing local file with the desktop's program for it. The result is ignored.
void ExecuteFile(const QString &program, const QStringList &arguments, const QString &file);

// Opens a book's stored e-book path: "%BookFiles%" becomes the folder of the settings; with a
// reader command set the reader gets the path as its argument, otherwise the desktop opens it.
void OpenBookFile(const QString &storedPath, const QString &bookFiles, const QString &bookReader);

// Replaces what ExecuteFile does (tests); an empty function restores the real one.
using TLauncher = std::function<void(const QString &program, const QStringList &arguments, const QString &file)>;
void SetLauncher(TLauncher launcher);

} // namespace leaf
