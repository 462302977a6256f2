/*
 * Gives a record a row in the info table when it has none yet and returns that row's ID. The info
 * table is unlinked from its master, given a new posted row, and linked again through the relink
 * lambda on both the success and the failure path. The record is put into edit mode only when
 * needed, and that edit is the only one cancelled on failure. A transaction is opened and
 * committed here only when the session has none open.
 */
#include "kit/notes/NoteRow.h"

#include "platform/db/DataSet.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

namespace kit {

using namespace platform::db;

qint64 EnsureNoteRow(TDataSet *record, TTable *info, const QString &infoIdField, const QString &idField)
{
    if (!record || !info)
        throw EDatabaseError(QStringLiteral("No record to attach a note to."));
    TField *link = record->FieldByName(infoIdField);
    // A nonzero link is returned at once, and neither table is touched.
    if (!link->IsNull() && link->getAsLargeInt() != 0)
        return link->getAsLargeInt();

    TDataSource *master = info->MasterSource();
    const QString masterFields = info->MasterFields();
    const bool wasActive = info->Active();
    TSession *session = record->Session();
    // A transaction already open belongs to the caller, so it is neither committed nor rolled back
    // here.
    const bool ownTransaction = session && !session->InTransaction();
    // Restores the saved master fields before the master source, and reopens the table if it was
    // open or has a master.
    auto relink = [&] {
        info->Close();
        info->MasterFields = masterFields;
        info->SetMasterSource(master);
        if (wasActive || master)
            info->Open();
    };
    qint64 id = 0;
    bool weEdited = false;
    try {
        if (ownTransaction)
            session->StartTransaction();
        // Unlinked so that Append and Post work on the table without the master filter.
        info->Close();
        info->SetMasterSource(nullptr);
        info->MasterFields = QString();
        info->Open();
        info->Append();
        info->Post();
        id = info->FieldByName(idField)->getAsLargeInt();
        // The ID is read after Post; a zero ID counts as failure.
        if (id == 0)
            throw EDatabaseError(QStringLiteral("The new note row has no number."));
        if (record->State() != dsEdit && record->State() != dsInsert) {
            record->Edit();
            weEdited = true;
        }
        record->FieldByName(infoIdField)->setAsLargeInt(id);
        record->Post();
        if (ownTransaction)
            session->Commit();
    } catch (...) {
        if (ownTransaction && session->InTransaction())
            session->Rollback();
        // Only an edit begun here is cancelled; the record's earlier state is left alone.
        if (weEdited && record->State() == dsEdit) {
            try {
                record->Cancel();
            } catch (...) {
            }
        }
        // Errors from the cleanup are dropped so that the original exception is the one rethrown.
        try {
            relink();
        } catch (...) {
        }
        throw;
    }
    relink();
    return id;
}

} // namespace kit
