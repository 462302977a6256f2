/*
 * Serialises a QTextDocument to RTF and moves memos between RTF, plain text and a document. Writer
 * makes two passes: collectTables gathers every font family and colour the blocks and fragments
 * use, run emits the font and colour tables, then each block becomes a paragraph whose runs refer
 * to those tables by index. Characters outside printable ASCII are escaped, so the output is pure
 * ASCII. loadMemo hands RTF memos to readRtf after re-escaping raw non-ASCII characters, and loads
 * any other text as plain text.
 */
#include "platform/rtf/Rtf.h"

#include "platform/core/CodePage.h"

#include <QColor>
#include <QHash>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <cmath>

namespace platform::rtf {

namespace {

// Only the first listed family is written; an empty list or an empty first name falls back to the
// document default.
QString familyOf(const QTextCharFormat &f, const QString &fallback)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return fallback;
}

class Writer {
public:
    explicit Writer(const QTextDocument *doc) : m_doc(doc), m_encoder("windows-1252")
    {
        m_defaultFamily = doc->defaultFont().family();
        m_defaultSize = doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 12.0;
    }

    QByteArray run()
    {
        // The tables must be complete before anything is written, because charProps and
        // writeListMark look indices up again while writing, and a family or colour first seen
        // then would get an index past the emitted table.
        collectTables();
        QByteArray out;
        out.reserve(1024 + m_doc->characterCount() * 2);
        out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            appendText(out, m_fonts.at(i), true);
            out += ";}";
        }
        // The leading ';' is the empty entry 0, the automatic colour, so real colours start at
        // index 1.
        out += "}\n{\\colortbl ;";
        for (const QColor &c : m_colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green())
                   + "\\blue" + QByteArray::number(c.blue()) + ";";
        out += "}\n";
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next())
            writeBlock(out, b);
        out += "}\n";
        return out;
    }

