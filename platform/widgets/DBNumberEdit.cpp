/*
 * A right-aligned line edit that holds a numeric field. refresh shows the field's value,
 * optionally with fixed decimals. commit parses the typed text, where empty text means null, and
 * writes it through writeField. Enter, leaving the box and a pending post all commit the text.
 * Text the field cannot hold is reported through typedTextProblem and stays in the box.
 */
#include "platform/widgets/DBNumberEdit.h"

#include "platform/core/UiService.h"
#include "platform/widgets/TypedText.h"
#include "platform/widgets/WidgetTexts.h"

#include <QFocusEvent>
#include <QLocale>

using namespace platform::db;

namespace platform::widgets {

// --- number edit -----------------------------------------------------------------------------

TDBNumberEdit::TDBNumberEdit(QWidget *parent) : QLineEdit(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->onShow = [this] { refresh(); };
    // A post stops at a number the field cannot hold; the typed text stays for mending.
    m_link->onUpdate = [this] {
        const QString problem = typedTextProblem(Field(), text());
        if (!problem.isEmpty())
            throw EDatabaseError(problem);
        commit();
    };
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
}

TDBNumberEdit::~TDBNumberEdit() = default;

void TDBNumberEdit::refresh()
{
    TField *f = Field();
    QString t;
    if (f && !f->IsNull()) {
        t = f->Text();
        // With Decimals 2, a value of 3.14159 shows as "3.14" in the locale's number format.
        if (Decimals >= 0)
            t = QLocale().toString(f->getAsFloat(), 'f', Decimals);
    }
    setText(t);
    setReadOnly(!m_link->CanModify());
}

bool TDBNumberEdit::commit()
{
    const QString t = text().trimmed();
    TField *f = Field();
    if (!f)
        return false;
    QVariant value;
    if (const QString problem = typedTextProblem(f, t); !problem.isEmpty()) {
        platform::ui().error(this, problem);
        return false;
    }
    if (!t.isEmpty()) {
        bool ok = false;
        double d = QLocale().toDouble(t, &ok);
        if (!ok)
            d = QLocale::c().toDouble(QString(t).replace(u',', u'.'), &ok);
        if (!ok) {
            platform::ui().error(this, widgetText(QStringLiteral("InvalidNumber"),
                                                  QStringLiteral("\"%1\" is not a number.")).arg(t));
            refresh();
            return false;
        }
        // Integer fields get the value rounded with llround, so 2.5 is stored as 3.
        value = isIntegerType(f->DataType()) ? QVariant(qint64(std::llround(d))) : QVariant(d);
    }
    const QVariant old = f->IsNull() ? QVariant() : f->getAsVariant();
    // An unchanged value writes nothing. For example, typing "5" over a stored 5 returns true
    // without putting the dataset into edit.
    if (value.isNull() == old.isNull() && (value.isNull() || value.toDouble() == old.toDouble()))
        return true;
    const bool ok = writeField(this, *m_link, [&](TField *fld) { value.isNull() ? fld->Clear() : fld->setAsVariant(value); });
    // The text is redrawn after the write, so it shows the field's formatting.
    refresh();
    return ok;
}

QString TDBNumberEdit::TypedProblem() const { return typedTextProblem(Field(), text()); }

void TDBNumberEdit::focusOutEvent(QFocusEvent *e)
{
    // The base handler runs first. The commit or refusal follows it.
    QLineEdit::focusOutEvent(e);
    // A message box or pop-up coming up is not the box being left, nor the focus passing
    // through on its way back to a refused box.
    if (!refusalUnderway() && e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) {
        if (const QString problem = TypedProblem(); !problem.isEmpty())
            refuseLeftBox(this, problem);
        else
            commit();
    }
}

} // namespace platform::widgets
