/*
 * A whole-number spin edit bound to one field. Field changes reach it through the link's onShow
 * callback, which calls refresh; user edits go back to the field through writeField. m_showing
 * separates the two, so showing a value never writes it back.
 */
#include "platform/widgets/DBSpinEdit.h"

using namespace platform::db;

namespace platform::widgets {

// --- spin edit -------------------------------------------------------------------------------

TDBSpinEdit::TDBSpinEdit(QWidget *parent) : QSpinBox(parent), m_link(std::make_unique<TFieldDataLink>())
{
    // Sets the widest symmetric range a 32-bit int allows, so any stored value can be shown.
    setRange(-2147483647, 2147483647);
    m_link->onShow = [this] { refresh(); };
    connect(this, &QSpinBox::valueChanged, this, [this](int v) {
        // setValue in refresh also emits valueChanged; m_showing is true then, so the shown value
        // is not written back as an edit.
        if (!m_showing)
            writeField(this, *m_link, [&](TField *f) { f->setAsInteger(v); });
    });
}

TDBSpinEdit::~TDBSpinEdit() = default;

void TDBSpinEdit::refresh()
{
    m_showing = true;
    TField *f = Field();
    // A closed dataset, a missing field or a null value all show 0.
    setValue(f && !f->IsNull() ? f->getAsInteger() : 0);
    // The control is read-only whenever the link says the field cannot be edited.
    setReadOnly(!m_link->CanModify());
    m_showing = false;
}

} // namespace platform::widgets
