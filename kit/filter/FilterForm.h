#pragma once
// Pieces of a catalogue's filter window: the rows of negatable conditions under their "not"
// heading, the combo rules (exit, read back into the record), the extra-parameter lists and
// the window's keys.
#include "kit/filter/FilterWhere.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QBoxLayout;
class QCheckBox;
class QPushButton;
class QComboBox;
class QEvent;
class QObject;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace platform::db {
class TDataSet;
}

namespace kit {

// Rows of a filter window: "not" box, label, value control (and an extra control beside it).
class TFilterRows {
public:
    // Puts the "not" heading (objectName "lblNot") above the check boxes.
    TFilterRows(QWidget *form, QGridLayout *grid, const QString &notText);
    QCheckBox *add(const QString &chkName, const QString &lblName, const QString &text, QWidget *field,
                   QWidget *extra = nullptr);
    QComboBox *combo(const QString &name, bool editable) const;

private:
    QWidget *m_form;
    QGridLayout *m_grid;
    int m_row = 1;
};

// Apply, remove and close in a row under the conditions, Apply the default; the window keeps
// its size. Apply and remove run their handlers, close closes the window.
struct TFilterButtons {
    QPushButton *Find = nullptr, *Restore = nullptr, *Cancel = nullptr;
};
TFilterButtons AddFilterButtons(QWidget *form, QBoxLayout *column, const QString &findText, const QString &restoreText,
                                const QString &closeText, const std::function<void()> &apply,
                                const std::function<void()> &remove);

// An editable combo left empty (or on the "all" text) goes back to its first item.
void ComboExitRule(QComboBox *box, const QString &fltrAllText);
// The combo's choice into the condition: the first item (or an empty or "all" text) means not
// set, the "not" box unchanged; else the trimmed text with its "not" box (a text longer than
// kCondTextWidth is refused before).
// True when the condition is set.
bool TakeComboCondition(QComboBox *box, QCheckBox *notBox, TFltCond &c, const QString &fltrAllText);

// The extra parameters: "name=id" per parameter and the values offered for each.
struct TParamLists {
    QStringList ParamNames;
    QList<QStringList> ParamValues;
    // From the parameters table and its values table (a detail that follows it).
    void Load(platform::db::TDataSet &params, platform::db::TDataSet &values);
    // The id of a parameter name; empty when there is none.
    QString IdOf(const QString &name) const;
    // The name of an id; empty when there is none.
    QString NameOf(const QString &id) const;
    QStringList ValuesOf(const QString &name) const;
};

// The position box is usable exactly when a place is chosen.
void PlaceClick(QComboBox *place, QLineEdit *position);
// A chosen parameter offers its values; the first item disables the value box.
void ParamClick(QComboBox *param, QComboBox *value, const TParamLists &lists);

// The filter window's keys: Ctrl+Enter applies, Ctrl+Q closes, Ctrl+R removes the filter.
enum class TFilterKey { None, Apply, Close, Remove };
TFilterKey FilterKey(int key, Qt::KeyboardModifiers modifiers);
// Runs what a key of the filter window does; true when the key was one of them.
bool RunFilterKey(int key, Qt::KeyboardModifiers modifiers, const std::function<void()> &apply,
                  const std::function<void()> &close, const std::function<void()> &remove);

// The filter window's event filter: a key press goes to handleKey (true when it used the key),
// a combo losing the focus to comboLeft. True when the event is used up.
bool FilterWindowEvent(QObject *watched, QEvent *event, const std::function<bool(int, Qt::KeyboardModifiers)> &handleKey,
                       const std::function<void(QComboBox *)> &comboLeft);

} // namespace kit
