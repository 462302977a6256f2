/*
 * Builds and drives the parts of a filter window. AddFilterButtons lays a right-aligned row of
 * Find, Restore and Cancel buttons under the condition column and wires them to the given
 * handlers. TFilterRows fills a grid one row at a time with a "not" check box, a label and the
 * value control. The combo helpers turn a combo's text into a condition or send it back to its
 * first item, and TParamLists keeps "name=id" lines beside each parameter's values. FilterKey,
 * RunFilterKey and FilterWindowEvent map the window's Ctrl keys and combo focus loss onto the
 * handlers from its event filter.
 */
#include "kit/filter/FilterForm.h"

#include "platform/db/Db.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kit {

TFilterButtons AddFilterButtons(QWidget *form, QBoxLayout *column, const QString &findText, const QString &restoreText,
                                const QString &closeText, const std::function<void()> &apply,
                                const std::function<void()> &remove)
{
    auto *row = new QHBoxLayout();
    // The stretch goes first, pushing the buttons to the right edge.
    row->addStretch();
    auto button = [&](const QString &name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, form);
        b->setObjectName(name);
        // The tooltip only shows the shortcut; the keys themselves are handled by FilterKey
        // through the event filter.
        b->setToolTip(hint);
        b->setMinimumWidth(100);
        row->addWidget(b);
        return b;
    };
    TFilterButtons b;
    b.Find = button(QStringLiteral("cmdFind"), findText, QStringLiteral("Ctrl+Enter"));
    b.Restore = button(QStringLiteral("cmdRestore"), restoreText, QStringLiteral("Ctrl+R"));
    b.Cancel = button(QStringLiteral("cmdCancel"), closeText, QStringLiteral("Ctrl+Q"));
    b.Find->setDefault(true);
    // With form as context, the connections end when the form is destroyed.
    QObject::connect(b.Find, &QPushButton::clicked, form, apply);
    QObject::connect(b.Restore, &QPushButton::clicked, form, remove);
    QObject::connect(b.Cancel, &QPushButton::clicked, form, &QWidget::close);
    column->addLayout(row);
    // The window takes its layout's size hint and cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);
    return b;
}

