#pragma once
// The modeless filter window every catalogue's list has: rows of negatable conditions over
// Apply, Clear and Close, the window's keys, and the lists filled from the catalogue. The rows,
// and how each condition is shown, taken and cleared, come from the catalogue's filter table;
// the window tells its owner through signals, never by reaching into it.
#include "kit/filter/FilterForm.h"
#include "kit/filter/FilterTable.h"

#include <QFont>
#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kit {

class TLanguage;
class TMX_FormCaption;

struct TFilterWindowSetup {
    QString ObjectName;    // the window's (the language file's) name
    QString Section;       // language section
    QString LanguageFile;
    QString Placement;     // where its position is kept
    QString NotText;       // the heading over the "not" boxes
    QString AllText;       // the "all" item of the lists
    std::function<QFont(const QFont &)> Font; // the user font on a base font
    bool StaysOnTop = true;
    // What Clear does after ClearConditions().
    enum class TClear {
        TakeCleared,    // the cleared controls are taken as the conditions and applied
        Apply,          // the cleared record is applied
        ApplyAndClose,  // the cleared record is applied and the window closes
    } Clear = TClear::TakeCleared;
    bool FixedFrame = false; // the frame cannot be resized (else only the maximize button goes)
    QString FindText = QStringLiteral("Применть"), ClearText = QStringLiteral("Убрать");
    QSqlDatabase Lists{};    // where the conditions' lists come from
    bool ShowsRecord = true; // a new window shows the record (else it starts on "all")
};

// A condition of the window's record with its row's controls.
struct TCondRow {
    TCondView View;
    TUnset Unset = TUnset::AllText;
    TFltCond *Cond = nullptr;
    QString *Second = nullptr;
    bool *Begins = nullptr;
    QCheckBox *Not = nullptr;
    QWidget *Field = nullptr;        // the control
    QComboBox *Box = nullptr;        // a combo, the place or the parameter list
    QLineEdit *Edit = nullptr;       // the free text or the position
    QComboBox *Value = nullptr;      // the parameter's value
    QCheckBox *BeginsBox = nullptr;  // "begins with"
};

class TFilterWindow : public QWidget {
    Q_OBJECT
public:
    TFilterWindow(QWidget *owner, const TFilterWindowSetup &setup);
    ~TFilterWindow() override;

    TLanguage *Language = nullptr;
    TMX_FormCaption *FormCaption1 = nullptr;
    QPushButton *cmdFind = nullptr, *cmdCancel = nullptr, *cmdRestore = nullptr;
    // The extra parameters' names and values.
    TParamLists Params;
    // The conditions' rows, in the table's order.
    QList<TCondRow> Conds;

    // Apply: the lists' exit rules, the conditions taken into the filter record, Applied.
    void cmdFindClick();
    // Clear (see TFilterWindowSetup::Clear).
    void cmdRestoreClick();
    // A key of the window as the form sees it before its controls; true when handled.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

signals:
    // The filter record holds the conditions to show: the list applies them.
    void Applied();
    // The window closed (it deletes itself).
    void Closed();

protected:
    QString AllText() const { return m_setup.AllText; }
    // Called at the end of the catalogue's constructor: the conditions' rows, the buttons, the
    // window translated, the lists filled, the record shown, the window placed.
    void Finish();

    // The lists of the rows (errors are shown; the window opens anyway); a catalogue adds the
    // parameters' values and lists of its own controls.
    virtual void FillLists();
    // A condition's row from the record.
    void ShowRow(TCondRow &row);
    // The record into the controls (when the window shows it).
    virtual void ShowRecord();
    // The controls into the filter record.
    virtual void TakeConditions();
    // The controls cleared; the "not" boxes too unless Clear takes the cleared controls.
    virtual void ClearConditions();
    bool ClearTakesControls() const { return m_setup.Clear == TFilterWindowSetup::TClear::TakeCleared; }

