/*
 * Runs a modeless filter window whose rows come from Conds, which a derived class fills before
 * calling Finish. Finish builds the controls and buttons, makes the window watch every child's
 * events, translates the form, fills the lists and shows the record. ShowRow copies the filter
 * record into the controls, TakeConditions copies the controls back, and ClearConditions resets
 * them. Apply and Clear end by emitting Applied, and closing emits Closed before the window
 * deletes itself. The free functions tie a filter button, a shown flag and these two signals to
 * the owning list window.
 */
#include "kit/filter/FilterWindow.h"

#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/controls/TableCombo.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/widgets/TypedText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace kit {

TFilterWindow::TFilterWindow(QWidget *owner, const TFilterWindowSetup &setup)
    : QWidget(owner, setup.StaysOnTop ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window), m_setup(setup)
{
    // Closed is gone: the next filter button press makes a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(setup.ObjectName);
    setWindowTitle(QStringLiteral("Фильтр"));
    if (setup.FixedFrame)
        platform::fixedWindowFrame(this);
    else
        setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    const TFormTexts texts = AttachFormTexts(this, {setup.Section, setup.LanguageFile, QStringLiteral(","), true});
    Language = texts.Language;
    FormCaption1 = texts.Caption;
    m_column = new QVBoxLayout(this);
    m_grid = new QGridLayout();
    // TFilterRows lays the rows into m_grid, which Finish adds to m_column only after buildRows
    // has filled it.
    m_rows = std::make_unique<TFilterRows>(this, m_grid, setup.NotText);
}

TFilterWindow::~TFilterWindow() = default;

void TFilterWindow::buildRows()
{
    TFilterRows &rows = *m_rows;
    // Each row's controls are made in the order the keyboard visits them: the control, the one
    // beside it, then the "not" box.
    for (TCondRow &r : Conds) {
        const TCondView &v = r.View;
        QWidget *extra = nullptr;
        switch (v.Kind) {
        case TCondKind::Combo:
            r.Field = r.Box = rows.combo(v.Field, v.Editable);
            break;
        case TCondKind::Place:
            r.Field = r.Box = rows.combo(v.Field, false);
            // A place row's edit starts disabled; PlaceClick, run on each index change of the box,
            // handles it from then on.
            extra = r.Edit = new QLineEdit(this);
            r.Edit->setEnabled(false);
            r.Edit->setToolTip(v.ExtraText);
            connect(r.Box, &QComboBox::currentIndexChanged, this, [box = r.Box, edit = r.Edit] { PlaceClick(box, edit); });
            break;
        case TCondKind::Param:
            r.Field = r.Box = rows.combo(v.Field, false);
            // Param rows are skipped at the naming step below, so v.Extra reaches the value list
            // only through rows.combo.
            extra = r.Value = rows.combo(v.Extra, true);
            r.Value->setMinimumWidth(100);
            r.Value->setEnabled(false);
            connect(r.Box, &QComboBox::currentIndexChanged, this,
                    [this, box = r.Box, value = r.Value] { ParamClick(box, value, Params); });
            break;
        case TCondKind::Text:
            r.Field = r.Edit = new QLineEdit(this);
            r.Edit->setObjectName(v.Field);
            // The begins-with box exists only when the table gives the row a Begins field.
            if (r.Begins)
                extra = r.BeginsBox = new QCheckBox(v.ExtraText, this);
            break;
        case TCondKind::Own:
            r.Field = MakeOwn(v);
            break;
        }
        if (extra && v.Kind != TCondKind::Param)
            extra->setObjectName(v.Extra);
        // Rows with fixed items get the all text as item 0, followed by those items; rows with a
        // table are filled later by FillLists.
        if (r.Box && !v.Items.isEmpty()) {
            r.Box->addItem(m_setup.AllText);
            r.Box->addItems(v.Items);
        }
        // rows.add returns the row's not box, which ShowRow, TakeConditions and ClearConditions
        // use for every kind of row.
        r.Not = rows.add(v.Check, v.Label, v.Text, r.Field, extra);
    }
}

QList<QComboBox *> TFilterWindow::exitCombos() const
{
    QList<QComboBox *> out;
    // Every row combo is listed, place and parameter lists included, so each gets the exit rule on
    // leaving and before Apply.
    for (const TCondRow &r : Conds)
        if (r.Box)
            out << r.Box;
    return out;
}

void TFilterWindow::FillLists()
{
    for (TCondRow &r : Conds)
        if (r.Box && !r.View.Table.isEmpty())
            FillComboFromTable(m_setup.Lists, r.View.Table, r.View.Fields, r.View.Where, m_setup.AllText, r.Box);
}