TFilterRows::TFilterRows(QWidget *form, QGridLayout *grid, const QString &notText) : m_form(form), m_grid(grid)
{
    auto *lblNot = new QLabel(notText, form);
    lblNot->setObjectName(QStringLiteral("lblNot"));
    lblNot->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The heading takes row 0 over the check-box and label columns; m_row starts at 1, so
    // conditions go below it, and column 2 (the controls) takes the spare width.
    grid->addWidget(lblNot, 0, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setHorizontalSpacing(8);
}

QCheckBox *TFilterRows::add(const QString &chkName, const QString &lblName, const QString &text, QWidget *field,
                            QWidget *extra)
{
    auto *chk = new QCheckBox(m_form);
    chk->setObjectName(chkName);
    auto *l = new QLabel(text, m_form);
    l->setObjectName(lblName);
    // The label's mnemonic moves focus to the value control.
    l->setBuddy(field);
    m_grid->addWidget(chk, m_row, 0);
    m_grid->addWidget(l, m_row, 1);
    if (extra) {
        auto *h = new QHBoxLayout();
        // The value control gets two thirds of the cell and the extra control one third.
        h->addWidget(field, 2);
        h->addWidget(extra, 1);
        m_grid->addLayout(h, m_row, 2);
    } else {
        m_grid->addWidget(field, m_row, 2);
    }
    ++m_row;
    return chk;
}

QComboBox *TFilterRows::combo(const QString &name, bool editable) const
{
    auto *c = new QComboBox(m_form);
    c->setObjectName(name);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(220);
    c->setMaxVisibleItems(20);
    return c;
}

void ComboExitRule(QComboBox *box, const QString &fltrAll)
{
    const QString t = box->currentText();
    // Whitespace-only text counts as empty; index 0 is the first item.
    if (t.trimmed().isEmpty() || t == fltrAll)
        box->setCurrentIndex(0);
}

bool TakeComboCondition(QComboBox *box, QCheckBox *notBox, TFltCond &c, const QString &fltrAll)
{
    const QString text = box->currentText().trimmed();
    // Unset cases: blank, the "all" text, or still on item 0 showing that item's own text;
    // c.Negate is left as it was in each.
    if (text.isEmpty() || text == fltrAll || (box->currentIndex() == 0 && text == box->itemText(0))) {
        c.CondText = fltrAll;
        return false;
    }
    c.CondText = text; // at most kCondTextWidth: a longer one is refused before
    c.Negate = notBox->isChecked();
    return true;
}

void TParamLists::Load(platform::db::TDataSet &params, platform::db::TDataSet &values)
{
    ParamNames.clear();
    ParamValues.clear();
    // values is walked from its first row for each parameter row, so ParamValues[k] holds what
    // values shows while params stands on parameter k.
    for (params.First(); !params.Eof(); params.Next()) {
        // A parameter named "Color" with ID 7 gives the line "Color=7".
        ParamNames << params.FieldValue(QStringLiteral("Name")).toString() + QLatin1Char('=') +
                          QString::number(params.FieldValue(QStringLiteral("ID")).toLongLong());
        QStringList list;
        for (values.First(); !values.Eof(); values.Next())
            list << values.FieldValue(QStringLiteral("ParamValue")).toString();
        ParamValues << list;
    }
}

QString TParamLists::IdOf(const QString &name) const
{
    for (const QString &line : ParamNames)
        if (line.section(QLatin1Char('='), 0, -2) == name)
            return line.section(QLatin1Char('='), -1).trimmed();
    return QString();
}

QString TParamLists::NameOf(const QString &id) const
{
    // Ids are compared trimmed on both sides.
    for (const QString &line : ParamNames)
        if (line.section(QLatin1Char('='), -1).trimmed() == id.trimmed())
            return line.section(QLatin1Char('='), 0, -2);
    return QString();
}

QStringList TParamLists::ValuesOf(const QString &name) const
{
    for (int k = 0; k < ParamNames.size(); ++k)
        if (ParamNames[k].section(QLatin1Char('='), 0, -2) == name)
            return ParamValues.value(k);
    return {};
}

// Index 0 (the first item) or -1 (nothing chosen) disables the position edit.
void PlaceClick(QComboBox *place, QLineEdit *position) { position->setEnabled(place->currentIndex() > 0); }

void ParamClick(QComboBox *param, QComboBox *value, const TParamLists &lists)
{
    // The typed value is put back after the items change; on the first item it is dropped with the
    // box disabled.
    const QString keep = value->currentText();
    value->clear();
    if (param->currentIndex() <= 0) {
        value->setEnabled(false);
        return;
    }
    value->setEnabled(true);
    value->addItems(lists.ValuesOf(param->currentText().trimmed()));
    value->setEditText(keep);
}

TFilterKey FilterKey(int key, Qt::KeyboardModifiers mods)
{
    // Only these four modifiers count, so the keypad flag on Enter does not block Ctrl+Enter;
    // Apply also accepts extra modifiers, while Q and R need Ctrl alone.
    const Qt::KeyboardModifiers m = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (m & Qt::ControlModifier))
        return TFilterKey::Apply;
    if (key == Qt::Key_Q && m == Qt::ControlModifier)
        return TFilterKey::Close;
    if (key == Qt::Key_R && m == Qt::ControlModifier)
        return TFilterKey::Remove;
    return TFilterKey::None;
}

bool RunFilterKey(int key, Qt::KeyboardModifiers modifiers, const std::function<void()> &apply,
                  const std::function<void()> &close, const std::function<void()> &remove)
{
    switch (FilterKey(key, modifiers)) {
    case TFilterKey::Apply:
        apply();
        return true;
    case TFilterKey::Close:
        close();
        return true;
    case TFilterKey::Remove:
        remove();
        return true;
    case TFilterKey::None:
        break;
    }
    return false;
}

bool FilterWindowEvent(QObject *watched, QEvent *event, const std::function<bool(int, Qt::KeyboardModifiers)> &handleKey,
                       const std::function<void(QComboBox *)> &comboLeft)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Every key press goes to handleKey, whose answer decides whether the event is used up.
        return handleKey(k->key(), k->modifiers());
    }
    // Returns false after a combo's focus-out, so the combo still gets the event.
    if (event->type() == QEvent::FocusOut)
        if (auto *c = qobject_cast<QComboBox *>(watched))
            comboLeft(c);
    return false;
}

} // namespace kit