private:
    void collectTables()
    {
        // Registered first so that it gets index 0, the \deff0 default.
        fontIndex(m_defaultFamily);
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
            // The block's own format is collected too, because it styles the paragraph mark.
            addFormat(b.charFormat());
            for (auto it = b.begin(); !it.atEnd(); ++it)
                addFormat(it.fragment().charFormat());
        }
    }

    void addFormat(const QTextCharFormat &f)
    {
        fontIndex(familyOf(f, m_defaultFamily));
        if (f.foreground().style() != Qt::NoBrush)
            colorIndex(f.foreground().color());
        if (f.background().style() != Qt::NoBrush)
            colorIndex(f.background().color());
    }

    // A linear search keeps first-seen order, which is the index order; a repeated family returns
    // its old index.
    int fontIndex(const QString &family)
    {
        int i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts.append(family);
            i = int(m_fonts.size()) - 1;
        }
        return i;
    }

    // Returns a 1-based index into the colour table, with colours compared by RGB value only: the
    // first colour seen gets 1, a second different one gets 2.
    int colorIndex(const QColor &c)
    {
        const QColor rgb = c.toRgb();
        for (int i = 0; i < m_colors.size(); ++i)
            if (m_colors.at(i).rgb() == rgb.rgb())
                return i + 1;
        m_colors.append(rgb);
        return int(m_colors.size());
    }

    static QByteArray twips(double px) { return QByteArray::number(qRound(pixelsToTwips(px))); }

    // \pard resets the paragraph settings, then come the list mark, alignment and indents, one
    // group per fragment, and last the paragraph mark.
    void writeBlock(QByteArray &out, const QTextBlock &b)
    {
        const QTextBlockFormat bf = b.blockFormat();
        out += "\\pard";
        if (QTextList *list = b.textList())
            writeListMark(out, list, b);
        // Centre is tested before justify and right; a trailing alignment becomes right except in
        // a right-to-left document, where it falls through to \ql.
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            out += "\\qc";
        else if (a & Qt::AlignJustify)
            out += "\\qj";
        else if ((a & Qt::AlignRight) || (a & Qt::AlignTrailing && m_doc->defaultTextOption().textDirection() != Qt::RightToLeft))
            out += "\\qr";
        else
            out += "\\ql";
        // An indent or margin that rounds to zero twips is left out; \fi is the first-line indent
        // and may be negative.
        if (qRound(pixelsToTwips(bf.textIndent())) != 0)
            out += "\\fi" + twips(bf.textIndent());
        if (qRound(pixelsToTwips(bf.leftMargin())) != 0)
            out += "\\li" + twips(bf.leftMargin());
        if (qRound(pixelsToTwips(bf.rightMargin())) != 0)
            out += "\\ri" + twips(bf.rightMargin());
        out += ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            // An anchor without a target is written as ordinary text.
            const bool link = f.isAnchor() && !f.anchorHref().isEmpty();
            if (link) {
                // A link becomes an RTF field: the URL in \fldinst, the visible run in \fldrslt;
                // the inTable flag turns tabs and line breaks in the URL into single spaces.
                out += "{\\field{\\*\\fldinst HYPERLINK \"";
                appendText(out, f.anchorHref(), true);
                out += "\"}{\\fldrslt ";
            }
            // Each run sits in its own group, so its properties end at the closing brace and need
            // no reset.
            out += '{';
            out += charProps(f);
            out += ' ';
            appendText(out, frag.text(), false);
            out += '}';
            if (link)
                out += "}}";
        }
        // The paragraph mark carries the block's own character format (the size of an empty line).
        out += "\\plain" + charProps(b.charFormat()) + "\\par\n";
    }

    void writeListMark(QByteArray &out, QTextList *list, const QTextBlock &b)
    {
        // Disc, circle, square and any non-negative style value get a bullet, the byte \'B7 in the
        // default font; the other styles are numbered, decimal unless a letter or roman style
        // matches.
        const QTextListFormat::Style style = list->format().style();
        const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
                            || style == QTextListFormat::ListSquare || style >= 0;
        const QByteArray f = "\\f" + QByteArray::number(fontIndex(m_defaultFamily));
        if (bullet) {
            // \pntext holds the marker text as displayed; the \*\pn destination describes the same
            // marker, and the \* mark lets readers that do not know it skip it.
            out += "{\\pntext" + f + "\\'B7\\tab}{\\*\\pn\\pnlvlblt" + f.mid(1).prepend("\\pn")
                   + "\\pnindent0{\\pntxtb\\'B7}}";
            return;
        }
        QByteArray kind = "\\pndec";
        switch (style) {
        case QTextListFormat::ListUpperAlpha: kind = "\\pnucltr"; break;
        case QTextListFormat::ListLowerAlpha: kind = "\\pnlcltr"; break;
        case QTextListFormat::ListUpperRoman: kind = "\\pnucrm"; break;
        case QTextListFormat::ListLowerRoman: kind = "\\pnlcrm"; break;
        default: break;
        }
        // The visible marker is the list's own item text for this block, escaped like body text.
        out += "{\\pntext" + f + ' ';
        appendText(out, list->itemText(b), false);
        out += "\\tab}{\\*\\pn\\pnlvlbody" + kind + "\\pnstart1\\pnindent0{\\pntxta .}}";
    }

    QByteArray charProps(const QTextCharFormat &f)
    {
        // Size goes in half-points with a minimum of 2: 10.5 pt gives \fs21, and 0.4 pt rounds to
        // 1 and is raised to \fs2.
        QByteArray p = "\\f" + QByteArray::number(fontIndex(familyOf(f, m_defaultFamily)));
        const double size = f.fontPointSize() > 0 ? f.fontPointSize() : m_defaultSize;
        p += "\\fs" + QByteArray::number(std::max(2L, std::lround(size * 2)));
        // Any weight from DemiBold up counts as bold.
        if (f.fontWeight() >= QFont::DemiBold)
            p += "\\b";
        if (f.fontItalic())
            p += "\\i";
        if (f.fontUnderline())
            p += "\\ul";
        if (f.fontStrikeOut())
            p += "\\strike";
        // These colour lookups hit entries registered in collectTables, so the indices stay inside
        // the emitted table.
        if (f.foreground().style() != Qt::NoBrush)
            p += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
        if (f.background().style() != Qt::NoBrush)
            p += "\\highlight" + QByteArray::number(colorIndex(f.background().color()));
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            p += "\\super";
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            p += "\\sub";
        return p;
    }

    // Plain ASCII stays as it is; everything else goes as \uN with a Western fallback byte.
    void appendText(QByteArray &out, const QString &text, bool inTable)
    {
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            switch (u) {
            case '\\': out += "\\\\"; continue;
            case '{': out += "\\{"; continue;
            case '}': out += "\\}"; continue;
            // In font-table entries and link targets, tabs and line or paragraph separators become
            // spaces so that the entry stays plain text.
            case '\t': out += inTable ? " " : "\\tab "; continue;
            case 0x2028: out += inTable ? " " : "\\line "; continue;
            case 0x2029: out += inTable ? " " : "\\par "; continue;
            case 0x00A0: out += "\\~"; continue;
            case 0x00AD: out += "\\-"; continue;
            case 0x2011: out += "\\_"; continue;
            case 0xFFFC: continue; // an embedded object has no RTF form here
            default: break;
            }
            // Control characters below 0x20 other than tab are dropped.
            if (u >= 0x20 && u < 0x7F) {
                out += char(u);
            } else if (u < 0x20) {
                continue;
            } else {
                // A character's escape is the same each time: made once per document.
                auto it = m_escapes.constFind(u);
                if (it == m_escapes.cend())
                    it = m_escapes.insert(u, "\\u" + QByteArray::number(int(qint16(u))) + fallback(ch));
                out += *it;
            }
        }
    }

    QByteArray fallback(QChar ch)
    {
        if (!ch.isSurrogate()) {
            const QByteArray b = m_encoder.encode(QString(ch));
            // A single high byte is written as a hex escape, for example U+00E9 as \'e9; a
            // printable ASCII byte other than '?' and the RTF specials goes literally; anything
            // else, surrogates included, becomes '?'.
            if (b.size() == 1 && static_cast<unsigned char>(b.at(0)) >= 0x80)
                return "\\'" + QByteArray::number(static_cast<unsigned char>(b.at(0)), 16);
            if (b.size() == 1 && b.at(0) != '?' && b.at(0) >= 0x20 && b.at(0) != '\\' && b.at(0) != '{'
                && b.at(0) != '}')
                return QByteArray(1, b.at(0));
        }
        return "?";
    }

    const QTextDocument *m_doc;
    QStringEncoder m_encoder;
    QHash<char16_t, QByteArray> m_escapes;
    QString m_defaultFamily;
    double m_defaultSize = 12.0;
    QStringList m_fonts;
    QList<QColor> m_colors;
};

} // namespace

