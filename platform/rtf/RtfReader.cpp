/*
 * Parses RTF bytes into a QTextDocument in one pass, through the Reader class in the anonymous
 * namespace. parse walks the bytes and sends braces to openGroup/closeGroup, backslashes to
 * control, and other bytes to textByte. A stack of State values holds the destination and the
 * character and paragraph state of each open group; each new group starts as a copy of its parent.
 * Text collects in m_pendingText and m_pendingBytes and reaches the document only through
 * flushText, which runs before every group change and control word, so each run keeps the format
 * it was read under. Paragraph and list formats are applied when a paragraph ends, and
 * finishDocument formats the final one.
 */
#include "platform/rtf/Rtf.h"

#include "platform/core/CodePage.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform::rtf {

namespace {

// Deeper nesting than this is counted but shares its parent's state, so a file of a million
// opening braces costs no memory.
constexpr int kMaxDepth = 200;
// Letters past 32 are consumed but left out of the word, so an over-long word matches no known
// word. Only the first 10 digits of a parameter are summed; the sum fits a long long and is then
// clamped to int.
constexpr int kMaxWordLength = 32;
constexpr int kMaxDigits = 10;
// List override numbers run from 1 to 2000 in practice; a larger one refers to no list.
constexpr int kMaxListOverride = 32767;

// Where the current group's text and control words go. ListText drops its text but still lets
// formatting words change the group's own state, which is thrown away when the group closes.
enum class Dest { Text, Skip, FontTable, ColorTable, ListTable, ListOverride, Pn, FieldInst, ListText };

// Copied into each new group and restored when the group closes. font -1 means the \deff font;
// size is in points.
struct CharState {
    int font = -1;
    double size = 12.0;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int fg = 0, bg = 0; // colour table indices; 0 is "automatic"
    int vert = 0;       // 0 normal, 1 superscript, 2 subscript
};

// Indents are in twips. ls is a \listoverride number (0 for none) and ilvl a level from 0 to 8;
// pnStyle comes from an old-style \pn group.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int fi = 0, li = 0, ri = 0; // twips
    QTextListFormat::Style pnStyle = QTextListFormat::ListStyleUndefined;
    int ls = 0, ilvl = 0;
};

struct State {
    Dest dest = Dest::Text;
    CharState ch;
    ParaState para;
    int uc = 1;
    QString href;
    QTextListFormat::Style pnStyle = QTextListFormat::ListStyleUndefined; // inside {\*\pn ...}
};

// Name bytes gather until ';', the next \f or the group's end, and are decoded once (done) under
// the font's charset code page.
struct FontEntry {
    QString name;
    QByteArray nameBytes;
    int charset = -1;
    bool done = false;
};

// Only the first \listlevel's number format is kept; levels counts the \listlevel words seen so
// far.
struct ListDef {
    int id = 0;
    int nfc = 23; // format of the first level; 23 is a bullet
    int levels = 0;
};

// Turns an \ansicpg number into a decoder name, for example 1251 into "windows-1251"; numbers not
// listed fall back to windows-1252.
QByteArray codePageForNumber(long cp)
{
    switch (cp) {
    case 65001: return "UTF-8";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 866: return "IBM866";
    case 10000: return "macintosh";
    case 874: return "windows-874";
    default:
        if (cp >= 1250 && cp <= 1258)
            return "windows-" + QByteArray::number(int(cp));
        return "windows-1252";
    }
}

// Empty: the document's code page applies.
QByteArray codePageForCharset(int cs)
{
    // Charsets -1 (none given), 0 and 1 return empty; the remaining numbers not listed are passed
    // to platform::codePageName.
    switch (cs) {
    case -1:
    case 0:
    case 1:
        return {};
    case 2: return "ISO-8859-1"; // symbol fonts: keep the byte as its code point
    case 77: return "macintosh";
    case 128: return "Shift_JIS";
    case 129: return "windows-949";
    case 134: return "GBK";
    case 136: return "Big5";
    case 255: return "IBM437";
    default: return platform::codePageName(cs);
    }
}

// Maps \levelnfc numbers to Qt list styles; any number not listed shows as a bullet.
QTextListFormat::Style styleForNfc(int nfc)
{
    switch (nfc) {
    case 0: return QTextListFormat::ListDecimal;
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 255: return QTextListFormat::ListStyleUndefined; // a level without a mark
    default: return QTextListFormat::ListDisc;
    }
}

// Used once per read. It keeps a reference to the input bytes, so the data must outlive it.
class Reader {
public:
    Reader(const QByteArray &data, QTextDocument *doc) : m_data(data), m_doc(doc), m_cursor(doc) {}

