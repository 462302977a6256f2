#include "books/UEditTrans.h"

#include "books/UEditAuthors.h"

#include "books/DataModule.h"
#include "books/EditVars.h"
#include "books/Globals.h"
#include "kit/FormTexts.h"
#include "kit/Language.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <set>

namespace leaf {

using namespace platform::db;

TEdTransForm::TEdTransForm(QWidget *owner) : QDialog(owner)
{
    build();
    kit::TranslateForm(this, Language);
    if (owner)
        setFont(owner->font());
    TBDM *dm = G().BDM;
    std::set<qint64> chosen;
    QSqlQuery q(dm->Sess_book->database());
    q.prepare(QStringLiteral("Select TransID From Cr_Trans Where UnitID = ?"));
    q.addBindValue(EV().TransItemID);
    if (q.exec())
        while (q.next())
            chosen.insert(q.value(0).toLongLong());
    QSqlQuery all(dm->Sess_book->database());
    if (all.exec(QStringLiteral("Select ID, Name From Trans")))
        FillCheckList(TList, all, chosen);
}

void TEdTransForm::build()
{
    setObjectName(QStringLiteral("EdTransForm"));
    setWindowTitle(QStringLiteral("Переводчики"));
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("BookTrans"), LanguageFile(), QString()});
    Language = texts.Language;
    BuildCheckListDialog(this, TList, "TList", cmdSave, cmdCancel, [this] { cmdSaveClick(); });
    TList->setMinimumSize(300, 320);
}

void TEdTransForm::cmdSaveClick()
{
    TBDM *dm = G().BDM;
    TSession &s = *dm->Sess_book;
    const qint64 unit = EV().TransItemID;
    if (dm->tblCrTrans->Active() && (dm->tblCrTrans->State() == dsEdit || dm->tblCrTrans->State() == dsInsert))
        dm->tblCrTrans->Post();
    TTransaction t(s);
    for (int i = 0; i < TList->count(); ++i) {
        const QListWidgetItem *it = TList->item(i);
        const qint64 trans = it->data(Qt::UserRole).toLongLong();
        const bool checked = it->checkState() == Qt::Checked;
        const bool exists =
            s.SelectValue(QStringLiteral("Select count(*) From Cr_Trans Where UnitID = ? And TransID = ?"), {unit, trans}).toInt() > 0;
        if (exists && !checked)
            s.ExecSQL(QStringLiteral("Delete From Cr_Trans Where UnitID = ? And TransID = ?"), {unit, trans});
        else if (!exists && checked)
            s.ExecSQL(QStringLiteral("Insert Into Cr_Trans(TransID, UnitID) Values (?, ?)"), {trans, unit});
    }
    t.Commit();
    if (dm->tblCrTrans->Active())
        dm->tblCrTrans->Refresh();
    accept();
}

} // namespace leaf
