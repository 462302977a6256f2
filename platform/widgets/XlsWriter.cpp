#include "platform/widgets/XlsWriter.h"

#include <QDate>
#include <QDateTime>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace platform::widgets {

namespace {

// Little-endian byte builder.
class Bytes {
public:
    Bytes &u8(quint8 v) { data.append(char(v)); return *this; }
    Bytes &u16(quint16 v) { char b[2]; qToLittleEndian(v, b); data.append(b, 2); return *this; }
    Bytes &u32(quint32 v) { char b[4]; qToLittleEndian(v, b); data.append(b, 4); return *this; }
    Bytes &f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        data.append(b, 8);
        return *this;
    }
    Bytes &raw(const QByteArray &b) { data.append(b); return *this; }
    Bytes &utf16(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
    QByteArray data;
};

// Record data may not exceed this; longer data goes on in CONTINUE records.
constexpr int kMaxRecordData = 8224;
// Excel keeps at most this many characters in a cell.
constexpr int kMaxCellChars = 32767;

enum : quint16 {
    rtBOF = 0x0809, rtEOF = 0x000A, rtCodePage = 0x0042, rtDateMode = 0x0022, rtWindow1 = 0x003D,
    rtFont = 0x0031, rtFormat = 0x041E, rtXF = 0x00E0, rtStyle = 0x0293, rtBoundSheet = 0x0085,
    rtSST = 0x00FC, rtContinue = 0x003C, rtDimensions = 0x0200, rtColInfo = 0x007D,
    rtWindow2 = 0x023E, rtNumber = 0x0203, rtLabelSst = 0x00FD, rtBoolErr = 0x0205,
};

// Cell formats written after the 16 obligatory ones.
enum : quint16 { xfDefault = 15, xfHeader = 16, xfDate = 17, xfWrap = 18, xfDateTime = 19 };
enum : quint16 { fmtDate = 164, fmtDateTime = 165 };

void record(QByteArray &out, quint16 id, const QByteArray &body)
{
    Bytes b;
    b.u16(id).u16(quint16(body.size())).raw(body);
    out.append(b.data);
}

QByteArray bof(quint16 type)
{
    Bytes b;
    b.u16(0x0600).u16(type).u16(0x0DBB).u16(0x07CC).u32(0).u32(6);
    return b.data;
}

QByteArray font(bool bold)
{
    Bytes b;
    b.u16(200).u16(0).u16(0x7FFF).u16(bold ? 700 : 400).u16(0).u8(0).u8(0).u8(0).u8(0);
    const QByteArray name = "Arial";
    b.u8(quint8(name.size())).u8(0).raw(name);
    return b.data;
}

QByteArray format(quint16 index, const QByteArray &text)
{
    Bytes b;
    b.u16(index).u16(quint16(text.size())).u8(0).raw(text);
    return b.data;
}

QByteArray xf(quint16 fontIndex, quint16 formatIndex, bool style, quint8 align, quint8 used)
{
    Bytes b;
    b.u16(fontIndex).u16(formatIndex).u16(style ? 0xFFF5 : 0x0001).u8(align).u8(0).u8(0).u8(used);
    b.u32(0).u32(0).u16(0x20C0);
    return b.data;
}

// The shared string table: unique strings in order of first use.
class StringTable {
public:
    quint32 add(const QString &s)
    {
        ++total;
        auto it = index.constFind(s);
        if (it != index.constEnd())
            return *it;
        const quint32 i = quint32(strings.size());
        strings.append(s);
        index.insert(s, i);
        return i;
    }