    // The cursor is rebuilt after clear() and all edits go into one edit block, which makes the
    // whole load a single undo step. The base State pushed here is never popped, so top() always
    // has a group to return.
    void run()
    {
        m_doc->clear();
        m_cursor = QTextCursor(m_doc);
        m_cursor.beginEditBlock();
        m_stack.reserve(32);
        m_stack.push_back(State{});
        parse();
        // Text after the last brace would otherwise never be inserted.
        flushText();
        finishDocument();
        m_cursor.endEditBlock();
    }

private:
    State &top() { return m_stack.back(); }

    // ---- tokens --------------------------------------------------------------------------

    void parse()
    {
        // Raw pointers over the input; every step checks against end before reading.
        const char *p = m_data.constData();
        const char *end = p + m_data.size();
        // Everything before the first brace is noise (a BOM, blanks).
        while (p < end && *p != '{')
            ++p;
        while (p < end) {
            const char c = *p;
            // Pending text is flushed before the group opens, so it keeps the outer group's
            // format.
            if (c == '{') {
                ++p;
                flushText();
                openGroup();
                // "{\*" marks a destination that may be skipped when unknown.
                if (end - p >= 2 && p[0] == '\\' && p[1] == '*') {
                    p += 2;
                    m_starPending = true;
                }
            } else if (c == '}') {
                ++p;
                flushText();
                closeGroup();
            } else if (c == '\\') {
                ++p;
                p = control(p, end);
            } else if (c == '\r' || c == '\n' || c == 0) {
                ++p;
            } else {
                ++p;
                textByte(static_cast<unsigned char>(c));
            }
        }
    }

