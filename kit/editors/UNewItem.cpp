/*
 * Builds the name-picker dialog and keeps its editable combo filled with the list's names that
 * start with the typed text. SetList reads the name column of every row into m_names once, and
 * refill rebuilds the combo from Offered after each user edit. OK runs CommitName through Guarded
 * and accepts when Guarded returns true. CommitName either locates an existing name regardless of
 * letter case or appends and posts a new row, leaving Key() on that row's key.
 */
#include "kit/editors/UNewItem.h"

#include "kit/editors/EditRules.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kit {

using namespace platform::db;

TfrmNewItem::TfrmNewItem(QWidget *parent, const QString &languageFile) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewItem"));
    setWindowTitle(QStringLiteral("Добавление"));
    Language = new TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("AddNew"));
    if (!languageFile.isEmpty())
        Language->setLanguageFile(languageFile);
    auto *g = new QGridLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbName = new QComboBox(this);
    cbName->setObjectName(QStringLiteral("cbName"));
    cbName->setEditable(true);
    // Typed text never enters the combo's items; new names reach the list only through CommitName.
    cbName->setInsertPolicy(QComboBox::NoInsert);
    cbName->setMinimumWidth(280);
    bOk = new QPushButton(QStringLiteral("Ok"), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bOk->setDefault(true);
    g->addWidget(Label1, 0, 0, 1, 3);
    g->addWidget(cbName, 1, 0, 1, 3);
    g->setColumnStretch(0, 1);
    g->addWidget(bOk, 2, 1);
    g->addWidget(bCancel, 2, 2);
    // textEdited fires for user typing only, not for refill's own setEditText.
    connect(cbName->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) { refill(t); });
    connect(bOk, &QPushButton::clicked, this, [this] {
        if (Guarded(this, [this] { CommitName(); }))
            accept();
    });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    Language->Translate();
}

void TfrmNewItem::SetList(TDataSet *list, const QString &listField, const QString &keyField)
{
    m_list = list;
    m_listField = listField;
    m_keyField = keyField;
    m_names.clear();
    // With no list, or one OpenIfWaiting does not open, m_names stays empty; refill still runs and
    // empties the combo.
    if (list && list->OpenIfWaiting()) {
        TField *f = list->FieldByName(listField);
        for (int r = 0; r < list->RecordCount(); ++r)
            m_names << list->valueAt(r, f).toString();
    }
    refill(QString());
}

QStringList TfrmNewItem::Offered(const QString &typed) const
{
    // startsWith is case-sensitive here: "Ann" offers "Anna" but not "anna".
    if (typed.isEmpty())
        return m_names;
    QStringList out;
    for (const QString &n : m_names)
        if (n.startsWith(typed))
            out << n;
    return out;
}

void TfrmNewItem::refill(const QString &typed)
{
    // clear and addItems can emit combo signals; the flag stops a nested refill from rebuilding
    // the items mid-way.
    if (m_filling)
        return;
    m_filling = true;
    cbName->clear();
    cbName->addItems(Offered(typed));
    // clear() also wipes the edit text, so the typed text is put back.
    cbName->setEditText(typed);
    m_filling = false;
}

bool TfrmNewItem::CommitName()
{
    // Reset first so any failing path leaves Key() null.
    m_key = QVariant();
    const QString text = NameToAdd(this, Language, cbName->currentText(), m_list ? m_list->FindField(m_listField) : nullptr);
    if (!m_list || text.isEmpty())
        return false;
    // A name already listed is chosen, never added twice.
    for (const QString &n : m_names)
        if (n.compare(text, Qt::CaseInsensitive) == 0) {
            // If Locate finds no row, m_key stays null and false is returned, though the combo
            // shows the listed name.
            if (m_list->Locate(m_listField, n, TLocateOptions(loCaseInsensitive)))
                m_key = m_list->FieldValue(m_keyField);
            // Shows the list's own spelling: typing "anna" for a listed "Anna" leaves "Anna" in
            // the box.
            cbName->setEditText(n);
            return !m_key.isNull();
        }
    // The question is put only when AskBeforeAdd exists and returns true; any answer without Yes
    // returns false and appends nothing.
    if (AskBeforeAdd && AskBeforeAdd()
        && !(platform::ui().message(this, AddQuestion(Language, text), platform::MsgIcon::Information,
                                    platform::BtnYes | platform::BtnNo)
             & platform::BtnYes))
        return false;
    m_list->Append();
    m_list->FieldByName(m_listField)->SetValue(text);
    m_list->Post();
    // Read after Post, so a key the dataset fills only when posting is what Key() returns.
    m_key = m_list->FieldValue(m_keyField);
    // Recorded so a second commit of the same name chooses this row instead of adding it again.
    m_names << text;
    cbName->setEditText(text);
    return true;
}

} // namespace kit
