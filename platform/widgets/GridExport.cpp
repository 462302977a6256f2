/*
 * Writes an export's title, columns and rows as text, CSV, HTML or RTF, and hands XLS to writeXls.
 * Each writer reads one row at a time through RowTexts, which gives each cell as UTF-8, and
 * appends escaped bytes to an Output that writes to the device in pieces of about 64 KB. Memory
 * therefore holds one piece and one row whatever the row count. Specials tables let each escaper
 * copy a text without special bytes in one step. The in-memory exports run the same path into a
 * QBuffer; exportToFile runs it into a QSaveFile committed only after everything was written.
 */
#include "platform/widgets/GridExport.h"

#include "platform/widgets/XlsWriter.h"

#include <QBuffer>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <stdexcept>

namespace platform::widgets {

namespace {

// Bytes on their way to the device, written in pieces of about 64 KB: an export holds one piece
// and one row, whatever the length of the list. Writers add a row straight to the piece, a few
// bytes at a time, so adding is a copy and nothing more.
class Output {
public:
    // The buffer starts 16 KB above the flush size, so a row that pushes the piece past 64 KB
    // usually fits without a resize before rowDone writes it out.
    explicit Output(QIODevice &device) : m_device(device), m_buf(kPiece + 16 * 1024, Qt::Uninitialized)
    {
        m_data = m_buf.data();
    }

    void put(char c)
    {
        room(1);
        m_data[m_size++] = c;
    }
    void put(QByteArrayView b)
    {
        room(b.size());
        // room has already made space, so the copy cannot overrun; an empty view copies nothing.
        memcpy(m_data + m_size, b.data(), size_t(b.size()));
        m_size += b.size();
    }
    Output &operator+=(char c)
    {
        put(c);
        return *this;
    }
    Output &operator+=(QByteArrayView b)
    {
        put(b);
        return *this;
    }
    // Used for the fixed text that closes a section: it appends and then gives a full piece the
    // chance to be written.
    void add(QByteArrayView b)
    {
        put(b);
        rowDone();
    }
    // Writes the piece out once it is full.
    void rowDone()
    {
        // Writers call this after each whole row, so the device gets one write per piece rather
        // than one per cell. Holding 70 000 bytes, all 70 000 go out at once.
        if (m_size >= kPiece)
            flush();
    }
    void flush()
    {
        // A short write throws with the device's message. exportToFile turns that into its "Cannot
        // write" message and discards the file.
        if (m_size && m_device.write(m_data, m_size) != m_size)
            throw std::runtime_error(m_device.errorString().toStdString());
        m_size = 0;
    }

private:
    void room(qsizetype n)
    {
        // Capacity doubles, or grows to the exact need when one put is larger still. With 80 KB
        // capacity and 70 KB held, a 100 KB cell grows it to 170 KB. m_data is refreshed because
        // the resize can move the bytes.
        if (m_size + n > m_buf.size()) {
            m_buf.resize(std::max(m_buf.size() * 2, m_size + n));
            m_data = m_buf.data();
        }
    }
    static constexpr qsizetype kPiece = 64 * 1024;
    QIODevice &m_device;
    QByteArray m_buf; // a long row grows it
    char *m_data = nullptr;
    qsizetype m_size = 0;
};

// The texts of one row at a time as UTF-8: as the source hands them over, or encoded from the
// cells' texts into one reused buffer (a view stays valid until the next call).
class RowTexts {
public:
    RowTexts(const ExportTable &layout, const ExportRows &rows) : m_layout(layout), m_rows(rows) {}

