#include "platform/widgets/DBEdit.h"

#include <QFocusEvent>

using namespace platform::db;

namespace platform::widgets {

// --- line edit -------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->onShow = [this] { refresh(); };
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (writeField(this, *m_link, [&](TField *f) { f->SetText(text); }) && OnChange)
            OnChange(*this);
        else if (!m_link->CanModify())
            refresh();
    });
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
    callHandler(OnExit, *this);
}

} // namespace platform::widgets
