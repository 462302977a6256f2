/*
 * A dialog that merges one author into another. The constructor builds the widgets and fills both
 * combo boxes from AuthorsByName over the book session. Button1Click reads the two chosen author
 * IDs and runs MergeAuthors inside kit::Guarded. On success it refreshes the open author table,
 * moves it to the receiving author and accepts. Button2 rejects the dialog.
 */
#include "books/AuthorMerge.h"

#include "books/DataModule.h"
#include "books/Globals.h"
#include "books/SprLogic.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace leaf {

using namespace platform::db;

TfrmAuthorMerge::TfrmAuthorMerge(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAuthorMerge"));
    setWindowTitle(QStringLiteral("Объединение авторов"));
    // The form texts are attached before any widget exists, and TranslateForm runs last, once
    // every named widget is in place.
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("AuthorMerge"), LanguageFile(), QString()});
    Language = texts.Language;
    auto *grid = new QGridLayout(this);
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    Label1 = named(new QLabel(QStringLiteral("Перенести информацию по автору"), this), "Label1");
    cbAuthorFrom = named(new QComboBox(this), "cbAuthorFrom");
    Label2 = named(new QLabel(QStringLiteral("автору"), this), "Label2");
    cbAuthorTo = named(new QComboBox(this), "cbAuthorTo");
    chkEmptyOnly = named(new QCheckBox(QStringLiteral("Переносить только в пустые поля"), this), "chkEmptyOnly");
    Button1 = named(new QPushButton(QStringLiteral("Выполнить"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Отмена"), this), "Button2");
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(cbAuthorFrom, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0, 1, 2);
    grid->addWidget(cbAuthorTo, 3, 0, 1, 2);
    grid->addWidget(chkEmptyOnly, 4, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 5, 0, 1, 2);
    cbAuthorFrom->setMinimumWidth(320);
    for (QComboBox *cb : {cbAuthorFrom, cbAuthorTo}) {
        // The blank first item carries ID 0. A combo left on it therefore yields 0, which
        // Button1Click treats as no author chosen.
        cb->addItem(QString(), 0);
        // A list that cannot be read is reported; the dialog opens without it.
        try {
            // Each row holds the ID in column 0 and the shown name in column 1. The query runs
            // once for each of the two combos.
            for (const QVariantList &row : AuthorsByName(*G().BDM->Sess_book))
                cb->addItem(row.value(1).toString(), row.value(0));
        } catch (const EDatabaseError &e) {
            // The error is caught separately for each combo, so an unreadable list can be reported
            // twice, and the dialog still opens with only the blank items.
            platform::ui().error(this, e.message());
        }
    }
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    kit::TranslateForm(this, Language);
    if (owner)
        setFont(owner->font());
}

void TfrmAuthorMerge::Button1Click()
{
    // A blank or unfilled combo gives 0 here, because the blank item's data is 0.
    const qint64 from = cbAuthorFrom->currentData().toLongLong();
    const qint64 to = cbAuthorTo->currentData().toLongLong();
    // Choosing the same author on both sides counts as nothing to merge.
    if (from == 0 || to == 0 || from == to)
        return; // nothing to merge: the dialog stays open
    TBDM *dm = G().BDM;
    // When Guarded returns false the dialog is left open, so the user can change the choice and
    // retry.
    if (!kit::Guarded(this, [&] { MergeAuthors(*dm->Sess_book, from, to, chkEmptyOnly->isChecked()); }))
        return;
    // The table is refreshed only when it is open, and the cursor is then moved to the receiving
    // author.
    if (dm->tblAuthor->Active()) {
        dm->tblAuthor->Refresh();
        dm->tblAuthor->Locate(QStringLiteral("ID"), to);
    }
    accept();
}

} // namespace leaf
