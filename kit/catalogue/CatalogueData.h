#pragma once
// Data-module pieces that every catalogue uses alike: opening the catalogue, the scratch query's
// one-statement run, a cascade delete held in one transaction, and the data module's end.
#include "platform/db/Db.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

namespace kit {

class TComponentList;
class TLanguage;

// The one message shown when a catalogue's database cannot be opened (damaged, not a catalogue
// at all): in the user's language, naming the file; the database's own text means nothing to a
// user.
QString OpenFailureText(const TLanguage &language, const QString &alias);

// A catalogue file that another program holds (a write of its own in progress, a lock) is sound:
// the user is told that it is in use, never that it is damaged. The message, %1 the file.
QString InUseMessage(const TLanguage &language);
// The same, asked whether to try again: true when the answer is Retry. file: the database file,
// as shown.
bool AskRetryInUse(const TLanguage &language, const QString &file);

// open (the catalogue's session and datasets) run until it goes through: a file in use asks to
// try again and runs open again on Retry; any other database failure shows OpenFailureText.
// False when the catalogue stayed closed. Errors other than the database's pass on.
bool OpenCatalogue(const TLanguage &language, const QString &alias, const std::function<void()> &open);

// A data module whose opening failed is dropped, so that the next request tries again (and
// says so again when it fails).
template <class DataModule> void DropUnopened(DataModule *&dm)
{
    if (dm && !dm->Opened()) {
        delete dm;
        dm = nullptr;
    }
}

// Set while a data module is made for its main window: the list's statement as the window
// first opens it (see TListFrame::SetFirstListStatement).
template <class DataModule> std::function<void(DataModule &)> &PendingListStatement()
{
    static std::function<void(DataModule &)> set;
    return set;
}

// Called by a data module once its session is open and before its tables: the list's statement
// is set as the window first opens it and started, so that it is read once, and sorts while the
// tables are opened and the window is built.
template <class DataModule> void SetListStatementNow(DataModule &dm)
{
    if (const auto set = std::exchange(PendingListStatement<DataModule>(), nullptr))
        set(dm);
}

// The greatest all-digit number in column of table (blanks around it allowed, at most digits
// long, so that it fits an integer); null when there is none.
QString MaxNumberSql(const QString &table, const QString &column, int digits);
// One more than that number; "1" when there is none.
QString NextNumber(const QVariant &maxNumber);

// Scratch query: close, clear, one statement, open.
void RunScratch(platform::db::TQuery &scratch, const QString &sql, const QVariantList &params = {});

// The detail rows of a list's current row (a cassette's films, a book's works): details takes the
// row's key field as its parameter and filter (without a row, a key that matches nothing) and is
// read again, also for the row it showed last, so that what another window changed meanwhile
// shows. Called by the master's after-scroll while the details are shown.
void FollowCurrentRow(platform::db::TDataSet &master, const QString &keyField, platform::db::TQuery &details,
                      const QString &detailKey);

// A cascade started by a before-delete handler: its statements run in a transaction that the
// after-delete handler commits; whatever stops the delete rolls it back.
class TCascade {
public:
    // Opens the transaction and runs the statements, each with the one value id.
    void Run(platform::db::TSession &session, const QStringList &statements, const QVariant &id);
    // The same with several values, bound in order in every statement ("?1", "?2" may repeat).
    void Run(platform::db::TSession &session, const QStringList &statements, const QVariantList &params);
    // After-delete: the row went, the cascade stays.
    void Commit();
    // Deletes the current row of ds with its cascade; false when the delete was abandoned.
    bool Delete(platform::db::TDataSet &ds);

private:
    std::unique_ptr<platform::db::TTransaction> m_open;
};

// The end of a data module: an unfinished cascade rolls back while the session is there, the
// session closes, the datasets go before the session they use, and the session last.
void CloseDataModule(TCascade &cascade, TComponentList &components, platform::db::TSession *&session);

} // namespace kit
