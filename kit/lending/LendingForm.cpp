/*
 * Builds the lending dialog's controls on a given dialog and wires them. The state box lists the
 * States source by its ID field and is bound to the item's state field. The date editor is bound
 * to the return date field. A grid of label, editor and reset button sits over a right-aligned
 * Save/Cancel row in a fixed-size layout. Handlers come from the setup: the state-chosen and reset
 * handlers run through Guarded, and Save and Cancel are connected directly when set. An event
 * filter makes a plain Esc in the state box cancel the dialog.
 */
#include "kit/lending/LendingForm.h"

#include "kit/controls/Guard.h"
#include "platform/core/UiService.h"
#include "platform/widgets/DBControls.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

namespace {

// Esc in the state box cancels the dialog at once, as it does everywhere else in it: the box
// would take the key for dropping its typed text.
class TEscapeCancels : public QObject {
public:
    // Parented to the box, the filter is deleted with it; the dialog is only pointed to.
    TEscapeCancels(platform::widgets::TDBLookupComboBox *box, QDialog *dialog)
        : QObject(box), m_box(box), m_dialog(dialog)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only an Esc with no modifier passes, and only while the drop-down list is closed, so Esc
        // on an open list still just closes the list.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape
            || static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier || m_box->view()->isVisible())
            return false;
        // The typed text goes first, so that leaving the box asks nothing.
        m_box->revert();
        // reject is virtual, so a dialog that overrides it, like the lending dialog, runs its own
        // cancel here.
        m_dialog->reject();
        // Returning true consumes the key, so the box never handles it afterwards.
        return true;
    }

private:
    platform::widgets::TDBLookupComboBox *m_box;
    QDialog *m_dialog;
};

} // namespace

TLendingControls BuildLendingControls(QDialog *dlg, const TLendingSetup &s)
{
    TLendingControls c;
    auto *v = new QVBoxLayout(dlg);
    auto *grid = new QGridLayout();
    c.Label1 = new QLabel(s.StateLabel, dlg);
    c.Label1->setObjectName(QStringLiteral("Label1"));
    c.DBLookupComboBox1 = new platform::widgets::TDBLookupComboBox(dlg);
    c.DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    c.DBLookupComboBox1->SetListSource(s.States);
    c.DBLookupComboBox1->SetListFields(QStringLiteral("ID"), s.StateField);
    c.DBLookupComboBox1->SetDataSource(s.Item);
    c.DBLookupComboBox1->SetDataField(s.StateIdField);
    c.DBLookupComboBox1->setMinimumWidth(240);
    auto *escape = new TEscapeCancels(c.DBLookupComboBox1, dlg);
    // Installed on the box and on its line edit, since typing in the box sends keys to the line
    // edit.
    c.DBLookupComboBox1->installEventFilter(escape);
    c.DBLookupComboBox1->lineEdit()->installEventFilter(escape);
    c.Label2 = new QLabel(s.DateLabel, dlg);
    c.Label2->setObjectName(QStringLiteral("Label2"));
    c.DBDateEdit1 = new platform::widgets::TDBDateEdit(dlg);
    c.DBDateEdit1->setObjectName(QStringLiteral("DBDateEdit1"));
    // The date editor shows and parses dates as two-digit day, month, then four-digit year,
    // dot-separated.
    c.DBDateEdit1->SetDateFormat(QStringLiteral("dd.MM.yyyy"));
    c.DBDateEdit1->SetDataSource(s.Item);
    c.DBDateEdit1->SetDataField(s.DateField);
    c.cmdXState = new QPushButton(QStringLiteral("X"), dlg);
    c.cmdXState->setObjectName(QStringLiteral("cmdXState"));
    c.cmdXState->setToolTip(QStringLiteral("Сбросить дату"));
    c.cmdXState->setFixedWidth(32);
    grid->addWidget(c.Label1, 0, 0);
    // The state box spans columns 1 and 2, above both the date editor and the reset button.
    grid->addWidget(c.DBLookupComboBox1, 0, 1, 1, 2);
    grid->addWidget(c.Label2, 1, 0);
    grid->addWidget(c.DBDateEdit1, 1, 1);
    grid->addWidget(c.cmdXState, 1, 2);
    // Only the editor column stretches, so the labels and the reset button keep their widths.
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    c.cmdOk = new QPushButton(QStringLiteral("Сохранить"), dlg);
    c.cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // Save is the default button, so Enter in the dialog saves.
    c.cmdOk->setDefault(true);
    c.cmdCancel = new QPushButton(QStringLiteral("Отмена"), dlg);
    c.cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {c.cmdOk, c.cmdCancel}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    // The dialog is fixed to its layout's size hint and cannot be resized.
    v->setSizeConstraint(QLayout::SetFixedSize);
    // A typed state missing from the list is handled by addToList, which asks first when
    // AskBeforeAdd says so; the wrapper refuses names made of blanks, with texts from Language.
    c.DBLookupComboBox1->OnNotInList =
        RefusingBlankNames(platform::widgets::TDBLookupComboBox::addToList(s.AskBeforeAdd, s.AddQuestion), s.Language);
    // guarded turns a possibly empty handler into a slot that does nothing when it is empty and
    // otherwise runs it through Guarded on the dialog.
    auto guarded = [dlg](const std::function<void()> &f) {
        return [dlg, f] {
            if (f)
                Guarded(dlg, f);
        };
    };
    const auto chosen = guarded(s.StateChosen);
    c.DBLookupComboBox1->OnChange = [chosen](platform::widgets::TDBLookupComboBox &) { chosen(); };
    QObject::connect(c.cmdXState, &QPushButton::clicked, dlg, guarded(s.ResetDate));
    // Save and Cancel are connected as given, without the guard, and only when set; an unset one
    // leaves its button with no handler.
    if (s.Save)
        QObject::connect(c.cmdOk, &QPushButton::clicked, dlg, s.Save);
    if (s.Cancel)
        QObject::connect(c.cmdCancel, &QPushButton::clicked, dlg, s.Cancel);
    return c;
}

} // namespace kit
