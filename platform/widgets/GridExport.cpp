#include "platform/widgets/GridExport.h"

#include "platform/widgets/XlsWriter.h"

#include <QBuffer>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>

#include <stdexcept>

namespace platform::widgets {

namespace {

// Bytes on their way to the device, written in pieces of about 64 KB: an export holds one piece
// and one row, whatever the length of the list.
class Output {
public:
    explicit Output(QIODevice &device) : m_device(device) { m_buf.reserve(kPiece + 16 * 1024); }

    void add(const char *s) { add(QByteArrayView(s)); }
    void add(const QByteArray &b) { add(QByteArrayView(b)); }
    void add(QByteArrayView b)
    {
        m_buf.append(b);
        spill();
    }
    // The UTF-8 of a text, made straight in the buffer.
    void addUtf8(QStringView s)
    {
        const qsizetype at = m_buf.size();
        m_buf.resize(at + m_encoder.requiredSpace(s.size()));
        char *end = m_encoder.appendToBuffer(m_buf.data() + at, s);
        m_buf.resize(end - m_buf.constData());
        spill();
    }
    void flush()
    {
        if (!m_buf.isEmpty() && m_device.write(m_buf) != m_buf.size())
            throw std::runtime_error(m_device.errorString().toStdString());
        m_buf.resize(0); // keeps the room
    }

private:
    void spill()
    {
        if (m_buf.size() >= kPiece)
            flush();
    }
    static constexpr qsizetype kPiece = 64 * 1024;
    QIODevice &m_device;
    QByteArray m_buf;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
};

// The text of cell c of a row.
QString textOf(const ExportTable &layout, const QList<ExportCell> &cells, int c)
{
    return c < cells.size() ? cellText(cells[c], layout.columns[c].kind) : QString();
}

void appendOneLine(QString &out, const QString &s)
{
    if (!s.contains(u'\r') && !s.contains(u'\n') && !s.contains(u'\t')) {
        out += s;
        return;
    }
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
            ++i;
        out += (c == u'\r' || c == u'\n' || c == u'\t') ? QChar(u' ') : c;
    }
}

void appendCsv(QString &out, const QString &s)
{
    bool quote = false;
    for (QChar c : s)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    if (!quote) {
        out += s;
        return;
    }
    out += u'"';
    for (QChar c : s) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

void appendHtml(QString &out, const QString &s)
{
    // Most texts need no escape: appended whole.
    bool plain = true;
    for (QChar c : s)
        if (c.unicode() < 0x20 || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'') {
            plain = false;
            break;
        }
    if (plain) {
        out += s;
        return;
    }
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        case '\r':
            if (i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
            out += QLatin1String("<br/>");
            break;
        case '\n': out += QLatin1String("<br/>"); break;
        default:
            // Control characters are not allowed in a well-formed page.
            if (c.unicode() < 0x20 && c != u'\t')
                out += u' ';
            else
                out += c;
        }
    }
}

void appendRtf(QByteArray &out, const QString &s)
{
    // Plain ASCII without RTF's own characters is copied as it stands.
    bool plain = true;
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() >= 0x80 || c == u'\\' || c == u'{' || c == u'}') {
            plain = false;
            break;
        }
    if (plain) {
        const qsizetype at = out.size();
        out.resize(at + s.size());
        char *p = out.data() + at;
        for (QChar c : s)
            *p++ = char(c.unicode());
        return;
    }
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\r') {
            if (i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
            out += "\\line ";
        } else if (c == '\n') {
            out += "\\line ";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c < 0x20) {
            out += ' ';
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // Signed 16-bit code unit; surrogate pairs come out as two escapes, as RTF wants.
            out += "\\u" + QByteArray::number(int(qint16(c))) + '?';
        }
    }
}

// One line per row, each cell written by append and the cells joined by separator.
void writeLines(const ExportTable &layout, const ExportRows &rows, Output &out, QChar separator,
                QLatin1String end, void (*append)(QString &, const QString &))
{
    QString line;
    for (int c = 0; c < layout.columns.size(); ++c) {
        if (c)
            line += separator;
        append(line, layout.columns[c].title);
    }
    line += end;
    out.addUtf8(line);
    QList<ExportCell> cells;
    for (int r = 0, n = rows.count(); r < n; ++r) {
        rows.cells(r, cells);
        line.resize(0);
        for (int c = 0; c < layout.columns.size(); ++c) {
            if (c)
                line += separator;
            append(line, textOf(layout, cells, c));
        }
        line += end;
        out.addUtf8(line);
    }
}