    // Must come before cell or text for row r. m_cells is reused across rows, so its storage is
    // not allocated per row.
    void read(int r) { m_rows.cells(r, m_cells); }
    // A row shorter than the column list yields null for the missing cells; text turns those into
    // an empty view.
    const ExportCell *cell(int c) const { return c < m_cells.size() ? &m_cells[c] : nullptr; }
    QByteArrayView text(int c)
    {
        const ExportCell *cell = this->cell(c);
        if (!cell)
            return {};
        // A source's own UTF-8 is passed on without a copy, valid until the next read.
        if (!cell->utf8.isEmpty())
            return cell->utf8;
        return encoded(cellText(*cell, m_layout.columns[c].kind));
    }
    QByteArrayView encoded(QStringView s)
    {
        // requiredSpace gives the worst-case UTF-8 size, then the scratch is cut to what the
        // encoder wrote. The returned view points into m_scratch, so it lasts only until the next
        // encoded or text call. Each writer uses a view before asking for the next.
        m_scratch.resize(m_encoder.requiredSpace(s.size()));
        char *end = m_encoder.appendToBuffer(m_scratch.data(), s);
        m_scratch.resize(end - m_scratch.constData());
        return m_scratch;
    }

private:
    const ExportTable &m_layout;
    const ExportRows &m_rows;
    QList<ExportCell> m_cells;
    QByteArray m_scratch;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
};

// Bytes a format escapes: a table per format, so a text without them is copied whole.
struct Specials {
    // Indexed by byte value. The constructor is constexpr, so the four tables below are filled at
    // compile time.
    bool at[256] = {};
    constexpr Specials(std::initializer_list<unsigned char> bytes, bool controls, bool nonAscii)
    {
        for (unsigned char b : bytes)
            at[b] = true;
        for (int b = 0; b < 0x20 && controls; ++b)
            at[b] = true;
        for (int b = 0x80; b < 0x100 && nonAscii; ++b)
            at[b] = true;
    }
    // One scan decides whether the escaper can copy the whole text in a single put.
    bool in(QByteArrayView s) const
    {
        for (char c : s)
            if (at[static_cast<unsigned char>(c)])
                return true;
        return false;
    }
};

// Tab separates cells and a newline ends a line in the text format, so only those and CR need
// handling.
constexpr Specials kLineBreaks({'\r', '\n', '\t'}, false, false);
constexpr Specials kCsvSpecials({',', '"', '\r', '\n'}, false, false);
// The controls flag adds every byte below 0x20, which appendHtml turns into a space, or keeps in
// the case of tab.
constexpr Specials kHtmlSpecials({'&', '<', '>', '"', '\''}, true, false);
constexpr Specials kRtfSpecials({'\\', '{', '}'}, true, true);

void appendOneLine(Output &out, QByteArrayView s)
{
    if (!kLineBreaks.in(s)) {
        out += s;
        return;
    }
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // CR LF counts as one break: "a\r\nb" becomes "a b", not "a  b".
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            ++i;
        out += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    }
}

void appendCsv(Output &out, QByteArrayView s)
{
    if (!kCsvSpecials.in(s)) {
        out += s;
        return;
    }
    // A text with a comma, quote or line break is wrapped in quotes and each inner quote doubled:
    // he said "hi" becomes "he said ""hi""". Line breaks stay inside the quotes.
    out += '"';
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendHtml(Output &out, QByteArrayView s)
{
    if (!kHtmlSpecials.in(s)) {
        out += s;
        return;
    }
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char c = s[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        // CR LF and a lone CR each give one <br/>.
        case '\r':
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            out += "<br/>";
            break;
        case '\n': out += "<br/>"; break;
        default:
            // Control characters are not allowed in a well-formed page.
            out += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? ' ' : c;
        }
    }
}

// One UTF-16 code unit of a text in RTF: its own escapes for ASCII, a signed \u escape beyond.
void appendRtfUnit(Output &out, char16_t c)
{
    // Backslash and braces are RTF syntax, so each is written after a backslash.
    if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += char(c);
    } else if (c == '\n') {
        out += "\\line ";
    } else if (c == '\t') {
        out += "\\tab ";
    } else if (c < 0x20) {
        // Control characters other than newline and tab become a space.
        out += ' ';
    } else if (c < 0x80) {
        out += char(c);
    } else {
        char digits[8];
        const auto end = std::to_chars(digits, digits + sizeof digits, int(qint16(c))).ptr;
        out += "\\u";
        out += QByteArrayView(digits, end - digits);
        out += '?';
    }
}

