#include "books/UEditAuthors.h"

#include "books/DataModule.h"
#include "books/EditVars.h"
#include "books/Globals.h"
#include "kit/FormTexts.h"
#include "kit/Guard.h"
#include "kit/Language.h"
#include "kit/ListWidgets.h"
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

namespace {
constexpr int kIdRole = Qt::UserRole;
}

void BuildCheckListDialog(QDialog *dialog, platform::widgets::TCheckList *&list, const char *listName,
                          QPushButton *&save, QPushButton *&cancel, std::function<void()> onSave)
{
    auto *v = new QVBoxLayout(dialog);
    list = new platform::widgets::TCheckList(dialog);
    list->setObjectName(QLatin1String(listName));
    v->addWidget(list, 1);
    auto *h = new QHBoxLayout();
    h->addStretch();
    save = new QPushButton(QStringLiteral("Сохранить"), dialog);
    save->setObjectName(QStringLiteral("cmdSave"));
    save->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    h->addWidget(save);
    h->addWidget(cancel);
    v->addLayout(h);
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, onSave] { kit::Guarded(dialog, onSave); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

void FillCheckList(platform::widgets::TCheckList *list, QSqlQuery &rows, const std::set<qint64> &chosen)
{
    // Items are made whole before they join the list, and the list sorts them once: no change
    // signal per item (a list of 20,000 authors opens at once).
    list->setUpdatesEnabled(false);
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        auto *item = new kit::TDictionaryItem(rows.value(1).toString());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(kIdRole, id);
        item->setCheckState(chosen.count(id) ? Qt::Checked : Qt::Unchecked);
        list->addItem(item);
    }
    list->sortItems();
    list->setUpdatesEnabled(true);
}

TEdAuthorForm::TEdAuthorForm(QWidget *owner) : QDialog(owner)
{
    build();
    kit::TranslateForm(this, Language);
    if (owner)
        setFont(owner->font());
    TBDM *dm = G().BDM;
    const QString type = dm->AuthorsOfBook ? QStringLiteral("1") : QStringLiteral("2");
    std::set<qint64> &chosen = m_chosen;
    QSqlQuery q(dm->Sess_book->database());
    q.prepare(QStringLiteral("Select AuthorID From Cr_Authors Where Type = ? And ID = ?"));
    q.addBindValue(type);
    q.addBindValue(EV().AuthorsItemID);
    if (q.exec())
        while (q.next())
            chosen.insert(q.value(0).toLongLong());
    // Every author is one entry with its own record id, so two people of the same short name
    // stay two entries.
    QSqlQuery all(dm->Sess_book->database());
    if (all.exec(QStringLiteral("Select ID, ShortName From Authors")))
        FillCheckList(AList, all, chosen);
}

void TEdAuthorForm::build()
{
    setObjectName(QStringLiteral("EdAuthorForm"));
    setWindowTitle(QStringLiteral("Авторы"));
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("BookAuthor"), LanguageFile(), QString()});
    Language = texts.Language;
    BuildCheckListDialog(this, AList, "AList", cmdSave, cmdCancel, [this] { cmdSaveClick(); });
    AList->setMinimumSize(320, 360);
}

void TEdAuthorForm::cmdSaveClick()
{
    TBDM *dm = G().BDM;
    TSession &s = *dm->Sess_book;
    const bool ofBook = dm->AuthorsOfBook;
    const QString type = ofBook ? QStringLiteral("1") : QStringLiteral("2");
    const qint64 item = EV().AuthorsItemID;
    const QVariant book = dm->tblBooks->Active() && !dm->tblBooks->IsEmpty() ? dm->tblBooks->FieldValue(QStringLiteral("ID"))
                                                                          : QVariant();
    for (TDataSet *ds : {static_cast<TDataSet *>(dm->tblBAName), static_cast<TDataSet *>(dm->tblCAName)})
        if (ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert))
            ds->Post();
    // Only the marks the user changed are written; the links as read when the dialog opened
    // tell which those are.
    std::vector<const QListWidgetItem *> changed;
    for (int i = 0; i < AList->count(); ++i) {
        const QListWidgetItem *it = AList->item(i);
        if ((it->checkState() == Qt::Checked) != (m_chosen.count(it->data(kIdRole).toLongLong()) > 0))
            changed.push_back(it);
    }
    if (changed.empty()) {
        accept();
        return;
    }
    TTransaction t(s);
    for (const QListWidgetItem *it : changed) {
        const qint64 author = it->data(kIdRole).toLongLong();
        const bool checked = it->checkState() == Qt::Checked;
        const bool exists = s.SelectValue(QStringLiteral("Select count(*) From Cr_Authors Where ID = ? And Type = ? And AuthorID = ?"),
                                          {item, type, author}).toInt() > 0;
        if (exists && !checked) {
            s.ExecSQL(QStringLiteral("Delete From Cr_Authors Where ID = ? And Type = ? And AuthorID = ?"), {item, type, author});
        } else if (!exists && checked) {
            // A book's new author is main as the card's "main by default" box says; a work
            // without a main author takes its first new author as one, so that the works list
            // (which joins on the main author) shows it.
            QVariant main = ofBook ? QVariant(G().MainDefault ? 1 : 0) : QVariant();
            if (!ofBook
                && s.SelectValue(QStringLiteral("Select count(*) From Cr_Authors Where ID = ? And Type = '2' And Main = 1"),
                                 {item}).toInt() == 0)
                main = 1;
            s.ExecSQL(QStringLiteral("Insert Into Cr_Authors(AuthorID, ID, Type, Main) Values (?, ?, ?, ?)"),
                      {author, item, type, main});
            // A work's author is an author of the book the work was opened from.
            if (!ofBook && !G().FromLists && !book.isNull()
                && s.SelectValue(QStringLiteral("Select count(*) From Cr_Authors Where ID = ? And Type = '1' And AuthorID = ?"),
                                 {book, author}).toInt() == 0)
                s.ExecSQL(QStringLiteral("Insert Into Cr_Authors(AuthorID, ID, Type, Main) Values (?, ?, '1', ?)"),
                          {author, book, G().MainDefault ? 1 : 0});
        }
    }
    t.Commit();
    for (TDataSet *ds : {static_cast<TDataSet *>(dm->tblBAName), static_cast<TDataSet *>(dm->tblCAName),
                         static_cast<TDataSet *>(dm->tblCrAuthors)})
        if (ds->Active())
            ds->Refresh();
    if (!ofBook && dm->ContQuery->Active()) {
        const QVariant unit = dm->ContQuery->IsEmpty() ? QVariant() : dm->ContQuery->FieldValue(QStringLiteral("UnitID"));
        dm->ContQuery->Close();
        dm->ContQuery->Open();
        if (!unit.isNull())
            dm->ContQuery->Locate(QStringLiteral("UnitID"), unit);
    }
    accept();
}

} // namespace leaf
