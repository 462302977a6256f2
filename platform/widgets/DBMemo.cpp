/*
 * A plain-text editor bound to a string field through a field link. The link's onShow redraws it
 * from the field, and each text change the user makes is written straight back.
 */
#include "platform/widgets/DBMemo.h"

using namespace platform::db;

namespace platform::widgets {

// --- memo ------------------------------------------------------------------------------------

TDBMemo::TDBMemo(QWidget *parent) : QPlainTextEdit(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->onShow = [this] { refresh(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Text set by refresh is not written back into the field.
        if (!m_showing) {
            const QString t = toPlainText();
            writeField(this, *m_link, [&](TField *f) { f->setAsString(t); });
        }
    });
}

TDBMemo::~TDBMemo() = default;

void TDBMemo::refresh()
{
    TField *f = Field();
    const QString t = f ? f->getAsString() : QString();
    // The text is replaced only when it differs, so an unchanged field sets no text and fires no
    // textChanged.
    if (t != toPlainText()) {
        m_showing = true;
        setPlainText(t);
        m_showing = false;
    }
    setReadOnly(!m_link->CanModify());
}

} // namespace platform::widgets