void writeHtml(const ExportTable &layout, const ExportRows &rows, Output &out)
{
    QString text = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>");
    appendHtml(text, layout.title);
    text += QLatin1String("</title>\n<style>table{border-collapse:collapse}"
                          "th,td{border:1px solid #808080;padding:2px 6px;vertical-align:top}"
                          "th{background:#e0e0e0}td.n{text-align:right}</style>\n"
                          "</head>\n<body>\n<table>\n<thead>\n<tr>");
    for (const auto &col : layout.columns) {
        text += QLatin1String("<th>");
        appendHtml(text, col.title);
        text += QLatin1String("</th>");
    }
    text += QLatin1String("</tr>\n</thead>\n<tbody>\n");
    out.addUtf8(text);
    QList<ExportCell> cells;
    for (int r = 0, n = rows.count(); r < n; ++r) {
        rows.cells(r, cells);
        text.resize(0);
        text += QLatin1String("<tr>");
        for (int c = 0; c < layout.columns.size(); ++c) {
            text += layout.columns[c].alignRight ? QLatin1String("<td class=\"n\">") : QLatin1String("<td>");
            appendHtml(text, textOf(layout, cells, c));
            text += QLatin1String("</td>");
        }
        text += QLatin1String("</tr>\n");
        out.addUtf8(text);
    }
    out.add("</tbody>\n</table>\n</body>\n</html>\n");
}

void writeRtf(const ExportTable &layout, const ExportRows &rows, Output &out)
{
    out.add("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
            "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n\\viewkind4\\f0\\fs18\n");
    if (layout.columns.isEmpty()) {
        out.add("\\par\n}\n");
        return;
    }
    // Every row repeats its definition, so its lines are drawn by the row (outside and between
    // the cells), not cell by cell: the file stays about half as long.
    QByteArray rowDef = "\\trowd\\trgaph60\\trleft0\\trbrdrt\\brdrs\\brdrw10\\trbrdrl\\brdrs\\brdrw10"
                        "\\trbrdrb\\brdrs\\brdrw10\\trbrdrr\\brdrs\\brdrw10\\trbrdrh\\brdrs\\brdrw10"
                        "\\trbrdrv\\brdrs\\brdrw10";
    int x = 0;
    for (int chars : exportColumnChars(layout, rows)) {
        x += std::clamp(chars + 1, 4, 60) * 110;
        rowDef += "\\cellx" + QByteArray::number(x);
    }
    QByteArray text = rowDef + "\\trhdr\n";
    for (const auto &col : layout.columns) {
        text += "\\pard\\intbl\\b ";
        appendRtf(text, col.title);
        text += "\\b0\\cell\n";
    }
    text += "\\row\n";
    out.add(text);
    QList<ExportCell> cells;
    for (int r = 0, n = rows.count(); r < n; ++r) {
        rows.cells(r, cells);
        text.resize(0);
        text += rowDef;
        // The cells' paragraphs keep what the first one sets; only the alignment changes.
        text += "\n\\pard\\intbl";
        for (int c = 0; c < layout.columns.size(); ++c) {
            text += layout.columns[c].alignRight ? "\\qr " : "\\ql ";
            appendRtf(text, textOf(layout, cells, c));
            text += "\\cell\n";
        }
        text += "\\row\n";
        out.add(text);
    }
    out.add("\\pard\\par\n}\n");
}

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
    if (format == ExportFormat::Xls) {
        // The workbook's string table comes before its sheets: it is made whole, then written.
        const QByteArray bytes = writeXls(layout, rows);
        if (device.write(bytes) != bytes.size())
            throw std::runtime_error(device.errorString().toStdString());
        return;
    }
    Output out(device);
    switch (format) {
    case ExportFormat::Csv: writeLines(layout, rows, out, u',', QLatin1String("\r\n"), appendCsv); break;
    case ExportFormat::Html: writeHtml(layout, rows, out); break;
    case ExportFormat::Rtf: writeRtf(layout, rows, out); break;
    default: writeLines(layout, rows, out, u'\t', QLatin1String("\n"), appendOneLine); break;
    }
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
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, f.errorString()).toStdString());
    try {
        writeExport(layout, rows, format, f);
    } catch (const std::exception &e) {
        f.cancelWriting();
        throw std::runtime_error(
            QStringLiteral("Cannot write \"%1\": %2").arg(fileName, QString::fromUtf8(e.what())).toStdString());
    }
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
    if (filterIndex < 1 || filterIndex > 5)
        return ExportFormat::Text;
    return ExportFormat(filterIndex);
}

ExportFormat exportFormatForFilter(const QString &selectedFilter)
{
    const QStringList names = exportFilterNames();
    const int i = int(names.indexOf(selectedFilter));
    if (i >= 0)
        return exportFormatForIndex(i + 1);
    // A filter written another way: go by its first pattern.
    for (int k = 1; k <= 5; ++k)
        if (selectedFilter.contains(QLatin1String("*.") + exportExtension(ExportFormat(k)), Qt::CaseInsensitive))
            return ExportFormat(k);
    return ExportFormat::Text;
}

QString withExportExtension(const QString &fileName, ExportFormat format)
{
    const QString ext = exportExtension(format);
    if (fileName.right(3).compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + u'.' + ext;
}

} // namespace platform::widgets
