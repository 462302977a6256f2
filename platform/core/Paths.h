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

// Per-user folder for writable data (new alias folders, the ex-libris picture):
// $CATALOG_DATA_DIR, else $XDG_DATA_HOME/Varnel, else ~/.local/share/Varnel; never the program
// folder. Created on first use.
QString writableDataDir();

// Joins a folder and a file name with "/".
QString joinPath(const QString &dir, const QString &name);

} // namespace platform
