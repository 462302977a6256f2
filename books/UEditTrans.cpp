/*
 * Lets the user mark the translators of one work on a check list of translators. The constructor
 * fills the list and its marks, showing a database error instead of failing. cmdSaveClick writes
 * each item's mark for the work in one call, refreshes the translator table and accepts.
 */
#include "books/UEditTrans.h"

#include "books/UEditAuthors.h"

#include "books/BookEditLogic.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Language.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

namespace leaf {

using namespace platform::db;

TEdTransForm::TEdTransForm(int workId, QWidget *owner) : QDialog(owner), m_workId(workId)
{
    build();
    kit::TranslateForm(this, Language);
    if (owner)
        setFont(owner->font());
    TBDM *dm = G().BDM;
    // A list that cannot be read is reported; the dialog opens without it.
    try {
        FillCheckList(TList, TranslatorEntries(*dm->Sess_book), LinkedTranslators(*dm->Sess_book, m_workId));
    } catch (const EDatabaseError &e) {
        platform::ui().error(this, e.message());
    }
}

void TEdTransForm::build()
{
    setObjectName(QStringLiteral("EdTransForm"));
    setWindowTitle(QStringLiteral("Переводчики"));
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("BookTrans"), LanguageFile(), QString()});
    Language = texts.Language;
    // BuildCheckListDialog creates TList and both buttons, and wires the save button to
    // cmdSaveClick.
    BuildCheckListDialog(this, TList, "TList", cmdSave, cmdCancel, [this] { cmdSaveClick(); });
    TList->setMinimumSize(300, 320);
}

void TEdTransForm::cmdSaveClick()
{
    TBDM *dm = G().BDM;
    // A translator row still pending is posted first, so it is stored before the marks are
    // written.
    if (dm->tblCrTrans->Active() && (dm->tblCrTrans->State() == dsEdit || dm->tblCrTrans->State() == dsInsert))
        dm->tblCrTrans->Post();
    QList<TCheckMark> marks;
    for (int i = 0; i < TList->count(); ++i)
        marks.append({TList->item(i)->data(Qt::UserRole).toLongLong(), TList->item(i)->checkState() == Qt::Checked});
    SaveTranslatorMarks(*dm->Sess_book, m_workId, marks);
    // tblCrTrans is refreshed so views on it show the links just saved.
    if (dm->tblCrTrans->Active())
        dm->tblCrTrans->Refresh();
    accept();
}

} // namespace leaf