void appendRtf(Output &out, QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        // CR LF and a lone CR both become one \line.
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
            ++i;
        appendRtfUnit(out, s[i] == u'\r' ? u'\n' : s[i].unicode());
    }
}

// The same from UTF-8: a character beyond the basic plane comes out as its two surrogates.
void appendRtf(Output &out, QByteArrayView s)
{
    // A text with no backslash, brace, control or non-ASCII byte is already valid RTF and is
    // copied whole.
    if (!kRtfSpecials.in(s)) {
        out += s;
        return;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const auto *end = p + s.size();
    while (p < end) {
        const unsigned char b = *p;
        // more is the number of continuation bytes the lead byte announces: 0xC3 gives 1, 0xE2
        // gives 2, 0xF0 gives 3, and a stray continuation byte gives -1.
        int more = b < 0x80 ? 0 : b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : -1;
        // Also catches a sequence cut off at the end of the text. Only one byte is consumed, so
        // decoding resumes at the next byte.
        if (more < 0 || end - p <= more) {
            appendRtfUnit(out, 0xfffd); // not UTF-8: never from a source, which checks
            ++p;
            continue;
        }
        char32_t cp = more ? b & (0x3f >> more) : b;
        for (int k = 1; k <= more; ++k)
            cp = (cp << 6) | (p[k] & 0x3f);
        p += more + 1;
        if (cp == '\r' && p < end && *p == '\n')
            continue; // the line break is written for the '\n'
        if (cp >= 0x10000) {
            appendRtfUnit(out, char16_t(0xd800 + ((cp - 0x10000) >> 10)));
            appendRtfUnit(out, char16_t(0xdc00 + ((cp - 0x10000) & 0x3ff)));
        } else {
            appendRtfUnit(out, cp == '\r' ? u'\n' : char16_t(cp));
        }
    }
}

// One line per row, each cell written by append and the cells joined by separator.
void writeLines(const ExportTable &layout, const ExportRows &rows, Output &out, char separator,
                QByteArrayView end, void (*append)(Output &, QByteArrayView))
{
    // Titles go through the same escaper as cells, so in CSV a title with a comma is quoted too.
    RowTexts texts(layout, rows);
    for (int c = 0; c < layout.columns.size(); ++c) {
        if (c)
            out += separator;
        append(out, texts.encoded(layout.columns[c].title));
    }
    out += end;
    out.rowDone();
    for (int r = 0, n = rows.count(); r < n; ++r) {
        texts.read(r);
        // Each line has one cell per column, even when the source gives fewer cells; the missing
        // ones are empty.
        for (int c = 0; c < layout.columns.size(); ++c) {
            if (c)
                out += separator;
            append(out, texts.text(c));
        }
        out += end;
        out.rowDone();
    }
}

void writeHtml(const ExportTable &layout, const ExportRows &rows, Output &out)
{
    RowTexts texts(layout, rows);
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>";
    // The document title is escaped like any cell text.
    appendHtml(out, texts.encoded(layout.title));
    out += "</title>\n<style>table{border-collapse:collapse}"
           "th,td{border:1px solid #808080;padding:2px 6px;vertical-align:top}"
           "th{background:#e0e0e0}td.n{text-align:right}</style>\n"
           "</head>\n<body>\n<table>\n<thead>\n<tr>";
    for (const auto &col : layout.columns) {
        out += "<th>";
        appendHtml(out, texts.encoded(col.title));
        out += "</th>";
    }
    out += "</tr>\n</thead>\n<tbody>\n";
    out.rowDone();
    for (int r = 0, n = rows.count(); r < n; ++r) {
        texts.read(r);
        out += "<tr>";
        for (int c = 0; c < layout.columns.size(); ++c) {
            // Right-aligned columns get class "n", which the style written above right-aligns.
            out += layout.columns[c].alignRight ? QByteArrayView("<td class=\"n\">") : QByteArrayView("<td>");
            appendHtml(out, texts.text(c));
            out += "</td>";
        }
        out += "</tr>\n";
        out.rowDone();
    }
    // Closes the page; writeExport flushes what is left.
    out.add("</tbody>\n</table>\n</body>\n</html>\n");
}

void writeRtf(const ExportTable &layout, const ExportRows &rows, Output &out)
{
    out.add("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
            "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n\\viewkind4\\f0\\fs18\n");
    // With no columns no row can be defined, so only an empty paragraph is written.
    if (layout.columns.isEmpty()) {
        out.add("\\par\n}\n");
        return;
    }
    // Every row repeats its definition, so its lines are drawn by the row (outside and between
    // the cells), not cell by cell: the file stays about half as long.
    QByteArray rowDef = "\\trowd\\trgaph60\\trbrdrt\\brdrs\\brdrw10\\trbrdrl\\brdrs\\brdrw10"
                        "\\trbrdrb\\brdrs\\brdrw10\\trbrdrr\\brdrs\\brdrw10\\trbrdrh\\brdrs\\brdrw10"
                        "\\trbrdrv\\brdrs\\brdrw10";
    int x = 0;
    for (int chars : exportColumnChars(layout, rows)) {
        // \cellx values are right edges in twips, so they accumulate. Each column gets its
        // character count plus one, held between 4 and 60, times 110. A 10-character column is
        // 1210 twips wide, a 2-character one 440, and a 100-character one 6600.
        x += std::clamp(chars + 1, 4, 60) * 110;
        rowDef += "\\cellx" + QByteArray::number(x);
    }
    out += rowDef;
    // \trhdr marks the title row as a header row.
    out += "\\trhdr\n";
    for (const auto &col : layout.columns) {
        out += "\\pard\\intbl\\b ";
        // Titles are escaped straight from UTF-16, with no UTF-8 round trip.
        appendRtf(out, QStringView(col.title));
        out += "\\b0\\cell\n";
    }
    out += "\\row\n";
    out.rowDone();
    RowTexts texts(layout, rows);
    for (int r = 0, n = rows.count(); r < n; ++r) {
        texts.read(r);
        out += rowDef;
        // The cells' paragraphs keep what the first one sets, left alignment among it; a
        // column's alignment is written where it changes.
        out += "\\pard\\intbl ";
        bool right = false;
        for (int c = 0; c < layout.columns.size(); ++c) {
            if (layout.columns[c].alignRight != right) {
                right = !right;
                out += right ? "\\qr " : "\\ql ";
            }
            const ExportCell *cell = texts.cell(c);
            // A cell with QString text or a value is escaped from UTF-16 directly. Only a source's
            // UTF-8 goes through the decoding path; a missing cell gives an empty view and writes
            // nothing.
            if (cell && cell->utf8.isEmpty())
                appendRtf(out, QStringView(cellText(*cell, layout.columns[c].kind)));
            else
                appendRtf(out, texts.text(c));
            out += "\\cell\n";
        }
        out += "\\row\n";
        out.rowDone();
    }
    // Ends the table with a plain paragraph and closes the document group.
    out.add("\\pard\\par\n}\n");
}

// The in-memory exports go through writeExport as well, so they give the same bytes as a file
// export of the same table.
QByteArray written(const ExportTable &t, ExportFormat format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeExport(t, ExportTableRows(t), format, buffer);
    return buffer.data();
}

} // namespace