void TFilterWindow::ShowRow(TCondRow &r)
{
    r.Not->setChecked(r.Cond->Negate);
    switch (r.View.Kind) {
    case TCondKind::Combo: {
        // An editable combo may hold text that is not in its list; that text goes into the edit
        // text instead of selecting an item.
        const int at = r.Box->findText(r.Cond->CondText);
        if (at >= 0)
            r.Box->setCurrentIndex(at);
        else
            r.Box->setEditText(r.Cond->CondText);
        break;
    }
    case TCondKind::Place:
        r.Box->setCurrentIndex(std::max(r.Box->findText(r.Cond->CondText), 0));
        r.Edit->setText(*r.Second);
        // PlaceClick is called directly because setCurrentIndex emits currentIndexChanged only
        // when the index actually changes.
        PlaceClick(r.Box, r.Edit);
        break;
    case TCondKind::Param: {
        // CondText holds the parameter's id, and NameOf maps it back to a list name; an empty or
        // unknown name selects item 0. The value text is set only after ParamClick has handled the
        // value list for that parameter.
        const QString name = Params.NameOf(r.Cond->CondText);
        const int at = name.isEmpty() ? -1 : r.Box->findText(name);
        r.Box->setCurrentIndex(std::max(at, 0));
        ParamClick(r.Box, r.Value, Params);
        r.Value->setEditText(*r.Second);
        break;
    }
    case TCondKind::Text:
        r.Edit->setText(r.Cond->CondText);
        if (r.BeginsBox)
            r.BeginsBox->setChecked(*r.Begins);
        break;
    case TCondKind::Own:
        ShowOwn(r);
        break;
    }
}

void TFilterWindow::ShowRecord()
{
    // With ShowsRecord off, the controls keep their initial state: item 0 and empty texts.
    if (!m_setup.ShowsRecord)
        return;
    for (TCondRow &r : Conds)
        ShowRow(r);
}

void TFilterWindow::TakeConditions()
{
    const QString &all = m_setup.AllText;
    // Trim is set per row; when it is off, leading and trailing spaces of a typed value stay in
    // the condition.
    const auto typed = [](const TCondRow &r, const QString &text) { return r.View.Trim ? text.trimmed() : text; };
    for (TCondRow &r : Conds) {
        TFltCond &c = *r.Cond;
        c.Literal = false; // typed in the filter: % and _ match any text
        switch (r.View.Kind) {
        case TCondKind::Combo:
            TakeComboCondition(r.Box, r.Not, c, all);
            break;
        case TCondKind::Place:
            // Item 0 or no selection (-1) unsets the place and clears its second value, and the
            // not box is then not read.
            if (r.Box->currentIndex() <= 0) {
                c.CondText = all;
                r.Second->clear();
            } else {
                c.Negate = r.Not->isChecked();
                c.CondText = r.Box->currentText().trimmed();
                *r.Second = r.Edit->text().trimmed();
            }
            break;
        case TCondKind::Param: {
            // With EmptyTakesFirst, an enabled value list with empty text is moved to its first
            // item before it is read.
            if (r.View.EmptyTakesFirst && r.Value->isEnabled() && r.Value->currentText().isEmpty() && r.Value->count() > 0)
                r.Value->setCurrentIndex(0);
            const QString id = Params.IdOf(r.Box->currentText().trimmed());
            // A chosen name with no id in Params unsets the condition, just as item 0 does.
            if (r.Box->currentIndex() <= 0 || id.isEmpty()) {
                c.CondText = all;
                r.Second->clear();
            } else {
                c.Negate = r.Not->isChecked();
                c.CondText = id;
                *r.Second = typed(r, r.Value->currentText());
            }
            break;
        }
        case TCondKind::Text:
            // Only an empty edit clears the text; a text of spaces goes through typed and, with
            // Trim, is stored blank, which CondIsSet treats as unset.
            if (r.Edit->text().isEmpty()) {
                c.CondText.clear();
                break;
            }
            c.Negate = r.Not->isChecked();
            c.CondText = typed(r, r.Edit->text());
            if (r.BeginsBox)
                *r.Begins = r.BeginsBox->isChecked();
            break;
        case TCondKind::Own:
            TakeOwn(r);
            break;
        }
    }
}

void TFilterWindow::ClearConditions()
{
    for (TCondRow &r : Conds) {
        if (r.Box)
            r.Box->setCurrentIndex(0);
        if (r.Edit)
            r.Edit->clear();
        // Place rows have both a box and an edit, so PlaceClick runs after both are reset; Param
        // rows get ParamClick.
        if (r.Box && r.Edit)
            PlaceClick(r.Box, r.Edit);
        if (r.Value)
            ParamClick(r.Box, r.Value, Params);
        if (r.View.Kind == TCondKind::Own)
            ClearOwn(r);
        // When Clear takes the cleared controls, the not and begins-with boxes keep their state,
        // so the conditions taken next keep their negation.
        if (ClearTakesControls())
            continue;
        r.Not->setChecked(false);
        if (r.BeginsBox)
            r.BeginsBox->setChecked(false);
    }
}

