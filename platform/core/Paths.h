#pragma once
// The program, settings and data folders.
#include <QString>

namespace platform {

// Folder of the running program: read-only files (language files, schema files, reports).
// Tests may point it elsewhere with setProgramDir().
QString programDir();
void setProgramDir(const QString &dir);

// Per-user settings folder ($CATALOG_CONFIG_DIR, else $XDG_CONFIG_HOME/Varnel, else ~/.config/Varnel).
// Created on first use.
QString configDir();

// Folder for writable data (alias folders, the ex-libris picture): the program folder when it is
// writable, else $CATALOG_DATA_DIR or $XDG_DATA_HOME/Varnel. Created on first use.
QString writableDataDir();

// Joins a folder and a file name with "/".
QString joinPath(const QString &dir, const QString &name);

} // namespace platform
