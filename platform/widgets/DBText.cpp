/*
 * A label that shows a field's display text, refreshed whenever the link reports a change.
 */
#include "platform/widgets/DBText.h"

using namespace platform::db;

namespace platform::widgets {

// --- label ------------------------------------------------------------------------

TDBText::TDBText(QWidget *parent) : QLabel(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->onShow = [this] { refresh(); };
}

TDBText::~TDBText() = default;

void TDBText::refresh()
{
    TField *f = Field();
    // Shows an empty label when there is no field.
    setText(f ? f->DisplayText() : QString());
}

} // namespace platform::widgets
