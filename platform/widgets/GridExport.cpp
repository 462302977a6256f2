#include "platform/widgets/GridExport.h"

#include "platform/widgets/XlsWriter.h"

#include <QSaveFile>

#include <stdexcept>

namespace platform::widgets {

namespace {

QString oneLine(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : s)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return s;
}

QString csvField(const QString &s)
{
    bool quote = false;
    for (QChar c : s)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    if (!quote)
        return s;
    QString q = s;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

QString htmlText(const QString &s)
{
    QString out;
    out.reserve(s.size() + 8);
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
    return out;
}

QByteArray rtfText(const QString &s)
{
    QByteArray out;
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
    return out;
}

int columnChars(const ExportTable &t, int c)
{
    int chars = t.columns[c].widthChars;
    if (chars > 0)
        return chars;
    chars = int(t.columns[c].title.size());
    for (int r = 0; r < std::min<int>(int(t.rows.size()), 200); ++r)
        if (c < t.rows[r].size())
            chars = std::max<int>(chars, int(cellText(t.rows[r][c], t.columns[c].kind).size()));
    return chars;
}

QString textAt(const ExportTable &t, int r, int c)
{
    const auto &row = t.rows[r];
    return c < row.size() ? cellText(row[c], t.columns[c].kind) : QString();
}

} // namespace

QByteArray exportText(const ExportTable &t)
{
    QString out;
    QStringList line;
    for (const auto &col : t.columns)
        line << oneLine(col.title);
    out += line.join(u'\t') + u'\n';
    for (int r = 0; r < t.rows.size(); ++r) {
        line.clear();
        for (int c = 0; c < t.columns.size(); ++c)
            line << oneLine(textAt(t, r, c));
        out += line.join(u'\t') + u'\n';
    }
    return out.toUtf8();
}

QByteArray exportCsv(const ExportTable &t)
{
    QString out;
    QStringList line;
    for (const auto &col : t.columns)
        line << csvField(col.title);
    out += line.join(u',') + QLatin1String("\r\n");
    for (int r = 0; r < t.rows.size(); ++r) {
        line.clear();
        for (int c = 0; c < t.columns.size(); ++c)
            line << csvField(textAt(t, r, c));
        out += line.join(u',') + QLatin1String("\r\n");
    }
    return out.toUtf8();
}

QByteArray exportHtml(const ExportTable &t)
{
    QString out;
    out += QLatin1String("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>");
    out += htmlText(t.title);
    out += QLatin1String("</title>\n<style>table{border-collapse:collapse}"
                         "th,td{border:1px solid #808080;padding:2px 6px;vertical-align:top}"
                         "th{background:#e0e0e0}td.n{text-align:right}</style>\n"
                         "</head>\n<body>\n<table>\n<thead>\n<tr>");
    for (const auto &col : t.columns)
        out += QLatin1String("<th>") + htmlText(col.title) + QLatin1String("</th>");
    out += QLatin1String("</tr>\n</thead>\n<tbody>\n");
    for (int r = 0; r < t.rows.size(); ++r) {
        out += QLatin1String("<tr>");
        for (int c = 0; c < t.columns.size(); ++c) {
            out += t.columns[c].alignRight ? QLatin1String("<td class=\"n\">") : QLatin1String("<td>");
            out += htmlText(textAt(t, r, c)) + QLatin1String("</td>");
        }
        out += QLatin1String("</tr>\n");
    }
    out += QLatin1String("</tbody>\n</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

QByteArray exportRtf(const ExportTable &t)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n\\viewkind4\\f0\\fs18\n";
    QByteArray rowDef = "\\trowd\\trgaph60\\trleft0";
    int x = 0;
    for (int c = 0; c < t.columns.size(); ++c) {
        x += std::clamp(columnChars(t, c) + 1, 4, 60) * 110;
        rowDef += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                  "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx" + QByteArray::number(x);
    }
    if (t.columns.isEmpty()) {
        out += "\\par\n}\n";
        return out;
    }
    out += rowDef + "\\trhdr\n";
    for (const auto &col : t.columns)
        out += "\\pard\\intbl\\b " + rtfText(col.title) + "\\b0\\cell\n";
    out += "\\row\n";
    for (int r = 0; r < t.rows.size(); ++r) {
        out += rowDef + "\n";
        for (int c = 0; c < t.columns.size(); ++c) {
            out += t.columns[c].alignRight ? "\\pard\\intbl\\qr " : "\\pard\\intbl ";
            out += rtfText(textAt(t, r, c)) + "\\cell\n";
        }
        out += "\\row\n";
    }
    out += "\\pard\\par\n}\n";
    return out;
}

QByteArray exportBytes(const ExportTable &t, ExportFormat format)
{
    switch (format) {
    case ExportFormat::Text: return exportText(t);
    case ExportFormat::Csv: return exportCsv(t);
    case ExportFormat::Html: return exportHtml(t);
    case ExportFormat::Rtf: return exportRtf(t);
    case ExportFormat::Xls: return writeXls(t);
    }
    return exportText(t);
}

void exportToFile(const ExportTable &t, ExportFormat format, const QString &fileName)
{
    const QByteArray bytes = exportBytes(t, format);
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, f.errorString()).toStdString());
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, f.errorString()).toStdString());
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
