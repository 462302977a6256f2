#include "platform/widgets/DBEdit.h"

#include "platform/core/UiService.h"
#include "platform/widgets/TypedText.h"

#include <QFocusEvent>

using namespace platform::db;

namespace platform::widgets {

// --- line edit -------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->onShow = [this] {
        m_pending = false;
        refresh();
    };
    // A post takes a typed text that is not in the field yet; one the field cannot hold stops
    // the post, with the typed text left in the box.
    m_link->onUpdate = [this] {
        if (m_pending && !writePending(false))
            throw EDatabaseError(typedTextProblem(Field(), text()));
    };
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        TField *f = Field();
        // A number is written once it is one; a text the field cannot hold waits for the box
        // to be left, so that nothing partial is stored.
        if (f && (isIntegerType(f->DataType()) || isFloatType(f->DataType()))) {
            if (!m_link->Edit()) {
                if (!m_link->CanModify())
                    refresh();
                return;
            }
            m_pending = true;
            if (!typedTextProblem(f, text).isEmpty())
                return;
            // A number the field takes is written at once; one it does not take waits quietly.
            try {
                m_link->writing = true;
                f->SetText(text);
                m_link->writing = false;
                m_pending = false;
            } catch (const std::exception &) {
                m_link->writing = false;
                return;
            }
            callHandler(OnChange, *this);
            return;
        }
        m_pending = false;
        if (writeField(this, *m_link, [&](TField *fld) { fld->SetText(text); }) && OnChange)
            OnChange(*this);
        else if (!m_link->CanModify())
            refresh();
    });
}

bool TDBEdit::writePending(bool tell)
{
    TField *f = Field();
    if (!m_pending || !f)
        return true;
    const QString problem = typedTextProblem(f, text());
    if (!problem.isEmpty()) {
        if (tell)
            platform::ui().error(this, problem);
        return false;
    }
    m_pending = false;
    if (writeField(this, *m_link, [&](TField *fld) { fld->SetText(text()); }) && OnChange)
        OnChange(*this);
    return true;
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::refresh()
{
    TField *f = Field();
    const QString t = f ? f->Text() : QString();
    if (t != text())
        setText(t);
    setReadOnly(!m_link->CanModify());
}

void TDBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) {
        // Leaving the box: a text the field cannot hold is refused with the reason, and kept;
        // a text longer than the field is cut, and the user told so.
        if (!writePending(true))
            return;
        TField *f = Field();
        const QString cut = typedTextCut(f, text());
        if (!cut.isEmpty() && m_link->CanModify()) {
            platform::ui().warning(this, cut);
            refresh();
        }
    }
    callHandler(OnExit, *this);
}

} // namespace platform::widgets