    // A control of the catalogue's own (TCondKind::Own): made for its row, shown, taken, cleared.
    virtual QWidget *MakeOwn(const TCondView &) { return nullptr; }
    virtual void ShowOwn(TCondRow &) {}
    virtual void TakeOwn(TCondRow &) {}
    virtual void ClearOwn(TCondRow &) {}

    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRows();
    QList<QComboBox *> exitCombos() const;

    TFilterWindowSetup m_setup;
    QVBoxLayout *m_column = nullptr;
    QGridLayout *m_grid = nullptr;
    std::unique_ptr<TFilterRows> m_rows;
};

// The filter window of a catalogue's record Rec, its conditions read from the catalogue's table.
template <class Rec>
class TFilterWindowOf : public TFilterWindow {
public:
    // Shows record; the list takes Record when it is applied.
    TFilterWindowOf(QWidget *owner, const TFilterWindowSetup &setup, const TFilterTable<Rec> &table, const Rec &record)
        : TFilterWindow(owner, setup), Record(record), m_table(table)
    {
        for (const TFilterCond<Rec> &t : m_table) {
            TCondRow row;
            row.View = t.View;
            row.Unset = t.Unset;
            row.Cond = &(Record.*t.Cond);
            row.Second = t.Second ? &(Record.*t.Second) : nullptr;
            row.Begins = t.Begins ? &(Record.*t.Begins) : nullptr;
            Conds << row;
        }
    }

    // The conditions as the window shows and takes them.
    Rec Record;

    // One condition of record (a letter tab's) into the window's record and its row.
    void ShowCondition(TFltCond Rec::*cond, const Rec &record)
    {
        for (qsizetype i = 0; i < m_table.size(); ++i) {
            const TFilterCond<Rec> &t = m_table[i];
            if (t.Cond != cond)
                continue;
            Record.*cond = record.*cond;
            if (t.Begins)
                Record.*t.Begins = record.*t.Begins;
            ShowRow(Conds[i]);
        }
    }

protected:
    void ClearConditions() override
    {
        TFilterWindow::ClearConditions();
        // A cleared name starts at its beginning.
        if (!ClearTakesControls())
            ResetRecord(m_table, Record, AllText(), true);
    }

private:
    const TFilterTable<Rec> m_table;
};

// The filter button: closes the shown filter window, else makes one with make() and shows it;
// the button's caption and the catalogue's shown flag follow.
void ToggleFilterWindow(QAbstractButton *button, bool &shown, QWidget *shownWindow, const std::function<QWidget *()> &make,
                        const QString &onCaption, const QString &offCaption);
// The same for a window class made as F(owner) and kept in window. A filter window made on
// TFilterWindow takes the overload below, which also follows the window's signals.
template <class F>
void ToggleFilterWindow(QAbstractButton *button, bool &shown, QPointer<F> &window, QWidget *owner,
                        const QString &onCaption, const QString &offCaption)
{
    const auto make = [&]() -> QWidget * {
        auto *made = new F(owner);
        window = made;
        return made;
    };
    ToggleFilterWindow(button, shown, window, make, onCaption, offCaption);
}

// The list window follows its filter window: Applied runs apply (errors shown over the filter
// window); Closed puts the button's caption back to offCaption and clears the shown flag.
void FollowFilterWindow(TFilterWindow *window, QAbstractButton *button, bool &shown, const QString &offCaption,
                        const std::function<void()> &apply);

// The filter button of a list window whose filter window make() makes, kept in window: Applied
// runs apply with the window, whose record the list takes.
template <class F, class Make>
void ToggleFilterWindow(QAbstractButton *button, bool &shown, QPointer<F> &window, Make make,
                        const QString &onCaption, const QString &offCaption,
                        const std::type_identity_t<std::function<void(F &)>> &apply)
{
    const auto made = [&]() -> QWidget * {
        F *w = make();
        window = w;
        FollowFilterWindow(w, button, shown, offCaption, [w, apply] { apply(*w); });
        return w;
    };
    ToggleFilterWindow(button, shown, window, made, onCaption, offCaption);
}

} // namespace kit
