#include "books/UEditAuthors.h"

#include "books/BookEditLogic.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/listwindow/ListWidgets.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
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

void FillCheckList(platform::widgets::TCheckList *list, const QList<QVariantList> &rows, const std::set<qint64> &chosen)
{
    // Items are made whole before they join the list, and the list sorts them once: no change
    // signal per item (a list of 20,000 authors opens at once).
    list->setUpdatesEnabled(false);
    for (const QVariantList &row : rows) {
        const qint64 id = row.value(0).toLongLong();
        auto *item = new kit::TDictionaryItem(row.value(1).toString());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(kIdRole, id);
        item->setCheckState(chosen.count(id) ? Qt::Checked : Qt::Unchecked);
        list->addItem(item);
    }
    list->sortItems();
    list->setUpdatesEnabled(true);
}

TEdAuthorForm::TEdAuthorForm(int itemId, QWidget *owner) : QDialog(owner), m_itemId(itemId)
{
    build();
    kit::TranslateForm(this, Language);
    if (owner)
        setFont(owner->font());
    TBDM *dm = G().BDM;
    const QString type = dm->AuthorsOfBook ? QStringLiteral("1") : QStringLiteral("2");
    // Every author is one entry with its own record id, so two people of the same short name
    // stay two entries. A list that cannot be read is reported; the dialog opens without it.
    try {
        m_chosen = LinkedAuthors(*dm->Sess_book, type, m_itemId);
        FillCheckList(AList, AuthorEntries(*dm->Sess_book), m_chosen);
    } catch (const EDatabaseError &e) {
        platform::ui().error(this, e.message());
    }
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
    const bool ofBook = dm->AuthorsOfBook;
    const QVariant book = dm->tblBooks->Active() && !dm->tblBooks->IsEmpty() ? dm->tblBooks->FieldValue(QStringLiteral("ID"))
                                                                          : QVariant();
    for (TDataSet *ds : {static_cast<TDataSet *>(dm->tblBAName), static_cast<TDataSet *>(dm->tblCAName)})
        if (ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert))
            ds->Post();
    // Only the marks the user changed are written; the links as read when the dialog opened
    // tell which those are.
    QList<TCheckMark> changed;
    for (int i = 0; i < AList->count(); ++i) {
        const QListWidgetItem *it = AList->item(i);
        const qint64 author = it->data(kIdRole).toLongLong();
        const bool checked = it->checkState() == Qt::Checked;
        if (checked != (m_chosen.count(author) > 0))
            changed.append({author, checked});
    }
    if (changed.isEmpty()) {
        accept();
        return;
    }
    // A book's new author is main as the card's "main by default" box says; a work's author is
    // an author of the book the work was opened from.
    SaveAuthorMarks(*dm->Sess_book, ofBook, m_itemId, G().FromLists ? QVariant() : book, G().MainDefault, changed);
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

void FitAuthorColumn(platform::widgets::TDBGrid *grid, int gridWidth)
{
    const int name = grid->ColumnOf(QStringLiteral("AuthorName"));
    const int main = grid->ColumnOf(QStringLiteral("Main"));
    if (name < 0 || main < 0)
        return;
    // The viewport follows the grid only after its resize event: count from the grid's width.
    QHeaderView *rows = grid->verticalHeader();
    const int inner = gridWidth - 2 * grid->frameWidth() - (rows->isVisible() ? rows->width() : 0) - 2;
    // A fit to this grid, not the user's width: the field keeps its width, so the main window's
    // authors panel, which shows the same field, looks as before.
    platform::db::TField *field = grid->ColumnField(name);
    const int chars = field->DisplayWidth;
    grid->setColumnWidth(name, std::max(60, inner - grid->columnWidth(main)));
    field->DisplayWidth = chars;
}

} // namespace leaf
