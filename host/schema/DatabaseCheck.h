#pragma once
// The start-up check of every catalogue's tables against its schema file, with their packing.
#include "host/schema/SplashSink.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>


namespace host {

// The catalogue's file is held by another program: nothing of it was changed, and the check can
// run again once the file is let go.
class CatalogueInUse : public std::runtime_error {
public:
    explicit CatalogueInUse(const QString &file);
    CatalogueInUse(const QString &file, const QString &text); // text: the message, in the language in use
    QString file() const { return m_file; } // as shown

private:
    QString m_file;
};

// The disk holding the catalogue's file is full: nothing of the file was changed.
class CatalogueDiskFull : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks and upgrades the tables of a catalogue against its schema file.
// schemaFile: a bare name ("bookdb.ini") is looked up in the program directory.
// alias: the catalogue's alias ("BooksDB"); its folder is created when missing and its database
// file is created when missing.
// Returns false when the schema file does not exist ("File Not Found - " is shown), true when
// every table was checked. Pack failures are shown and the check goes on; a file held by another
// program throws CatalogueInUse, a full disk CatalogueDiskFull; every other failure (an unreadable schema file, a table that
// cannot be altered, an index on a missing field...) throws std::runtime_error with a readable
// message after rolling back the table concerned.
bool CheckDatabase(const QString &schemaFile, const QString &alias, bool packAfter, bool packOnly);

// CheckDatabase, where a file in use by another program is said so with a try-again, and checked
// again on Retry. False when the schema file is missing or the user gave up on a file in use
// (nothing of it was changed).
bool CheckDatabaseOrAsk(const QString &schemaFile, const QString &alias, bool packAfter, bool packOnly);

// The checks of several catalogues side by side, as start-up runs them: each file on a connection
// of its own in a thread of its own, started as soon as it is known. finish() then takes them one
// by one, each as CheckDatabaseOrAsk would end: the splash follows the one waited for and stays
// alive, what its check has to say is shown, a file in use asks to try again (and is checked
// again here on Retry), a failure is thrown. A full disk is told once: the checks after the first
// that met it end without a word (each file is left as it was).
class SideBySideCheck {
public:
    struct Job {
        QString schemaFile;
        QString alias;
        bool packAfter = false;
        QString statusText; // the splash's status line while this check is waited for
    };

    SideBySideCheck();
    ~SideBySideCheck(); // waits for every check still running
    SideBySideCheck(const SideBySideCheck &) = delete;
    SideBySideCheck &operator=(const SideBySideCheck &) = delete;

    // Starts the check at once; its number for finish().
    std::size_t start(const Job &job);
    bool finish(std::size_t i);

private:
    struct Running;
    struct Texts;
    std::unique_ptr<Texts> m_texts; // looked up once, on the GUI thread
    std::vector<std::unique_ptr<Running>> m_running;
    bool m_diskFullTold = false;
};

// Rebuilds the indexes of one table and compacts the catalogue's database file. Close the
// datasets of the table first. Returns 0 or the database's error code (non-zero also when the
// table or alias does not exist).
int PackTable(const QString &tableName, const QString &alias);

// The progress picture at i of n steps: i * 20 / n rounded half to even (n = 0 gives the last
// frame), then repaint and process pending messages.
void ShowProgress(int i, int n);
int progressFrame(int i, int n);

} // namespace host