void writeExport(const ExportTable &layout, const ExportRows &rows, ExportFormat format, QIODevice &device)
{
    // XLS has its own writer and does not use Output.
    if (format == ExportFormat::Xls) {
        writeXls(layout, rows, device);
        return;
    }
    Output out(device);
    switch (format) {
    case ExportFormat::Csv: writeLines(layout, rows, out, u',', QLatin1String("\r\n"), appendCsv); break;
    case ExportFormat::Html: writeHtml(layout, rows, out); break;
    case ExportFormat::Rtf: writeRtf(layout, rows, out); break;
    // Text and any other value: tab-separated cells, LF line ends, each cell kept on one line.
    default: writeLines(layout, rows, out, u'\t', QLatin1String("\n"), appendOneLine); break;
    }
    // Writes the last partial piece; without this call up to 64 KB at the end would be lost.
    out.flush();
}

QByteArray exportText(const ExportTable &t) { return written(t, ExportFormat::Text); }
QByteArray exportCsv(const ExportTable &t) { return written(t, ExportFormat::Csv); }
QByteArray exportHtml(const ExportTable &t) { return written(t, ExportFormat::Html); }
QByteArray exportRtf(const ExportTable &t) { return written(t, ExportFormat::Rtf); }

QByteArray exportBytes(const ExportTable &t, ExportFormat format)
{
    return written(t, format);
}