    // p points just past the backslash. A non-letter is a control symbol; letters start a control
    // word with an optional signed number and one optional space after it.
    const char *control(const char *p, const char *end)
    {
        if (p >= end)
            return p;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!std::isalpha(c)) {
            ++p;
            switch (c) {
            case '\'': {
                // At most two hex digits are read. With fewer, the escape is dropped along with
                // the digit it consumed.
                int value = 0, n = 0;
                while (n < 2 && p < end && std::isxdigit(static_cast<unsigned char>(*p))) {
                    value = value * 16 + hexValue(*p);
                    ++p;
                    ++n;
                }
                if (n == 2)
                    hexByte(static_cast<unsigned char>(value));
                break;
            }
            case '\\':
            case '{':
            case '}':
                literal(QChar(c));
                break;
            case '~': literal(QChar(0x00A0)); break;
            case '-': literal(QChar(0x00AD)); break;
            case '_': literal(QChar(0x2011)); break;
            // A backslash before a tab or newline acts as \tab or \par.
            case '\t': controlWord("tab", false, 0); break;
            case '\n':
            case '\r': controlWord("par", false, 0); break;
            case '*': m_starPending = true; break; // a stray "\*" outside a group opening
            default: break;                       // \: \| and friends
            }
            return p;
        }
        const char *w = p;
        while (p < end && std::isalpha(static_cast<unsigned char>(*p)) && p - w < kMaxWordLength)
            ++p;
        while (p < end && std::isalpha(static_cast<unsigned char>(*p))) // over-long word: drop the rest
            ++p;
        // A view into the input: control words are many, and compared by size first.
        const QByteArrayView word(w, std::min<qsizetype>(p - w, kMaxWordLength));
        bool hasParam = false;
        bool negative = false;
        long long value = 0;
        // A minus sign counts only when a digit follows it.
        if (p < end && *p == '-' && p + 1 < end && std::isdigit(static_cast<unsigned char>(p[1]))) {
            negative = true;
            ++p;
        }
        // Extra digits are consumed but not added, for example 12345678901 reads as 1234567890.
        // The result is then clamped to the int range.
        int digits = 0;
        while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
            if (digits < kMaxDigits)
                value = value * 10 + (*p - '0');
            ++digits;
            ++p;
            hasParam = true;
        }
        if (p < end && *p == ' ')
            ++p;
        value = std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX);
        // \bin skips exactly N raw bytes, at most to the end of the input. A missing or negative
        // count skips none.
        if (word == "bin") {
            // Binary data: its bytes are raw and never text.
            const long long n = hasParam ? std::max<long long>(0, value) : 0;
            p += std::min<long long>(n, end - p);
            return p;
        }
        controlWord(word, hasParam, int(value));
        return p;
    }

    // Called only on hex digits. OR-ing 0x20 lowercases a letter, so 'B' and 'b' both give 11.
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        return (c | 0x20) - 'a' + 10;
    }

    // ---- groups --------------------------------------------------------------------------

    void openGroup()
    {
        m_skipChars = 0;
        if (int(m_stack.size()) >= kMaxDepth) {
            ++m_overflow;
            return;
        }
        State s = top();
        s.pnStyle = QTextListFormat::ListStyleUndefined;
        m_stack.push_back(std::move(s));
    }

    // Closing braces first cancel the uncounted groups past kMaxDepth. Then the closed group's
    // result passes to its parent according to the closed group's destination.
    void closeGroup()
    {
        m_skipChars = 0;
        m_starPending = false;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.size() <= 1)
            return; // an extra closing brace: nothing to close
        State popped = std::move(m_stack.back());
        m_stack.pop_back();
        State &parent = top();
        switch (popped.dest) {
        // A \pn group's style goes into the enclosing paragraph state. A nested group inside \pn
        // hands its style up to the \pn group instead.
        case Dest::Pn:
            if (popped.pnStyle != QTextListFormat::ListStyleUndefined && parent.dest != Dest::Pn)
                parent.para.pnStyle = popped.pnStyle;
            else if (parent.dest == Dest::Pn && popped.pnStyle != QTextListFormat::ListStyleUndefined)
                parent.pnStyle = popped.pnStyle;
            break;
        // In {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}, closing fldinst sets href "x" on
        // the field group. The fldrslt group then copies that href and anchors its text, and the
        // href ends when the field group closes.
        case Dest::FieldInst:
            if (parent.dest != Dest::FieldInst) {
                parent.href = hyperlinkTarget(m_fieldInst);
                m_fieldInst.clear();
            }
            break;
        // Finishes a font name that had no closing ';'.
        case Dest::FontTable:
            finishFontName();
            break;
        default:
            break;
        }
    }

    // ---- control words -------------------------------------------------------------------

    void setDest(Dest d) { top().dest = d; }

    // The star flag is taken and cleared here, so only the first word after "{\*" is checked
    // against it.
    void controlWord(QByteArrayView w, bool hasParam, int v)
    {
        const bool star = m_starPending;
        m_starPending = false;
        State &s = top();
        if (s.dest == Dest::Skip)
            return;
        if (m_skipChars > 0 && w != "u") {
            // A control word stands for one character of a \u fallback ("\u8220\ldblquote").
            --m_skipChars;
            return;
        }
        flushText();

        // Destinations.
        if (w == "fonttbl") return setDest(Dest::FontTable);
        if (w == "colortbl") return setDest(Dest::ColorTable);
        if (w == "listtable") return setDest(Dest::ListTable);
        if (w == "listoverridetable") return setDest(Dest::ListOverride);
        if (w == "pn") {
            s.dest = Dest::Pn;
            s.pnStyle = QTextListFormat::ListStyleUndefined;
            return;
        }
        if (w == "pntext" || w == "listtext") return setDest(Dest::ListText);
        if (w == "fldinst") {
            m_fieldInst.clear();
            return setDest(Dest::FieldInst);
        }
        // Each field starts with no link target.
        if (w == "field") {
            s.href.clear();
            return;
        }
        if (w == "fldrslt") {
            if (s.dest != Dest::Text)
                s.dest = Dest::Text;
            return;
        }
        // Known destinations whose content is never text. An unknown starred destination is
        // skipped as well.
        if (isSkippedDestination(w))
            return setDest(Dest::Skip);
        if (star && !isKnownStarred(w))
            return setDest(Dest::Skip);

        // Inside tables, words feed the table parsers. Text and ListText fall through to
        // formatting.
        switch (s.dest) {
        case Dest::FontTable: return fontTableWord(w, hasParam, v);
        case Dest::ColorTable: return colorTableWord(w, v);
        case Dest::ListTable: return listTableWord(w, v);
        case Dest::ListOverride: return listOverrideWord(w, v);
        case Dest::Pn: return pnWord(w, s);
        case Dest::Skip: return;
        default: break;
        }
        documentWord(w, hasParam, v, s);
    }

    // Includes font-table parts such as falt and panose, and list-table parts such as leveltext,
    // so their bytes never reach font names or the document.
    static bool isSkippedDestination(QByteArrayView w)
    {
        static const std::unordered_set<std::string_view> names{
            "stylesheet", "info", "pict", "object", "header", "footer", "headerl", "headerr",
            "headerf", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid",
            "atnauthor", "atndate", "atnref", "bkmkstart", "bkmkend", "xe", "tc", "txe", "rxe",
            "filetbl", "revtbl", "rsidtbl", "generator", "themedata", "colorschememapping",
            "latentstyles", "datastore", "xmlnstbl", "mmathPr", "pgdsctbl", "pntxta", "pntxtb",
            "shppict", "nonshppict", "shp", "shpinst", "sp", "sn", "sv", "template", "userprops",
            "docvar", "fchars", "lchars", "listpicture", "protusertbl", "wgrffmtfilter", "ftnsep",
            "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "printim", "objdata", "objclass",
            "result", "password", "passwordhash", "blipuid", "falt", "panose", "fname", "leveltext",
            "levelnumbers", "listname", "liststylename", "pgdsc", "author", "operator", "title",
            "subject", "keywords", "comment", "doccomm", "company", "category", "manager",
            "hlinkbase", "creatim", "revtim", "buptim", "formfield", "datafield", "mhtmltag",
            "htmltag", "background", "upr", "ud"};
        // Hashed: every control word of a document passes here.
        return names.contains(std::string_view(w.data(), size_t(w.size())));
    }

    // Starred destinations that carry something we read.
    static bool isKnownStarred(QByteArrayView w)
    {
        return w == "pn" || w == "fldinst" || w == "listtable" || w == "listoverridetable";
    }

    // \fN starts a new entry and closes the previous name. \cpg only matters when no \fcharset has
    // been given, and only 1251 changes anything: it becomes charset 204.
    void fontTableWord(QByteArrayView w, bool hasParam, int v)
    {
        if (w == "f" && hasParam) {
            finishFontName();
            m_curFont = v;
            m_fonts[v]; // creates the entry
        } else if (w == "fcharset") {
            if (auto it = m_fonts.find(m_curFont); it != m_fonts.end())
                it->second.charset = v;
        } else if (w == "cpg" && hasParam) {
            // A font code page given directly; only the common Cyrillic and Western ones matter.
            if (auto it = m_fonts.find(m_curFont); it != m_fonts.end() && it->second.charset < 0)
                it->second.charset = v == 1251 ? 204 : it->second.charset;
        }
    }

    // An empty name is not marked done, so bytes arriving later can still form it. A charset
    // without a mapping decodes under the document code page in force at that moment.
    void finishFontName()
    {
        auto it = m_fonts.find(m_curFont);
        if (it == m_fonts.end() || it->second.done)
            return;
        FontEntry &f = it->second;
        if (f.nameBytes.isEmpty())
            return;
        QByteArray cp = codePageForCharset(f.charset);
        if (cp.isEmpty())
            cp = m_codePage;
        f.name = decode(f.nameBytes, cp).trimmed();
        f.done = true;
    }

    void colorTableWord(QByteArrayView w, int v)
    {
        // Components are clamped to 0..255. m_colorSet marks the entry as a real colour rather
        // than automatic.
        const int value = std::clamp(v, 0, 255);
        if (w == "red") {
            m_color.setRed(value);
            m_colorSet = true;
        } else if (w == "green") {
            m_color.setGreen(value);
            m_colorSet = true;
        } else if (w == "blue") {
            m_color.setBlue(value);
            m_colorSet = true;
        }
    }

    // Words before the first \list are ignored. The number format is taken only while the first
    // \listlevel is open (levels == 1).
    void listTableWord(QByteArrayView w, int v)
    {
        if (w == "list") {
            m_lists.push_back(ListDef{});
        } else if (!m_lists.empty()) {
            ListDef &l = m_lists.back();
            if (w == "listlevel")
                ++l.levels;
            else if ((w == "levelnfc" || w == "levelnfcn") && l.levels == 1)
                l.nfc = v;
            else if (w == "listid")
                l.id = v;
        }
    }

    // Each \listoverride starts with list id 0. \lsN maps to the \listid seen last, for example
    // {\listoverride\listid5\ls1} gives override 1 to list 5.
    void listOverrideWord(QByteArrayView w, int v)
    {
        if (w == "listoverride")
            m_overrideListId = 0;
        else if (w == "listid")
            m_overrideListId = v;
        else if (w == "ls" && v > 0 && v <= kMaxListOverride)
            m_overrides[v] = m_overrideListId;
    }

    // \pnlvlbody gives decimal only when no style is set yet; \pnlvlblt and the explicit number
    // styles always override.
    void pnWord(QByteArrayView w, State &s)
    {
        if (w == "pnlvlblt")
            s.pnStyle = QTextListFormat::ListDisc;
        else if (w == "pnlvlbody" && s.pnStyle == QTextListFormat::ListStyleUndefined)
            s.pnStyle = QTextListFormat::ListDecimal;
        else if (w == "pndec")
            s.pnStyle = QTextListFormat::ListDecimal;
        else if (w == "pnucltr")
            s.pnStyle = QTextListFormat::ListUpperAlpha;
        else if (w == "pnlcltr")
            s.pnStyle = QTextListFormat::ListLowerAlpha;
        else if (w == "pnucrm")
            s.pnStyle = QTextListFormat::ListUpperRoman;
        else if (w == "pnlcrm")
            s.pnStyle = QTextListFormat::ListLowerRoman;
    }

    // on follows RTF toggles: \b is on, \b0 is off, \b2 is on. Switching on the first letter keeps
    // the comparisons per word few.
    void documentWord(QByteArrayView w, bool hasParam, int v, State &s)
    {
        CharState &c = s.ch;
        ParaState &pa = s.para;
        const bool on = !hasParam || v != 0;
        const char first = w.isEmpty() ? 0 : w.at(0);
        switch (first) {
        case 'a':
            if (w == "ansicpg") m_codePage = codePageForNumber(v);
            else if (w == "ansi") m_codePage = "windows-1252";
            break;
        case 'b':
            if (w == "b") c.bold = on;
            else if (w == "bullet") literal(QChar(0x2022));
            break;
        case 'c':
            // Negative indices become 0, which means automatic colour.
            if (w == "cf") c.fg = std::max(0, v);
            else if (w == "cb" || w == "chcbpat") c.bg = std::max(0, v);
            else if (w == "cell") literal(QLatin1Char('\t'));
            break;
        case 'd':
            if (w == "deff") m_defaultFont = v;
            else if (w == "dn") c.vert = on ? 2 : 0;
            break;
        case 'e':
            if (w == "emdash") literal(QChar(0x2014));
            else if (w == "endash") literal(QChar(0x2013));
            else if (w == "emspace") literal(QChar(0x2003));
            else if (w == "enspace") literal(QChar(0x2002));
            break;
        case 'f':
            if (w == "f") c.font = v;
            else if (w == "fs") c.size = hasParam ? std::clamp(v, 2, 3276) / 2.0 : 12.0;
            else if (w == "fi") pa.fi = clampTwips(v);
            break;
        case 'h':
            if (w == "highlight") c.bg = std::max(0, v);
            break;
        case 'i':
            if (w == "i") c.italic = on;
            else if (w == "ilvl") pa.ilvl = std::clamp(v, 0, 8);
            break;
        case 'l':
            if (w == "li" || w == "lin") pa.li = clampTwips(v);
            else if (w == "line") literal(QChar::LineSeparator);
            else if (w == "ls") pa.ls = v > 0 && v <= kMaxListOverride ? v : 0;
            else if (w == "lquote") literal(QChar(0x2018));
            else if (w == "ldblquote") literal(QChar(0x201C));
            else if (w == "ltrmark") literal(QChar(0x200E));
            break;
        case 'm':
            if (w == "mac") m_codePage = "macintosh";
            break;
        case 'n':
            if (w == "nosupersub") c.vert = 0;
            break;
        case 'p':
            // \par, \page, \row and \sect all end a paragraph. \pard also clears any list
            // membership.
            if (w == "par") endParagraph();
            else if (w == "pard") pa = ParaState{};
            else if (w == "plain") resetChar(c);
            else if (w == "page") endParagraph();
            else if (w == "pc") m_codePage = "IBM437";
            else if (w == "pca") m_codePage = "IBM850";
            break;
        case 'q':
            if (w == "ql") pa.align = Qt::AlignLeft;
            else if (w == "qr") pa.align = Qt::AlignRight;
            else if (w == "qc") pa.align = Qt::AlignHCenter;
            else if (w == "qj" || w == "qd") pa.align = Qt::AlignJustify;
            else if (w == "qmspace") literal(QChar(0x2005));
            break;
        case 'r':
            if (w == "ri" || w == "rin") pa.ri = clampTwips(v);
            else if (w == "rquote") literal(QChar(0x2019));
            else if (w == "rdblquote") literal(QChar(0x201D));
            else if (w == "row") endParagraph();
            else if (w == "rtlmark") literal(QChar(0x200F));
            break;
        case 's':
            if (w == "strike" || w == "striked") c.strike = on;
            else if (w == "super") c.vert = 1;
            else if (w == "sub") c.vert = 2;
            else if (w == "sect") endParagraph();
            break;
        case 't':
            if (w == "tab") literal(QLatin1Char('\t'));
            break;
        case 'u':
            if (w == "u") unicode(v);
            else if (w == "uc") s.uc = std::clamp(v, 0, 16);
            else if (w == "ul" || w == "uld" || w == "uldash" || w == "uldashd" || w == "uldashdd"
                     || w == "uldb" || w == "ulth" || w == "ulw" || w == "ulwave" || w == "ulhwave"
                     || w == "ululdbwave" || w == "ulthd" || w == "ulthdash" || w == "ulldash"
                     || w == "ulthldash" || w == "ulthdashd" || w == "ulthdashdd")
                c.underline = on;
            else if (w == "ulnone") c.underline = false;
            else if (w == "up") c.vert = on ? 1 : 0;
            break;
        case 'v':
            // Hidden text is still read but flushText discards it.
            if (w == "v") c.hidden = on;
            break;
        case 'z':
            if (w == "zwj") literal(QChar(0x200D));
            else if (w == "zwnj") literal(QChar(0x200C));
            break;
        default:
            break;
        }
    }

    // 31680 twips is 22 inches at 1440 twips per inch.
    static int clampTwips(int v) { return std::clamp(v, -31680, 31680); } // +-22 inches

    // Font -1 sends the text back to the \deff font.
    void resetChar(CharState &c)
    {
        c = CharState{};
        c.font = -1;
    }

    // ---- text ----------------------------------------------------------------------------

    void textByte(unsigned char b)
    {
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        State &s = top();
        switch (s.dest) {
        case Dest::FontTable:
            if (b == ';') {
                finishFontName();
            } else if (auto it = m_fonts.find(m_curFont); it != m_fonts.end() && !it->second.done) {
                if (it->second.nameBytes.size() < 256)
                    it->second.nameBytes.append(char(b));
            }
            return;
        // ';' commits the colour entry. One without red, green or blue is an invalid QColor, which
        // charFormat treats as automatic; this covers the usual leading ';' at index 0.
        case Dest::ColorTable:
            if (b == ';') {
                m_colors.push_back(m_colorSet ? m_color : QColor());
                m_color = QColor(0, 0, 0);
                m_colorSet = false;
            }
            return;
        case Dest::FieldInst:
            // Raw bytes in a field instruction keep only ASCII; others become '?'.
            if (m_fieldInst.size() < 4096)
                m_fieldInst.append(QChar(b < 0x80 ? b : '?'));
            return;
        case Dest::Text:
            break;
        default:
            return;
        }
        if (b < 0x20) {
            if (b == '\t') // raw control bytes are no text; a raw tab is a tab
                appendChar(QLatin1Char('\t'));
        } else if (b < 0x80) {
            appendChar(QChar(b));
        } else {
            // High bytes are buffered and decoded together, so a multi-byte character such as a
            // Shift_JIS pair stays whole.
            m_pendingBytes.append(char(b));
            m_bytesCodePage = currentCodePage();
        }
    }

    // Hex-escaped bytes take the same routes as raw bytes. When the code page changes between two
    // bytes, the earlier bytes are decoded first under their own page.
    void hexByte(unsigned char b)
    {
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        State &s = top();
        if (s.dest == Dest::FontTable || s.dest == Dest::Text) {
            if (s.dest == Dest::FontTable) {
                auto it = m_fonts.find(m_curFont);
                if (it != m_fonts.end() && !it->second.done && it->second.nameBytes.size() < 256)
                    it->second.nameBytes.append(char(b));
                return;
            }
            if (b < 0x20) { // control codes are no text (a tab excepted)
                if (b == '\t')
                    appendChar(QLatin1Char('\t'));
                return;
            }
            const QByteArray cp = currentCodePage();
            if (!m_pendingBytes.isEmpty() && cp != m_bytesCodePage)
                decodePending();
            m_pendingBytes.append(char(b));
            m_bytesCodePage = cp;
        } else if (s.dest == Dest::FieldInst && m_fieldInst.size() < 4096) {
            // In a field instruction a hex byte becomes the character with the same number
            // (Latin-1).
            m_fieldInst.append(QChar(b));
        }
    }

    // Named characters and escaped symbols go to the current destination. A font name takes only
    // ASCII ones.
    void literal(QChar ch)
    {
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        State &s = top();
        if (s.dest == Dest::FieldInst) {
            if (m_fieldInst.size() < 4096)
                m_fieldInst.append(ch);
            return;
        }
        if (s.dest == Dest::FontTable) {
            auto it = m_fonts.find(m_curFont);
            if (it != m_fonts.end() && !it->second.done && ch.unicode() < 0x80 && it->second.nameBytes.size() < 256)
                it->second.nameBytes.append(char(ch.unicode()));
            return;
        }
        if (s.dest != Dest::Text)
            return;
        appendChar(ch);
    }

    void unicode(int v)
    {
        State &s = top();
        // Out of the 16-bit range: not a character; its fallback text is shown instead.
        if (v < -32768 || v > 65535)
            return;
        const char16_t code = char16_t(v < 0 ? v + 65536 : v);
        m_skipChars = s.uc;
        if ((code < 0x20 && code != '\t') || code == 0xFFFC) // an object mark without its object
            return;
        const QChar ch(code);
        if (s.dest == Dest::FieldInst) {
            if (m_fieldInst.size() < 4096)
                m_fieldInst.append(ch);
        } else if (s.dest == Dest::Text) {
            appendChar(ch);
        }
    }

    // Pending bytes are decoded first, so text stays in reading order.
    void appendChar(QChar ch)
    {
        if (!m_pendingBytes.isEmpty())
            decodePending();
        m_pendingText.append(ch);
    }

    // Uses the group's font or the \deff font. Its charset's code page applies when it has one,
    // and the document code page otherwise.
    QByteArray currentCodePage()
    {
        const CharState &c = top().ch;
        const int font = c.font >= 0 ? c.font : m_defaultFont;
        if (auto it = m_fonts.find(font); it != m_fonts.end()) {
            const QByteArray cp = codePageForCharset(it->second.charset);
            if (!cp.isEmpty())
                return cp;
        }
        return m_codePage;
    }

    void decodePending()
    {
        m_pendingText.append(decode(m_pendingBytes, m_bytesCodePage));
        m_pendingBytes.clear();
    }

    // Decoders are cached per code page and are stateless, so each call decodes on its own. A name
    // Qt does not know decodes as Latin-1.
    QString decode(const QByteArray &bytes, const QByteArray &cp)
    {
        auto it = m_decoders.find(cp);
        if (it == m_decoders.end())
            it = m_decoders.emplace(cp, QStringDecoder(cp.constData(), QStringConverter::Flag::Stateless)).first;
        if (!it->second.isValid())
            return QString::fromLatin1(bytes);
        return it->second.decode(bytes);
    }

    // The only place text reaches the document. After a \par the next block is opened here,
    // lazily, with this run's format.
    void flushText()
    {
        if (!m_pendingBytes.isEmpty())
            decodePending();
        if (m_pendingText.isEmpty())
            return;
        const State &s = top();
        if (!s.ch.hidden) {
            const QTextCharFormat f = charFormat(s);
            if (m_needBlock) {
                m_cursor.insertBlock(QTextBlockFormat(), f);
                m_needBlock = false;
            }
            m_cursor.insertText(m_pendingText, f);
        }
        m_pendingText.clear();
    }

    // Built entirely from the state each time. Colour index 0, an index past the table or an
    // invalid entry leaves that colour unset.
    QTextCharFormat charFormat(const State &s) const
    {
        const CharState &c = s.ch;
        QTextCharFormat f;
        const int font = c.font >= 0 ? c.font : m_defaultFont;
        if (auto it = m_fonts.find(font); it != m_fonts.end() && !it->second.name.isEmpty())
            f.setFontFamilies(QStringList{it->second.name});
        f.setFontPointSize(c.size);
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        f.setFontStrikeOut(c.strike);
        if (c.fg > 0 && c.fg < int(m_colors.size()) && m_colors[c.fg].isValid())
            f.setForeground(m_colors[c.fg]);
        if (c.bg > 0 && c.bg < int(m_colors.size()) && m_colors[c.bg].isValid())
            f.setBackground(m_colors[c.bg]);
        if (c.vert == 1)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (c.vert == 2)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (!s.href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(s.href);
        }
        return f;
    }

    // Takes the word after "HYPERLINK" (nine letters). A quoted target runs to the next quote, or
    // to the end when the quote is not closed; otherwise the target ends at the first space. For
    // example, HYPERLINK "a b" yields "a b".
    static QString hyperlinkTarget(const QString &inst)
    {
        const QString t = inst.trimmed();
        if (!t.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
            return {};
        QString rest = t.mid(9).trimmed();
        if (rest.startsWith(QLatin1Char('"'))) {
            const int close = rest.indexOf(QLatin1Char('"'), 1);
            return close > 0 ? rest.mid(1, close - 1) : rest.mid(1);
        }
        const int space = rest.indexOf(QLatin1Char(' '));
        return space > 0 ? rest.left(space) : rest;
    }

    // ---- paragraphs ----------------------------------------------------------------------

    QTextListFormat::Style listStyle(const ParaState &pa) const
    {
        if (pa.ls > 0) {
            int listId = 0;
            if (auto it = m_overrides.find(pa.ls); it != m_overrides.end())
                listId = it->second;
            for (const ListDef &l : m_lists)
                if (l.id == listId)
                    return styleForNfc(l.nfc);
            return QTextListFormat::ListDisc;
        }
        return pa.pnStyle;
    }

    // Runs with the cursor in the finished paragraph's block. The block's char format drops the
    // link, so an empty paragraph or list mark is never a link.
    void applyBlock(const State &s)
    {
        const ParaState &pa = s.para;
        QTextBlockFormat bf;
        bf.setAlignment(pa.align);
        bf.setTextIndent(twipsToPixels(pa.fi));
        bf.setLeftMargin(twipsToPixels(pa.li));
        bf.setRightMargin(twipsToPixels(pa.ri));
        m_cursor.setBlockFormat(bf);
        QTextCharFormat mark = charFormat(s);
        mark.setAnchor(false);
        mark.clearProperty(QTextFormat::AnchorHref);
        m_cursor.setBlockCharFormat(mark);

        const QTextListFormat::Style style = listStyle(pa);
        if (style == QTextListFormat::ListStyleUndefined) {
            m_lastList = nullptr;
            return;
        }
        // A consecutive paragraph joins the last list only when both style and key match. The key
        // separates override lists and levels, for example ls 2 at ilvl 1 gives 33; \pn lists
        // share key -1. A paragraph that is not in a list breaks the chain.
        const int key = pa.ls > 0 ? pa.ls * 16 + pa.ilvl : -1;
        if (m_lastList && m_lastListStyle == style && m_lastListKey == key) {
            m_lastList->add(m_cursor.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(style);
            lf.setIndent(1 + pa.ilvl);
            m_lastList = m_cursor.createList(lf);
            m_lastListStyle = style;
            m_lastListKey = key;
        }
    }

    // Words inside destinations such as list text never end a paragraph. When the previous
    // paragraph also ended with no text since, the empty block is inserted here so blank
    // paragraphs survive.
    void endParagraph()
    {
        State &s = top();
        if (s.dest != Dest::Text)
            return;
        flushText();
        if (m_needBlock)
            m_cursor.insertBlock(QTextBlockFormat(), charFormat(s));
        applyBlock(s);
        // The next block opens only when something follows: the writer (and most programs)
        // end the last paragraph with \par, and the empty block after it is not part of the text.
        m_needBlock = true;
    }

    // When the input does not end with \par, the last block has not been formatted yet; when it
    // does, no empty block is added.
    void finishDocument()
    {
        if (!m_needBlock)
            applyBlock(top());
    }

    // The input bytes, by reference.
    const QByteArray &m_data;
    QTextDocument *m_doc;
    QTextCursor m_cursor;
    std::vector<State> m_stack;
    // Groups opened past kMaxDepth that have not closed yet.
    int m_overflow = 0;
    bool m_starPending = false;
    int m_skipChars = 0;

    QByteArray m_codePage = "windows-1252";
    int m_defaultFont = 0;
    // Fonts by \f number; the std::map keeps each entry in place while the table is read.
    std::map<int, FontEntry> m_fonts;
    int m_curFont = -1;
    // Colour table entries in file order; \cf and \highlight index into it.
    std::vector<QColor> m_colors;
    QColor m_color = QColor(0, 0, 0);
    bool m_colorSet = false;
    std::vector<ListDef> m_lists;
    // Maps each \ls override number to a \listid.
    std::map<int, int> m_overrides;
    int m_overrideListId = 0;
    QString m_fieldInst;

    QString m_pendingText;
    QByteArray m_pendingBytes;
    QByteArray m_bytesCodePage;
    std::map<QByteArray, QStringDecoder> m_decoders;

    // True after a paragraph ends; the next block is inserted only when more text or another \par
    // follows.
    bool m_needBlock = false;
    // The QTextList belongs to the document; it is reused while the following paragraphs continue
    // the same list.
    QTextList *m_lastList = nullptr;
    QTextListFormat::Style m_lastListStyle = QTextListFormat::ListStyleUndefined;
    int m_lastListKey = 0;
};

} // namespace

// Skips a UTF-8 byte-order mark and then ASCII blanks. Data too short to hold the five bytes
// yields false.
bool isRtf(const QByteArray &data)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data.at(i) == ' ' || data.at(i) == '\t' || data.at(i) == '\r' || data.at(i) == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

// Leading whitespace and U+FEFF characters are skipped in any order.
bool isRtf(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i).isSpace() || text.at(i) == QChar(0xFEFF)))
        ++i;
    return text.mid(i, 5) == QLatin1String("{\\rtf");
}

// A null document leaves nothing to do. Data that is not RTF is read as UTF-8 plain text.
void readRtf(const QByteArray &data, QTextDocument *doc)
{
    if (!doc)
        return;
    if (!isRtf(data)) {
        doc->setPlainText(QString::fromUtf8(data));
        return;
    }
    Reader(data, doc).run();
}

} // namespace platform::rtf