    // SST followed by as many CONTINUE records as needed. Strings are written uncompressed
    // (UTF-16); a string split across records starts its continuation with an option byte.
    QByteArray records() const
    {
        QByteArray out;
        Bytes cur;
        cur.u32(total).u32(quint32(strings.size()));
        quint16 id = rtSST;
        auto flush = [&] {
            record(out, id, cur.data);
            cur.data.clear();
            id = rtContinue;
        };
        for (const QString &s : strings) {
            if (kMaxRecordData - cur.data.size() < 5)
                flush();
            cur.u16(quint16(s.size())).u8(0x01);
            int done = 0;
            while (done < s.size()) {
                int room = (kMaxRecordData - cur.data.size()) / 2;
                if (room == 0) {
                    flush();
                    cur.u8(0x01);
                    room = (kMaxRecordData - 1) / 2;
                }
                const int n = std::min<int>(room, int(s.size()) - done);
                cur.utf16(s.mid(done, n));
                done += n;
            }
        }
        flush();
        return out;
    }

private:
    quint32 total = 0;
    QStringList strings;
    QHash<QString, quint32> index;
};

QString sheetNameFor(const QString &name)
{
    QString s = name;
    for (QChar &c : s)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    s = s.left(31);
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

QString cellString(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
    return s.left(kMaxCellChars);
}

void cellHeader(Bytes &b, int row, int col, quint16 xfIndex)
{
    b.u16(quint16(row)).u16(quint16(col)).u16(xfIndex);
}

} // namespace

double excelSerial(const QDateTime &dt)
{
    static const QDate base(1899, 12, 30);
    const qint64 days = base.daysTo(dt.date());
    const double secs = dt.time().isValid() ? dt.time().msecsSinceStartOfDay() / 1000.0 : 0.0;
    return double(days) + secs / 86400.0;
}

QByteArray biffWorkbookStream(const ExportTable &layout, const ExportRows &rows, const QString &sheetName)
{
    const int nCols = int(layout.columns.size());
    if (nCols > kXlsMaxColumns)
        throw std::runtime_error("An XLS sheet holds at most 256 columns.");
    // Each sheet repeats the header row above as many rows as it holds; a longer list goes on
    // in the next sheet.
    constexpr int perSheet = kXlsMaxRows - 1;
    const int total = rows.count();
    const int nSheets = std::max(1, (total + perSheet - 1) / perSheet);

    StringTable sst;
    QList<int> widths = exportColumnChars(layout, rows);
    for (int &chars : widths)
        chars = std::clamp(chars + 1, 4, 80);

    // Sheets first: their cells fill the string table.
    QList<QByteArray> sheets;
    QList<ExportCell> cells;
    for (int s = 0; s < nSheets; ++s) {
        const int first = s * perSheet;
        const int last = std::min(total, first + perSheet);
        QByteArray sheet;
        auto label = [&](int row, int col, quint16 xfIndex, const QString &text) {
            const QString str = cellString(text);
            if (str.isEmpty())
                return;
            Bytes b;
            cellHeader(b, row, col, str.contains(u'\n') && xfIndex == xfDefault ? quint16(xfWrap) : xfIndex);
            b.u32(sst.add(str));
            record(sheet, rtLabelSst, b.data);
        };
        auto number = [&](int row, int col, quint16 xfIndex, double v) {
            Bytes b;
            cellHeader(b, row, col, xfIndex);
            b.f64(v);
            record(sheet, rtNumber, b.data);
        };
        record(sheet, rtBOF, bof(0x0010));
        record(sheet, rtDimensions,
               Bytes().u32(0).u32(quint32(last - first + 1)).u16(0).u16(quint16(nCols)).u16(0).data);
        for (int c = 0; c < nCols; ++c)
            record(sheet, rtColInfo,
                   Bytes().u16(quint16(c)).u16(quint16(c)).u16(quint16(widths[c] * 256)).u16(xfDefault).u16(0).u16(0).data);
        for (int c = 0; c < nCols; ++c)
            label(0, c, xfHeader, layout.columns[c].title);
        for (int r = first; r < last; ++r) {
            rows.cells(r, cells);
            const int xr = r - first + 1;
            for (int c = 0; c < nCols && c < cells.size(); ++c) {
                const ExportCell &cell = cells[c];
                const ColumnKind kind = layout.columns[c].kind;
                const QVariant &v = cell.value;
                const bool isNull = v.isNull() || !v.isValid();
                if (isNull && cell.text.isEmpty())
                    continue;
                if (!isNull && kind == ColumnKind::Boolean) {
                    Bytes b;
                    cellHeader(b, xr, c, xfDefault);
                    b.u8(v.toBool() ? 1 : 0).u8(0);
                    record(sheet, rtBoolErr, b.data);
                    continue;
                }
                if (!isNull && (kind == ColumnKind::Date || kind == ColumnKind::DateTime)) {
                    QDateTime dt;
                    if (v.typeId() == QMetaType::QDate)
                        dt = QDateTime(v.toDate(), QTime(0, 0));
                    else if (v.canConvert<QDateTime>())
                        dt = v.toDateTime();
                    // Day numbers start in 1900 and are ambiguous before March 1900: earlier dates
                    // stay text, so they read back as they were.
                    if (dt.isValid() && dt.date() >= QDate(1900, 3, 1)) {
                        const bool withTime = kind == ColumnKind::DateTime;
                        number(xr, c, withTime ? xfDateTime : xfDate, excelSerial(dt));
                        continue;
                    }
                }
                if (!isNull && kind == ColumnKind::Number) {
                    bool ok = false;
                    const double d = v.toDouble(&ok);
                    if (ok && std::isfinite(d)) {
                        number(xr, c, xfDefault, d);
                        continue;
                    }
                }
                label(xr, c, xfDefault, cellText(cell, kind));
            }
        }
        // Only the first sheet is selected and shown when the file opens.
        record(sheet, rtWindow2,
               Bytes().u16(s == 0 ? 0x06B6 : 0x00B6).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0).data);
        record(sheet, rtEOF, QByteArray());
        sheets << sheet;
    }

