#pragma once
// Small routines shared by the windows of the books catalogue.
#include <QString>
#include <QStringList>

#include <functional>


namespace leaf {

// Starts a program with an argument list (never through a shell), or, with an empty program,
// opens an existing local file with the desktop's program for it. The result is ignored.
void ExecuteFile(const QString &program, const QStringList &arguments, const QString &file);

// Replaces what ExecuteFile does (tests); an empty function restores the real one.
using TLauncher = std::function<void(const QString &program, const QStringList &arguments, const QString &file)>;
void SetLauncher(TLauncher launcher);

} // namespace leaf
