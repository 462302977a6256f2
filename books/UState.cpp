/*
 * Runs the lending dialog for the book table's current record, or for a list of bookmarked rows.
 * The constructor records the book's old state and return date and puts the record in edit mode.
 * The lookup and clear handlers then change that edited record. save() posts the change and writes
 * one history row per changed book inside a single transaction, then emits Saved. Both cancelling
 * and destroying the dialog drop any edit still open on the book table.
 */
#include "books/UState.h"

#include "books/BooksLogic.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/lending/Lending.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/Help.h"
#include "platform/core/UiService.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace leaf {

using namespace platform::db;


TStateForm::TStateForm(QWidget *owner, const QList<TBookmark> &selected) : QDialog(owner), m_selected(selected)
{
    build();
    kit::TranslateForm(this, Language);
    if (owner)
        setFont(owner->font());
    TBDM *dm = G().BDM;
    TTable *books = dm->tblBooks;
    // The old state, date and ID are read before Edit is called, so that WriteHistory can compare
    // them with the values save() finds after the change. For a single book they keep the values
    // from when the dialog opened.
    OldState = LoanState(books->FieldValue(QStringLiteral("StateID")));
    OldDate = LoanDate(books->FieldValue(QStringLiteral("DateReturn")));
    BookID = books->FieldValue(QStringLiteral("ID")).toLongLong();
    if (books->State() != dsEdit && books->State() != dsInsert)
        books->Edit();
}

TStateForm::~TStateForm()
{
    // Whatever closed the dialog, the book is not left in edit mode.
    if (TBDM *dm = G().BDM) {
        // Any exception from Cancel is swallowed here, because a destructor must not let one
        // escape.
        try {
            if (dm->tblBooks->State() == dsEdit)
                dm->tblBooks->Cancel();
        } catch (...) {
        }
    }
}

// The shared lending builder creates the widgets. The assignment at the end fills this object's
// TLendingControls base part with what it returns, so the inherited members refer to those
// widgets.
void TStateForm::build()
{
    TBDM *dm = G().BDM;
    setObjectName(QStringLiteral("StateForm"));
    setWindowTitle(QStringLiteral("Состояние книги"));
    platform::setHelpContext(this, 2087);
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("State"), LanguageFile(), QString(), true});
    Language = texts.Language;
    FormCaption1 = texts.Caption;

    kit::TLendingSetup setup;
    setup.States = dm->dsState;
    setup.StateField = QStringLiteral("Name");
    setup.Item = dm->dsBook;
    setup.StateLabel = QStringLiteral("Адресат/Состояние");
    setup.DateLabel = QStringLiteral("Вернуть до");
    // A lambda is used so that the AddSprQuery setting is read each time it is asked, not fixed
    // once at build time.
    setup.AskBeforeAdd = [] { return G().Settings.AddSprQuery; };
    kit::TakeLendingHandlers(setup, this);
    static_cast<kit::TLendingControls &>(*this) = kit::BuildLendingControls(this, setup);

}

void TStateForm::DBLookupComboBox1Click()
{
    // A lent book is due back in a month.
    kit::ApplyStateRule(*G().BDM->tblBooks, DBLookupComboBox1->KeyValue(), G().Settings.DefaultBookState,
                        QDate::currentDate().addDays(30));
}

void TStateForm::cmdXStateClick()
{
    kit::ClearReturnDate(*G().BDM->tblBooks);
}

void TStateForm::WriteHistory()
{
    TBDM *dm = G().BDM;
    // The history table is closed while WriteLoanHistory writes through the session, then opened
    // again so it is read afresh with the new row.
    dm->tblHistory->Close();
    WriteLoanHistory(*dm->Sess_book, G().Settings.DefaultBookState, BookID, OldState, OldDate, NewState, NewDate,
                     QDate::currentDate());
    dm->tblHistory->Open();
}

// ContentsActive is switched off for the whole save. It is put back on both paths, and also in the
// catch block before rethrowing. With selected rows, the new state and date are taken from the
// dialog's edit, that edit is cancelled, and each bookmark is visited in turn. Example: three rows
// are selected and one bookmark is no longer valid. Two books are posted, two history rows are
// written, and last holds the ID of the second book.
void TStateForm::save()
{
    TBDM *dm = G().BDM;
    TTable *books = dm->tblBooks;
    const bool contents = dm->ContentsActive;
    dm->ContentsActive = false;
    try {
        if (books->State() == dsEdit)
            books->UpdateRecord();
        const QList<TBookmark> &selected = m_selected;
        // Every post and history write shares this one transaction, which is committed only after
        // the whole walk or the single save.
        TTransaction t(*dm->Sess_book);
        if (!selected.isEmpty()) {
            NewState = LoanState(books->FieldValue(QStringLiteral("StateID")));
            NewDate = LoanDate(books->FieldValue(QStringLiteral("DateReturn")));
            const QVariant newStateValue = books->FieldValue(QStringLiteral("StateID"));
            // The dialog's own edit of the current book is dropped: every book, the current one
            // included, is changed in the walk below.
            if (books->State() == dsEdit)
                books->Cancel();
            // If every bookmark is skipped, last stays 0 and no Locate is done afterwards.
            qint64 last = 0;
            for (const TBookmark &bm : selected) {
                if (!dm->BookQuery->BookmarkValid(bm))
                    continue;
                dm->BookQuery->GotoBookmark(bm);
                if (books->IsEmpty())
                    continue;
                // OldState, OldDate and BookID are refreshed for each book, so each history row
                // describes that book's own change.
                OldState = LoanState(books->FieldValue(QStringLiteral("StateID")));
                OldDate = LoanDate(books->FieldValue(QStringLiteral("DateReturn")));
                books->Edit();
                books->FieldByName(QStringLiteral("StateID"))->SetValue(newStateValue);
                // An invalid NewDate means the return date was cleared in the dialog, so each
                // book's DateReturn is cleared too.
                if (NewDate.isValid())
                    books->FieldByName(QStringLiteral("DateReturn"))->AsDate = NewDate;
                else
                    books->FieldByName(QStringLiteral("DateReturn"))->Clear();
                books->Post();
                BookID = books->FieldValue(QStringLiteral("ID")).toLongLong();
                last = BookID;
                WriteHistory();
            }
            t.Commit();
            emit Saved();
            dm->ContentsActive = contents;
            if (last)
                dm->BookQuery->Locate(QStringLiteral("ID"), last);
        } else {
            if (books->State() == dsEdit)
                books->Post();
            NewState = LoanState(books->FieldValue(QStringLiteral("StateID")));
            NewDate = LoanDate(books->FieldValue(QStringLiteral("DateReturn")));
            WriteHistory();
            t.Commit();
            emit Saved();
            // Locate runs only when the list query is open and has rows; otherwise the list is
            // left where it is.
            if (dm->BookQuery->Active() && !dm->BookQuery->IsEmpty())
                dm->BookQuery->Locate(QStringLiteral("ID"), BookID);
            dm->ContentsActive = contents;
        }
    } catch (...) {
        dm->ContentsActive = contents;
        throw;
    }
}

void TStateForm::cmdOkClick()
{
    // accept runs only if save returns without throwing; on an exception the dialog stays open.
    kit::Guarded(this, [this] {
        save();
        accept();
    });
}

void TStateForm::cmdCancelClick()
{
    reject();
}

void TStateForm::reject()
{
    // Any error from Cancel is shown, but the dialog is still rejected afterwards.
    try {
        TTable *books = G().BDM->tblBooks;
        if (books->State() == dsEdit)
            books->Cancel();
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
    QDialog::reject();
}

} // namespace leaf