    // Globals.
    QByteArray globals;
    record(globals, rtBOF, bof(0x0005));
    record(globals, rtCodePage, Bytes().u16(1200).data);
    record(globals, rtWindow1,
           Bytes().u16(0).u16(0).u16(0x3A00).u16(0x2300).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258).data);
    record(globals, rtDateMode, Bytes().u16(0).data);
    for (int i = 0; i < 4; ++i)
        record(globals, rtFont, font(false));
    record(globals, rtFont, font(true)); // index 5: index 4 does not exist in this format
    record(globals, rtFormat, format(fmtDate, "yyyy\\-mm\\-dd"));
    record(globals, rtFormat, format(fmtDateTime, "yyyy\\-mm\\-dd\\ hh:mm:ss"));
    record(globals, rtXF, xf(0, 0, true, 0x20, 0));
    for (int i = 1; i < 15; ++i)
        record(globals, rtXF, xf(1, 0, true, 0x20, 0xF4));
    record(globals, rtXF, xf(0, 0, false, 0x20, 0));                       // 15 default
    record(globals, rtXF, xf(5, 0, false, 0x20, 0x08));                    // 16 header
    record(globals, rtXF, xf(0, fmtDate, false, 0x20, 0x04));              // 17 date
    record(globals, rtXF, xf(0, 0, false, 0x20 | 0x08, 0x10));             // 18 wrapped text
    record(globals, rtXF, xf(0, fmtDateTime, false, 0x20, 0x04));          // 19 date and time
    record(globals, rtStyle, Bytes().u16(0x8000).u8(0).u8(0xFF).data);

    const QString base = sheetNameFor(sheetName);
    QList<int> boundSheetPos;
    for (int s = 0; s < nSheets; ++s) {
        // "Name", "Name (2)", "Name (3)"...: names stay within 31 characters and apart.
        const QString suffix = s == 0 ? QString() : QStringLiteral(" (%1)").arg(s + 1);
        const QString name = base.left(31 - int(suffix.size())) + suffix;
        Bytes bs;
        bs.u32(0).u8(0).u8(0).u8(quint8(name.size())).u8(0x01).utf16(name);
        boundSheetPos << int(globals.size()) + 4;
        record(globals, rtBoundSheet, bs.data);
    }
    globals.append(sst.records());
    record(globals, rtEOF, QByteArray());

    qint64 at = globals.size();
    for (int s = 0; s < nSheets; ++s) {
        qToLittleEndian(quint32(at), globals.data() + boundSheetPos[s]);
        at += sheets[s].size();
    }
    QByteArray out = globals;
    out.reserve(at);
    for (const QByteArray &sheet : std::as_const(sheets))
        out += sheet;
    return out;
}

