#pragma once
// The modeless filter window every catalogue's list has: rows of negatable conditions over
// Apply, Clear and Close, the window's keys, and the lists filled from the catalogue. The
// catalogue adds its rows and says how its conditions are shown, taken and cleared; the window
// tells its owner through signals, never by reaching into it.
#include "kit/filter/FilterForm.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>

class QAbstractButton;
class QComboBox;
class QGridLayout;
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
    // The catalogue's rows go here, then Finish() is called at the end of its constructor.
    TFilterRows &Rows() { return *m_rows; }
    QString AllText() const { return m_setup.AllText; }
    // Adds the buttons, translates the window, fills the lists, shows the record, places it.
    void Finish();

    // The combos whose typed text the exit rule checks.
    virtual QList<QComboBox *> EditableCombos() const = 0;
    // The lists from the catalogue (errors are shown; the window opens anyway).
    virtual void FillLists() = 0;
    // The filter record into the controls.
    virtual void ShowRecord() {}
    // The controls into the filter record.
    virtual void TakeConditions() = 0;
    // The controls (and, where Clear applies the record, the record) cleared.
    virtual void ClearConditions() = 0;

    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFilterWindowSetup m_setup;
    QVBoxLayout *m_column = nullptr;
    QGridLayout *m_grid = nullptr;
    std::unique_ptr<TFilterRows> m_rows;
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
