#pragma once
// RTF in and out: the notes of memo fields to and from a QTextDocument.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace platform::rtf {

// Notes live in memo fields as RTF, the way the old rich-edit control stored them. These calls
// move text between that form and a QTextDocument.
//
// The reader understands what the note editor writes and what other programs commonly write:
// font and colour tables, sizes, bold, italic, underline, strike-out, text and background colours
// (\cf, \highlight, \cb, \chcbpat), alignment, first-line/left/right indents, bullets and numbered
// lists (\pn and \ls), superscript and subscript, paragraphs, line breaks, tabs, Unicode (\uN with
// its fallback skipped) and code-page text (\'hh by \ansicpg or the font's \fcharset), hyperlink
// fields. Unknown groups and destinations are skipped, never shown as text. Bad input never
// throws and never loses the plain text that could be read up to the fault.

// True when the data starts (after blanks) with "{\rtf".
bool isRtf(const QByteArray &data);
bool isRtf(const QString &text);

// Replaces the document's contents with the RTF. Plain text (no "{\rtf") is taken as plain text.
void readRtf(const QByteArray &data, QTextDocument *doc);

// The document as RTF: 7-bit ASCII, non-ASCII characters as \uN with a code-page fallback.
// Paragraph indents are written in twips from the document's pixel margins at 96 dpi
// (1 pt = 4/3 px, 1 px = 15 twips).
QByteArray writeRtf(const QTextDocument *doc);

// Memo field helpers: a stored note (RTF or plain text) into a document and back.
void loadMemo(QTextDocument *doc, const QString &memo);
QString saveMemo(const QTextDocument *doc);
// The plain text of a stored note, for lists, searches and exports.
QString memoPlainText(const QString &memo);

// Unit conversions shared by the reader, the writer and the note editor.
inline double twipsToPixels(double twips) { return twips / 15.0; }
inline double pixelsToTwips(double px) { return px * 15.0; }

} // namespace platform::rtf