// A null document yields an empty byte array, not an empty RTF document.
QByteArray writeRtf(const QTextDocument *doc)
{
    if (!doc)
        return {};
    return Writer(doc).run();
}

namespace {

// A memo that was converted to Unicode on its way into the database may carry raw non-ASCII
// characters; each becomes a \u escape of its own so that no code page guesses at it.
QByteArray memoBytes(const QString &memo)
{
    QByteArray out;
    out.reserve(memo.size() + 16);
    for (const QChar ch : memo) {
        if (ch.unicode() < 0x80)
            out += char(ch.unicode());
        else
            out += "{\\uc0\\u" + QByteArray::number(int(qint16(ch.unicode()))) + "}";
    }
    return out;
}

} // namespace

void loadMemo(QTextDocument *doc, const QString &memo)
{
    if (!doc)
        return;
    // A leading byte-order mark is removed before the text is turned into RTF bytes.
    if (isRtf(memo))
        readRtf(memoBytes(memo.startsWith(QChar(0xFEFF)) ? memo.mid(1) : memo), doc);
    else
        doc->setPlainText(memo);
}

QString saveMemo(const QTextDocument *doc)
{
    // Latin-1 maps the pure-ASCII bytes of writeRtf one to one.
    return QString::fromLatin1(writeRtf(doc));
}

QString memoPlainText(const QString &memo)
{
    if (!isRtf(memo))
        return memo;
    // RTF memos go through a temporary document so that only their text remains.
    QTextDocument doc;
    loadMemo(&doc, memo);
    return doc.toPlainText();
}

} // namespace platform::rtf
