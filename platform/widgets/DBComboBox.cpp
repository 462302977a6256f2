/*
 * Editable combo box that writes its text into a bound field as the user types or picks an item.
 * Text the field would reject is held in the box with m_pending set instead of being written. The
 * link's update hook then throws with that problem, and leaving the box other than to its popup or
 * another window calls refuseLeftBox with it. A show from the link clears m_pending and puts the
 * field's text back.
 */
#include "platform/widgets/DBComboBox.h"

#include "platform/core/UiService.h"
#include "platform/widgets/TypedText.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace platform::widgets {

using namespace platform::db;

TDBComboBox::TDBComboBox(QWidget *parent) : QComboBox(parent), m_link(std::make_unique<TFieldDataLink>())
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    m_link->onShow = [this] {
        // A fresh show discards any held text, so its problem no longer blocks an update.
        m_pending = false;
        refresh();
    };
    m_link->onUpdate = [this] {
        if (const QString problem = TypedProblem(); !problem.isEmpty())
            throw EDatabaseError(problem);
    };
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) { write(t); });
    connect(this, &QComboBox::activated, this, [this](int i) { write(itemText(i)); });
}

TDBComboBox::~TDBComboBox() = default;

void TDBComboBox::write(const QString &text)
{
    if (m_showing)
        return;
    TField *f = m_link->Field();
    if (!f)
        return;
    try {
        // Edit fails with no data set or one that cannot be modified; the box then goes back to
        // the field's text.
        if (!m_link->Edit()) {
            refresh();
            return;
        }
        // A text the field cannot hold waits in the box: nothing cut is stored.
        m_pending = !typedTextProblem(f, text).isEmpty();
        if (m_pending)
            return;
        m_link->writing = true;
        f->SetText(text);
        m_link->writing = false;
    } catch (const EAbort &) {
        m_link->writing = false;
    } catch (const std::exception &e) {
        m_link->writing = false;
        platform::ui().error(this, QString::fromUtf8(e.what()));
        refresh();
    }
}

QString TDBComboBox::TypedProblem() const
{
    // Only held text has a problem; text already written fits the field, so an empty string is
    // reported.
    return m_pending ? typedTextProblem(Field(), currentText()) : QString();
}

void TDBComboBox::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        refuseLeftBox(this, TypedProblem());
}

void TDBComboBox::refresh()
{
    TField *f = Field();
    const QString t = f ? f->Text() : QString();
    m_showing = true;
    if (t != currentText())
        setEditText(t);
    // The list entry of the value is the current one (its icon shows beside the text).
    if (const int i = findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive); i >= 0 && i != currentIndex())
        setCurrentIndex(i);
    m_showing = false;
    if (f)
        setEnabled(m_link->CanModify());
}

void TDBComboBox::SetItems(const QStringList &items)
{
    m_showing = true;
    const QString t = currentText();
    clear();
    addItems(items);
    setEditText(t);
    m_showing = false;
}

} // namespace platform::widgets