void exportToFile(const ExportTable &layout, const ExportRows &rows, ExportFormat format, const QString &fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves the old file as it was.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, f.errorString()).toStdString());
    try {
        writeExport(layout, rows, format, f);
    } catch (const std::exception &e) {
        // Discards what was written; the error is rethrown with the file name added.
        f.cancelWriting();
        throw std::runtime_error(
            QStringLiteral("Cannot write \"%1\": %2").arg(fileName, QString::fromUtf8(e.what())).toStdString());
    }
    // commit can still fail on the final write or the replacement; that is reported the same way.
    if (!f.commit())
        throw std::runtime_error(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, f.errorString()).toStdString());
}

void exportToFile(const ExportTable &t, ExportFormat format, const QString &fileName)
{
    exportToFile(t, ExportTableRows(t), format, fileName);
}

QString exportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Text: return QStringLiteral("txt");
    case ExportFormat::Csv: return QStringLiteral("csv");
    case ExportFormat::Html: return QStringLiteral("htm");
    case ExportFormat::Rtf: return QStringLiteral("rtf");
    case ExportFormat::Xls: return QStringLiteral("xls");
    }
    // Reached only for a value outside the five the switch covers.
    return QStringLiteral("txt");
}

QStringList exportFilterNames()
{
    // Both spellings of each pattern: file names here are case-sensitive.
    return {QStringLiteral("Text files (*.txt *.TXT)"),
            QStringLiteral("Comma separated values (*.csv *.CSV)"),
            QStringLiteral("HTML file (*.htm *.HTM)"),
            QStringLiteral("Rich Text Format (*.rtf *.RTF)"),
            QStringLiteral("Microsoft Excel Workbook (*.xls *.XLS)")};
}

QString exportDialogFilter()
{
    return exportFilterNames().join(QLatin1String(";;"));
}

ExportFormat exportFormatForIndex(int filterIndex)
{
    // Inside 1 to 5 the index is the enum value itself, since the enum is numbered like the filter
    // list.
    if (filterIndex < 1 || filterIndex > 5)
        return ExportFormat::Text;
    return ExportFormat(filterIndex);
}

ExportFormat exportFormatForFilter(const QString &selectedFilter)
{
    const QStringList names = exportFilterNames();
    // indexOf is 0-based, hence the + 1: "HTML file (*.htm *.HTM)" at 2 gives Html.
    const int i = int(names.indexOf(selectedFilter));
    if (i >= 0)
        return exportFormatForIndex(i + 1);
    // A filter written another way: go by its first pattern.
    for (int k = 1; k <= 5; ++k)
        if (selectedFilter.contains(QLatin1String("*.") + exportExtension(ExportFormat(k)), Qt::CaseInsensitive))
            return ExportFormat(k);
    // Reached when none of the five extensions appears in the filter text.
    return ExportFormat::Text;
}

QString withExportExtension(const QString &fileName, ExportFormat format)
{
    const QString ext = exportExtension(format);
    // Only the last three characters are compared: "list.htm" is kept, while "list.html" ends in
    // "tml" and becomes "list.html.htm".
    if (fileName.right(3).compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + u'.' + ext;
}

} // namespace platform::widgets