QByteArray biffWorkbookStream(const ExportTable &table, const QString &sheetName)
{
    return biffWorkbookStream(table, ExportTableRows(table), sheetName);
}

QByteArray compoundFile(const QByteArray &workbookStream)
{
    constexpr int kSector = 512;
    constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFat = 0xFFFFFFFD, kDif = 0xFFFFFFFC;
    constexpr int kPerFat = kSector / 4;

    QByteArray stream = workbookStream;
    // Streams under 4096 bytes would belong to the mini stream; padding keeps them in the main one.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    const quint32 streamSize = quint32(stream.size());
    if (stream.size() % kSector)
        stream.append(QByteArray(kSector - stream.size() % kSector, '\0'));
    const int nStream = int(stream.size() / kSector);
    const int nDir = 1;

    // Enough FAT sectors (and DIFAT sectors past the 109 the header lists) to map every sector.
    int nFat = 1, nDif = 0;
    for (;;) {
        nDif = nFat > 109 ? (nFat - 109 + kPerFat - 2) / (kPerFat - 1) : 0;
        const int total = nStream + nDir + nFat + nDif;
        if (total <= nFat * kPerFat)
            break;
        ++nFat;
    }
    const int dirStart = nStream;
    const int fatStart = dirStart + nDir;
    const int difStart = fatStart + nFat;

    std::vector<quint32> fat(size_t(nFat) * kPerFat, kFree);
    for (int i = 0; i < nStream; ++i)
        fat[size_t(i)] = i + 1 < nStream ? quint32(i + 1) : kEnd;
    fat[size_t(dirStart)] = kEnd;
    for (int i = 0; i < nFat; ++i)
        fat[size_t(fatStart + i)] = kFat;
    for (int i = 0; i < nDif; ++i)
        fat[size_t(difStart + i)] = kDif;

    Bytes h;
    h.raw(QByteArray::fromHex("D0CF11E0A1B11AE1")).raw(QByteArray(16, '\0'));
    h.u16(0x003E).u16(0x0003).u16(0xFFFE).u16(9).u16(6).raw(QByteArray(6, '\0'));
    h.u32(0).u32(quint32(nFat)).u32(quint32(dirStart)).u32(0).u32(4096);
    h.u32(kEnd).u32(0).u32(nDif ? quint32(difStart) : kEnd).u32(quint32(nDif));
    for (int i = 0; i < 109; ++i)
        h.u32(i < nFat ? quint32(fatStart + i) : kFree);

    auto dirEntry = [](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        Bytes e;
        QByteArray n(64, '\0');
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian(quint16(name[i].unicode()), n.data() + 2 * i);
        e.raw(n).u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2)).u8(type).u8(1);
        e.u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(child).raw(QByteArray(16, '\0')).u32(0);
        e.raw(QByteArray(16, '\0')).u32(start).u32(size).u32(0);
        return e.data;
    };
    QByteArray dir;
    dir += dirEntry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    dir += dirEntry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, streamSize);
    dir += dirEntry(QString(), 0, 0xFFFFFFFF, 0, 0);
    dir += dirEntry(QString(), 0, 0xFFFFFFFF, 0, 0);

    QByteArray out = h.data;
    out.reserve(kSector * (1 + nStream + nDir + nFat + nDif));
    out += stream;
    out += dir;
    Bytes fatBytes;
    for (quint32 v : fat)
        fatBytes.u32(v);
    out += fatBytes.data;
    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    for (int d = 0; d < nDif; ++d) {
        Bytes s;
        for (int k = 0; k < kPerFat - 1; ++k) {
            const int idx = 109 + d * (kPerFat - 1) + k;
            s.u32(idx < nFat ? quint32(fatStart + idx) : kFree);
        }
        s.u32(d + 1 < nDif ? quint32(difStart + d + 1) : kEnd);
        out += s.data;
    }
    return out;
}

QByteArray writeXls(const ExportTable &layout, const ExportRows &rows, const QString &sheetName)
{
    return compoundFile(biffWorkbookStream(layout, rows, sheetName));
}

QByteArray writeXls(const ExportTable &table, const QString &sheetName)
{
    return writeXls(table, ExportTableRows(table), sheetName);
}

} // namespace platform::widgets
