/*
 * A read-only browser that shows a field's text, loaded as a rich-text memo through the platform's
 * RTF loader whenever the link redraws.
 */
#include "platform/widgets/DBRichView.h"

#include "platform/rtf/Rtf.h"

using namespace platform::db;

namespace platform::widgets {

TDBRichView::TDBRichView(QWidget *parent) : QTextBrowser(parent), m_link(std::make_unique<TFieldDataLink>())
{
    setReadOnly(true);
    // Clicking a link leaves the shown document in place.
    setOpenLinks(false);
    m_link->onShow = [this] { refresh(); };
}

TDBRichView::~TDBRichView() = default;

void TDBRichView::refresh()
{
    TField *f = Field();
    platform::rtf::loadMemo(document(), f ? f->getAsString() : QString());
}

} // namespace platform::widgets
