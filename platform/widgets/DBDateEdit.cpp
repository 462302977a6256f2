/*
 * Keeps a line edit in step with one date field through a field data link, with a button that
 * opens a calendar pop-up. The link's show callback reloads the text and its update callback
 * commits it; finishing the edit in the line also commits. commit parses the text with the current
 * format. A text without digits clears the field. A text that is no date is refused with a
 * message, and the field's value is shown again. A date equal to the stored one is not written.
 */
#include "platform/widgets/DBDateEdit.h"

#include "platform/core/UiService.h"
#include "platform/widgets/WidgetTexts.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QRegularExpression>
#include <QToolButton>

using namespace platform::db;

namespace platform::widgets {

// --- date edit -------------------------------------------------------------------------------

QString TDBDateEdit::fourDigitYears(QString format)
{
    // Any run of y's matches, so "d.M.yy" becomes "d.M.yyyy" and "yyyy" stays as it is.
    static const QRegularExpression years(QStringLiteral("y+"));
    format.replace(years, QStringLiteral("yyyy"));
    return format;
}

QDate TDBDateEdit::parse(const QString &text, const QString &format, bool *ok)
{
    QString digits = text;
    // Only digits decide emptiness, so a masked blank line such as "__.__.____" reads as a null
    // date with ok set.
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (digits.isEmpty()) {
        *ok = true;
        return QDate();
    }
    QDate d = QDate::fromString(text.trimmed(), format);
    if (!d.isValid()) {
        // Day and month without leading zeros.
        QString loose = format;
        // For example, "5.3.2024" fails "dd.MM.yyyy" and is then read with "d.M.yyyy".
        loose.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
        d = QDate::fromString(text.trimmed(), loose);
    }
    *ok = d.isValid();
    return d;
}

TDBDateEdit::TDBDateEdit(QWidget *parent) : QWidget(parent), m_link(std::make_unique<TFieldDataLink>())
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    m_edit = new QLineEdit(this);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("…"));
    m_button->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_button);
    setFocusProxy(m_edit);
    // Starts from the locale's short format, which is then widened to four-digit years and masked.
    SetDateFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_link->onShow = [this] { refresh(); };
    m_link->onUpdate = [this] { commit(); };
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { commit(); });
    connect(m_button, &QToolButton::clicked, this, &TDBDateEdit::showCalendar);
}

TDBDateEdit::~TDBDateEdit() = default;

void TDBDateEdit::SetDateFormat(const QString &format)
{
    m_format = fourDigitYears(format);
    // Numeric formats get a mask; others are typed freely.
    static const QRegularExpression numeric(QStringLiteral("^[dMy]+[^dMy]+[dMy]+[^dMy]+[dMy]+$"));
    if (numeric.match(m_format).hasMatch()) {
        QString mask;
        QString f = m_format;
        // "dd.MM.yyyy" becomes "99.99.9999", and the ";_" suffix shows unfilled places as
        // underscores.
        f.replace(QStringLiteral("dd"), QStringLiteral("99")).replace(QStringLiteral("MM"), QStringLiteral("99"));
        f.replace(QStringLiteral("yyyy"), QStringLiteral("9999"));
        // A format that still has a one-letter day or month keeps the empty mask, so it is typed
        // freely.
        if (!f.contains(u'd') && !f.contains(u'M') && !f.contains(u'y'))
            mask = f + QStringLiteral(";_");
        m_edit->setInputMask(mask);
    } else {
        m_edit->setInputMask(QString());
    }
    // Shows the field's value again in the new format.
    refresh();
}

void TDBDateEdit::refresh()
{
    TField *f = Field();
    const QDate d = f && !f->IsNull() ? f->getAsDate() : QDate();
    m_edit->setText(d.isValid() ? d.toString(m_format) : QString());
    // A field that cannot be changed makes the line read-only and disables the calendar button.
    const bool editable = m_link->CanModify();
    m_edit->setReadOnly(!editable);
    m_button->setEnabled(editable);
}

QDate TDBDateEdit::Date() const
{
    TField *f = Field();
    return f && !f->IsNull() ? f->getAsDate() : QDate();
}

QString TDBDateEdit::Text() const
{
    return m_edit->text();
}

void TDBDateEdit::SetText(const QString &text)
{
    m_edit->setText(text);
}

void TDBDateEdit::SetDate(const QDate &date)
{
    m_edit->setText(date.isValid() ? date.toString(m_format) : QString());
    commit();
}

bool TDBDateEdit::commit()
{
    TField *f = Field();
    if (!f)
        return false;
    bool ok = false;
    const QDate d = parse(m_edit->text(), m_format, &ok);
    if (!ok) {
        platform::ui().error(this, widgetText(QStringLiteral("InvalidDate"), QStringLiteral("\"%1\" is not a valid date."))
                                       .arg(m_edit->text()));
        // Drops the refused text and shows the stored value again.
        refresh();
        return false;
    }
    const QDate old = Date();
    // An unchanged date writes nothing and does not call OnChange.
    if (d == old)
        return true;
    const bool written = writeField(this, *m_link, [&](TField *fld) {
        if (d.isValid())
            fld->setAsDate(d);
        else
            fld->Clear();
    });
    // Shows the stored date in the format's own form, so a typed "5.3.2024" reads "05.03.2024"
    // afterwards.
    refresh();
    if (written && OnChange)
        OnChange(*this);
    return written;
}

void TDBDateEdit::showCalendar()
{
    auto *cal = new QCalendarWidget(this);
    // As a pop-up, the calendar closes on a click outside it, and WA_DeleteOnClose frees it once
    // it closes.
    cal->setWindowFlags(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    const QDate d = Date();
    cal->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    connect(cal, &QCalendarWidget::clicked, this, [this, cal](const QDate &date) {
        cal->close();
        // The picked date goes through the same commit path as a typed one.
        SetDate(date);
    });
    // Opens just below the widget's bottom edge.
    cal->move(mapToGlobal(QPoint(0, height())));
    cal->show();
}

} // namespace platform::widgets
