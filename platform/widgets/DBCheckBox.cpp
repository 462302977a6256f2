/*
 * Binds a check box to one field through a field data link: a user toggle is written to the field,
 * and a field shown back sets the box, with m_showing keeping that setChecked from being written
 * again.
 */
#include "platform/widgets/DBCheckBox.h"

using namespace platform::db;

namespace platform::widgets {

// --- check box -------------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget *parent) : QCheckBox(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->onShow = [this] { refresh(); };
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        const bool ok = writeField(this, *m_link, [&](TField *f) {
            if (f->DataType() == ftBoolean)
                f->setAsBoolean(on);
            else
                f->setAsString(on ? ValueChecked : ValueUnchecked);
        });
        if (!ok)
            refresh();
        else if (OnClick)
            OnClick(*this);
    });
}

TDBCheckBox::~TDBCheckBox() = default;

void TDBCheckBox::refresh()
{
    m_showing = true;
    TField *f = Field();
    bool on = false;
    // A null or missing field shows unchecked; a text field is checked only when its text equals
    // ValueChecked ignoring case.
    if (f && !f->IsNull())
        on = f->DataType() == ftBoolean ? f->getAsBoolean()
                                        : f->getAsString().compare(ValueChecked, Qt::CaseInsensitive) == 0;
    setChecked(on);
    setEnabled(m_link->CanModify() || !Field());
    m_showing = false;
}

} // namespace platform::widgets
