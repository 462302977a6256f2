/*
 * Shows a note from a TMemoBinding in a QTextEdit and writes every edit straight back into it.
 * LoadFromBinding fills the document and contentsEdited passes later changes on to UpdateBinding.
 * The shared flag m_loading marks document changes that are not user edits, such as loading a note
 * or setting the frame margins, so they are never written back. m_edited records an edit that has
 * not reached the binding yet. A left click on a web address, whether a stored anchor or typed
 * text, is handed to the replaceable OpenUrl.
 */
#include "kit/notes/NoteEditor.h"

#include "platform/rtf/Rtf.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextFrameFormat>

namespace kit {

// The default just forwards to QDesktopServices; tests can assign another function, and an empty
// one disables opening.
std::function<bool(const QUrl &)> TDBRichEdit::OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

namespace {

// The scheme is lowercased first, so "HTTP:" passes; an invalid URL fails whatever its scheme.
bool allowedScheme(const QUrl &url)
{
    const QString s = url.scheme().toLower();
    return url.isValid() && (s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("ftp")
                             || s == QLatin1String("mailto"));
}

} // namespace

TDBRichEdit::TDBRichEdit(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("Editor"));
    setAcceptRichText(false); // pasted HTML would bring formats the note cannot keep
    // Every change to the document, loads included, arrives here; contentsEdited decides which
    // ones count as edits.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { contentsEdited(); });
    // Run in the constructor so an unbound editor already has the margins.
    applyFormatRect();
}

TDBRichEdit::~TDBRichEdit()
{
    // The callback captures this, so it is cleared before the editor goes away.
    if (m_binding)
        m_binding->OnChanged = nullptr;
}

void TDBRichEdit::SetBinding(TMemoBinding *binding)
{
    // The old binding is detached before anything else, so it can no longer reload this editor.
    if (m_binding)
        m_binding->OnChanged = nullptr;
    m_binding = binding;
    // An owned binding is destroyed once another binding replaces it. SetDataSource stores its new
    // binding in m_ownBinding before calling here, and the equality check keeps that binding
    // alive.
    if (m_ownBinding && m_ownBinding.get() != binding)
        m_ownBinding.reset();
    if (m_binding)
        m_binding->OnChanged = [this] { LoadFromBinding(); };
    // Always reloads; a null binding leaves an empty, read-only editor.
    LoadFromBinding();
}

void TDBRichEdit::LoadFromBinding()
{
    // Keeps the contentsChanged signals raised by loadMemo or clear from counting as edits.
    m_loading = true;
    if (m_binding) {
        platform::rtf::loadMemo(document(), m_binding->Text());
        // The ReadOnly property wins; otherwise the field's own modifiability decides.
        setReadOnly(ReadOnly || !m_binding->CanModify());
    } else {
        document()->clear();
        setReadOnly(true);
    }
    // Reapplied after every load, so the margins also hold for the newly loaded document.
    applyFormatRect();
    document()->setModified(false);
    m_edited = false;
    m_loading = false;
}

void TDBRichEdit::contentsEdited()
{
    // Loads and frame-format changes are ignored, and so is everything while unbound.
    if (m_loading || !m_binding)
        return;
    m_edited = true;
    UpdateBinding();
}

void TDBRichEdit::UpdateBinding()
{
    // When ReadOnly is set or the field cannot be modified, m_edited stays true and nothing is
    // written.
    if (!m_binding || !m_edited || ReadOnly || !m_binding->CanModify())
        return;
    // If SetText throws, m_edited stays true, so a later UpdateBinding writes the edit again.
    m_binding->SetText(platform::rtf::saveMemo(document()));
    m_edited = false;
}

void TDBRichEdit::applyFormatRect()
{
    QTextFrame *root = document()->rootFrame();
    QTextFrameFormat f = root->frameFormat();
    // Returns early when the margins are already set, so no extra signal is sent.
    if (f.leftMargin() == kFormatOffset && f.rightMargin() == kFormatOffset && f.topMargin() == 0)
        return;
    // The previous value is restored rather than cleared, so a call from inside LoadFromBinding
    // leaves that load's m_loading in place.
    const bool wasLoading = m_loading;
    m_loading = true; // a frame format is no edit of the note
    f.setLeftMargin(kFormatOffset);
    f.setRightMargin(kFormatOffset);
    f.setTopMargin(0);
    f.setBottomMargin(0);
    root->setFrameFormat(f);
    m_loading = wasLoading;
    emit formatRectChanged();
}

void TDBRichEdit::resizeEvent(QResizeEvent *e)
{
    QTextEdit::resizeEvent(e);
    // A resize moves the right edge of the formatting rectangle, so listeners such as the ruler
    // are told.
    emit formatRectChanged();
}

QUrl TDBRichEdit::UrlAt(int position) const
{
    QTextCursor c(document());
    // Clamped to 0..characterCount-1; for example, position 500 in a 100-character document reads
    // at 99, and an empty document reads at 0.
    c.setPosition(std::clamp(position, 0, std::max(0, document()->characterCount() - 1)));
    const QTextCharFormat f = c.charFormat();
    // A stored anchor wins over scanning the text.
    if (f.isAnchor() && !f.anchorHref().isEmpty()) {
        const QUrl url(f.anchorHref());
        return allowedScheme(url) ? url : QUrl();
    }
    // An address written as text: the run of non-blank characters around the position.
    const QTextBlock block = c.block();
    const QString text = block.text();
    const int at = position - block.position();
    static const QRegularExpression address(
        QStringLiteral(R"((?:https?://|ftp://|mailto:|www\.|ftp\.)[^\s<>"]+)"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // at == capturedEnd still counts, so a click just after the last character of an address
        // hits it.
        if (at < m.capturedStart() || at > m.capturedEnd())
            continue;
        QString s = m.captured();
        while (!s.isEmpty() && QStringLiteral(".,;:!?)]}'").contains(s.back()))
            s.chop(1);
        if (s.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            s.prepend(QStringLiteral("http://"));
        else if (s.startsWith(QLatin1String("ftp."), Qt::CaseInsensitive))
            s.prepend(QStringLiteral("ftp://"));
        // StrictMode makes a malformed address invalid, and allowedScheme then rejects it; only
        // the first match that covers the position is tried.
        const QUrl url(s, QUrl::StrictMode);
        return allowedScheme(url) ? url : QUrl();
    }
    return {};
}

void TDBRichEdit::mouseReleaseEvent(QMouseEvent *e)
{
    QTextEdit::mouseReleaseEvent(e);
    try {
        // A drag that selects text over a link does not open it.
        if (e->button() != Qt::LeftButton || textCursor().hasSelection())
            return;
        const QUrl url = UrlAt(cursorForPosition(e->position().toPoint()).position());
        if (!url.isEmpty() && OpenUrl)
            OpenUrl(url);
    } catch (...) {
        // Opening a link is a convenience; a failure leaves the note as it is.
    }
}

} // namespace kit
