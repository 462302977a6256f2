#include "platform/widgets/DBEdit.h"

#include "platform/widgets/TypedText.h"

#include <QFocusEvent>

using namespace platform::db;

namespace platform::widgets {

// --- line edit -------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->onShow = [this] {
        m_pending = false;
        m_writeError.clear();
        refresh();
    };
    // A post takes a typed text that is not in the field yet; one the field cannot hold stops
    // the post, with the typed text left in the box.
    m_link->onUpdate = [this] {
        if (!m_pending)
            return;
        if (const QString problem = TypedProblem(); !problem.isEmpty())
            throw EDatabaseError(problem);
        writePending();
    };
    connect(this, &QLineEdit::textEdited, this, [this] { typed(); });
}

TDBEdit::~TDBEdit() = default;

QString TDBEdit::fieldText() const
{
    TField *f = Field();
    return f && f->DataType() == ftTime ? timeText(text()) : text();
}

void TDBEdit::typed()
{
    TField *f = Field();
    if (!f)
        return;
    if (!m_link->Edit()) {
        if (!m_link->CanModify())
            refresh();
        return;
    }
    // What the field cannot hold waits in the box, unwritten, so that nothing cut or partial
    // is stored; the user is told when the box is left.
    m_pending = true;
    m_writeError.clear();
    if (!TypedProblem().isEmpty())
        return;
    try {
        m_link->writing = true;
        f->SetText(fieldText());
        m_link->writing = false;
        m_pending = false;
    } catch (const EAbort &) {
        m_link->writing = false;
        return;
    } catch (const std::exception &e) {
        m_link->writing = false;
        m_writeError = QString::fromUtf8(e.what());
        return;
    }
    callHandler(OnChange, *this);
}

QString TDBEdit::TypedProblem() const
{
    TField *f = Field();
    if (!m_pending || !f)
        return QString();
    if (Rule)
        if (QString problem = Rule(text()); !problem.isEmpty())
            return problem;
    if (QString problem = typedTextProblem(f, text()); !problem.isEmpty())
        return problem;
    return m_writeError;
}

bool TDBEdit::writePending()
{
    if (!m_pending || !Field())
        return true;
    if (!TypedProblem().isEmpty())
        return false;
    m_pending = false;
    m_writeError.clear();
    if (writeField(this, *m_link, [&](TField *fld) { fld->SetText(fieldText()); }) && OnChange)
        OnChange(*this);
    return true;
}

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
    if (refusalUnderway())
        return; // the focus only passed through, back to a refused box
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) {
        // Leaving the box: a text the field cannot hold is refused with the reason, and kept.
        if (const QString problem = TypedProblem(); !problem.isEmpty()) {
            refuseLeftBox(this, problem);
            return;
        }
        writePending();
    }
    callHandler(OnExit, *this);
}

} // namespace platform::widgets