void TFilterWindow::Finish()
{
    // Conds must already be filled, because buildRows makes one row of controls per entry.
    buildRows();
    m_column->addLayout(m_grid);
    const TFilterButtons buttons = AddFilterButtons(
        this, m_column, m_setup.FindText, m_setup.ClearText, QStringLiteral("Закрыть"),
        [this] { Guarded(this, [&] { cmdFindClick(); }); }, [this] { Guarded(this, [&] { cmdRestoreClick(); }); });
    cmdFind = buttons.Find;
    cmdRestore = buttons.Restore;
    cmdCancel = buttons.Cancel;
    // Every child that exists at this point, buttons included, sends its events through
    // eventFilter, so the window's keys work from any control.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    TranslateForm(this, Language, m_setup.Font ? std::optional<QFont>(m_setup.Font(font())) : std::nullopt);
    // FillLists runs guarded, so a failing list shows its error and the window still opens.
    Guarded(this, [&] { FillLists(); });
    // The record is shown only after the lists are filled, so ShowRow's findText can find items
    // that came from a table.
    ShowRecord();
    platform::attachPlacement(this, m_setup.Placement, platform::PlacementKind::PositionOnly);
}

void TFilterWindow::cmdFindClick()
{
    // Each list's exit rule runs before any text is read, as it would when focus leaves the box.
    for (QComboBox *c : exitCombos())
        ComboExitRule(c, m_setup.AllText);
    // A condition is kept as a short text: a longer one is refused whole, never cut, and left in
    // its box.
    for (const TCondRow &r : Conds) {
        // Null entries among the three fail both casts and are checked as an empty text.
        for (QWidget *w : {static_cast<QWidget *>(r.Edit), static_cast<QWidget *>(r.Box), static_cast<QWidget *>(r.Value)}) {
            auto *edit = qobject_cast<QLineEdit *>(w);
            auto *combo = qobject_cast<QComboBox *>(w);
            const QString text = edit ? edit->text() : combo ? combo->currentText() : QString();
            if (const QString problem = platform::widgets::textWidthProblem(kCondTextWidth, text.trimmed());
                !problem.isEmpty()) {
                w->setFocus();
                platform::ui().error(this, problem);
                return;
            }
        }
    }
    // Nothing goes into the record until every text fits, so a refused Apply leaves the record as
    // it was.
    TakeConditions();
    emit Applied();
}

void TFilterWindow::cmdRestoreClick()
{
    ClearConditions();
    // TakeCleared applies through cmdFindClick, which reads the cleared controls; the other modes
    // emit Applied with the record as ClearConditions left it.
    if (m_setup.Clear == TFilterWindowSetup::TClear::TakeCleared) {
        cmdFindClick();
        return;
    }
    emit Applied();
    if (m_setup.Clear == TFilterWindowSetup::TClear::ApplyAndClose)
        close();
}

bool TFilterWindow::HandleKey(int key, Qt::KeyboardModifiers mods)
{
    // Apply and Clear run guarded, so their errors show over the window; Close just closes it.
    return RunFilterKey(
        key, mods, [this] { Guarded(this, [&] { cmdFindClick(); }); }, [this] { close(); },
        [this] { Guarded(this, [&] { cmdRestoreClick(); }); });
}

bool TFilterWindow::eventFilter(QObject *watched, QEvent *event)
{
    const auto key = [this](int k, Qt::KeyboardModifiers mods) { return HandleKey(k, mods); };
    // Only the rows' own combos get the exit rule when focus leaves them.
    const auto left = [this](QComboBox *c) {
        if (exitCombos().contains(c))
            ComboExitRule(c, m_setup.AllText);
    };
    // Events that FilterWindowEvent does not consume go on to QWidget's default filter.
    return FilterWindowEvent(watched, event, key, left) || QWidget::eventFilter(watched, event);
}

void TFilterWindow::closeEvent(QCloseEvent *event)
{
    // Closed is emitted before the close is accepted, while the window still exists;
    // WA_DeleteOnClose deletes it afterwards.
    emit Closed();
    event->accept();
}

void FollowFilterWindow(TFilterWindow *window, QAbstractButton *button, bool &shown, const QString &offCaption,
                        const std::function<void()> &apply)
{
    QObject::connect(window, &TFilterWindow::Applied, window, [window, apply] { Guarded(window, apply); });
    // The lambda captures shown by reference, so the flag must outlive the connection; the
    // connection ends when either the window or the button is destroyed.
    QObject::connect(window, &TFilterWindow::Closed, button, [button, &shown, offCaption] {
        shown = false;
        button->setText(offCaption);
    });
}

void ToggleFilterWindow(QAbstractButton *button, bool &shown, QWidget *shownWindow, const std::function<QWidget *()> &make,
                        const QString &onCaption, const QString &offCaption)
{
    // Deleting the window, rather than closing it, skips closeEvent, so Closed is not emitted; the
    // caption and the flag are reset here instead.
    if (shown) {
        button->setText(offCaption);
        delete shownWindow;
        shown = false;
        return;
    }
    button->setText(onCaption);
    // make may store the new window in the caller's pointer and connect its signals before it is
    // shown.
    QWidget *window = make();
    shown = true;
    window->show();
}

} // namespace kit
