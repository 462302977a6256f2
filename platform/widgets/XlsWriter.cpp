#include "platform/widgets/XlsWriter.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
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
    rtWindow2 = 0x023E, rtNumber = 0x0203, rtLabelSst = 0x00FD, rtLabel = 0x0204, rtBoolErr = 0x0205,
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
    if (s.contains(u'\r')) {
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        s.replace(u'\r', u'\n');
    }
    if (s.size() > kMaxCellChars)
        s.truncate(kMaxCellChars);
    return s;
}

} // namespace

double excelSerial(const QDateTime &dt)
{
    static const QDate base(1899, 12, 30);
    const qint64 days = base.daysTo(dt.date());
    const double secs = dt.time().isValid() ? dt.time().msecsSinceStartOfDay() / 1000.0 : 0.0;
    return double(days) + secs / 86400.0;
}

namespace {

// Bytes gathered in a buffer and written to a device a piece at a time; counts what it took.
// header() makes room for the whole record, which the other calls then fill.
class Sink {
public:
    explicit Sink(QIODevice &device) : m_device(device), m_buf(kPiece + 4 + kMaxRecordData, Qt::Uninitialized)
    {
        m_data = m_buf.data();
    }
    Sink(const Sink &) = delete;
    Sink &operator=(const Sink &) = delete;

    void header(quint16 id, qsizetype length)
    {
        if (m_size + 4 + length > m_buf.size())
            flush();
        u16(id);
        u16(quint16(length));
    }
    void u8(quint8 v) { m_data[m_size++] = char(v); }
    void u16(quint16 v)
    {
        qToLittleEndian(v, m_data + m_size);
        m_size += 2;
    }
    void u32(quint32 v)
    {
        qToLittleEndian(v, m_data + m_size);
        m_size += 4;
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        qToLittleEndian(bits, m_data + m_size);
        m_size += 8;
    }
    void raw(QByteArrayView b)
    {
        // An empty record body (EOF) has no data pointer to copy from.
        if (b.isEmpty())
            return;
        std::memcpy(m_data + m_size, b.data(), size_t(b.size()));
        m_size += b.size();
    }
    void record(quint16 id, const QByteArray &body)
    {
        header(id, body.size());
        raw(body);
    }
    void flush()
    {
        if (m_size && m_device.write(m_data, m_size) != m_size)
            throw std::runtime_error(m_device.errorString().toStdString());
        m_written += m_size;
        m_size = 0;
    }
    qint64 size() const { return m_written + m_size; }

private:
    static constexpr qsizetype kPiece = 256 * 1024;
    QIODevice &m_device;
    QByteArray m_buf;
    char *m_data = nullptr;
    qsizetype m_size = 0;
    qint64 m_written = 0;
};

// A scratch file the workbook's parts are written to while the rows are read: they are copied
// into the file in the order the format wants once their sizes are known.
class ScratchFile {
public:
    ScratchFile()
    {
        m_file.setFileTemplate(QDir::tempPath() + QStringLiteral("/catalog-xls-XXXXXX"));
        if (!m_file.open())
            throw std::runtime_error(QStringLiteral("Cannot make a scratch file in %1: %2")
                                         .arg(QDir::tempPath(), m_file.errorString())
                                         .toStdString());
    }
    QIODevice &device() { return m_file; }
    void copyTo(QIODevice &out)
    {
        if (!m_file.seek(0))
            throw std::runtime_error(m_file.errorString().toStdString());
        QByteArray piece(1024 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 n = m_file.read(piece.data(), piece.size());
            if (n < 0)
                throw std::runtime_error(m_file.errorString().toStdString());
            if (n == 0)
                break;
            if (out.write(piece.constData(), n) != n)
                throw std::runtime_error(out.errorString().toStdString());
        }
    }

private:
    QTemporaryFile m_file;
};

// The shared string table, written as it grows: it holds only the texts a cell record cannot
// (longer than 255 characters), each in its own entry, so nothing is looked up or kept. The
// first record waits in memory for the counts it starts with.
class StringTable {
public:
    explicit StringTable(QIODevice &scratch) : m_out(scratch) {}

    quint32 add(QStringView s)
    {
        if (kMaxRecordData - m_cur.size() < 5)
            flushRecord();
        appendU16(quint16(s.size()));
        m_cur.append(char(0x01));
        qsizetype done = 0;
        while (done < s.size()) {
            qsizetype room = (kMaxRecordData - m_cur.size()) / 2;
            if (room == 0) {
                // A text split across records starts its continuation with its option byte.
                flushRecord();
                m_cur.append(char(0x01));
                room = (kMaxRecordData - 1) / 2;
            }
            const qsizetype n = std::min(room, s.size() - done);
            for (QChar c : s.sliced(done, n))
                appendU16(c.unicode());
            done += n;
        }
        return m_count++;
    }

    // The first record (SST with the counts) and the CONTINUE records after it.
    qint64 size()
    {
        finish();
        return m_first.size() + m_out.size();
    }
    void writeTo(QIODevice &out, ScratchFile &scratch)
    {
        finish();
        if (out.write(m_first) != m_first.size())
            throw std::runtime_error(out.errorString().toStdString());
        scratch.copyTo(out);
    }

private:
    void appendU16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_cur.append(b, 2);
    }
    void flushRecord()
    {
        if (m_first.isEmpty()) {
            m_first.reserve(4 + 8 + m_cur.size());
            Bytes h;
            h.u16(rtSST).u16(quint16(8 + m_cur.size())).u32(0).u32(0);
            m_first = h.data + m_cur;
        } else {
            m_out.header(rtContinue, m_cur.size());
            m_out.raw(m_cur);
        }
        m_cur.clear();
    }
    void finish()
    {
        if (m_finished)
            return;
        if (m_first.isEmpty() || !m_cur.isEmpty())
            flushRecord();
        qToLittleEndian(m_count, m_first.data() + 4); // every use
        qToLittleEndian(m_count, m_first.data() + 8); // entries
        m_out.flush();
        m_finished = true;
    }

    Sink m_out;
    QByteArray m_first;
    QByteArray m_cur;
    quint32 m_count = 0;
    bool m_finished = false;
};

// The cell records of the sheets, written as the rows come.
class SheetWriter {
public:
    SheetWriter(Sink &out, StringTable &sst) : m_out(out), m_sst(sst) {}

    void number(int row, int col, quint16 xfIndex, double v)
    {
        m_out.header(rtNumber, 14);
        cell(row, col, xfIndex);
        m_out.f64(v);
    }
    void boolean(int row, int col, bool v)
    {
        m_out.header(rtBoolErr, 8);
        cell(row, col, xfDefault);
        m_out.u8(v ? 1 : 0);
        m_out.u8(0);
    }
    // A text as the source handed it over, UTF-8: plain ASCII goes straight into the record.
    void text(int row, int col, quint16 xfIndex, QByteArrayView utf8)
    {
        if (utf8.size() <= kMaxLabelChars && plainAscii(utf8)) {
            m_out.header(rtLabel, 9 + utf8.size());
            cell(row, col, xfIndex);
            m_out.u16(quint16(utf8.size()));
            m_out.u8(0x00);
            m_out.raw(utf8);
            return;
        }
        text(row, col, xfIndex, QString::fromUtf8(utf8));
    }
    void text(int row, int col, quint16 xfIndex, const QString &shown)
    {
        const QString str = cellString(shown);
        if (str.isEmpty())
            return;
        if (str.contains(u'\n') && xfIndex == xfDefault)
            xfIndex = xfWrap;
        if (str.size() > kMaxLabelChars) {
            m_out.header(rtLabelSst, 10);
            cell(row, col, xfIndex);
            m_out.u32(m_sst.add(str));
            return;
        }
        // One byte a character where every character fits in one, else UTF-16.
        const bool narrow = std::all_of(str.begin(), str.end(), [](QChar c) { return c.unicode() < 0x100; });
        m_out.header(rtLabel, 9 + str.size() * (narrow ? 1 : 2));
        cell(row, col, xfIndex);
        m_out.u16(quint16(str.size()));
        m_out.u8(narrow ? 0x00 : 0x01);
        for (QChar c : str)
            narrow ? m_out.u8(quint8(c.unicode())) : m_out.u16(c.unicode());
    }

private:
    // Excel keeps a cell's own text record to this many characters; longer ones go to the
    // shared string table.
    static constexpr qsizetype kMaxLabelChars = 255;

    static bool plainAscii(QByteArrayView s)
    {
        for (char c : s)
            if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n')
                return false;
        return true;
    }
    void cell(int row, int col, quint16 xfIndex)
    {
        m_out.u16(quint16(row));
        m_out.u16(quint16(col));
        m_out.u16(xfIndex);
    }

    Sink &m_out;
    StringTable &m_sst;
};

// One row's cells into their records: typed values where the column keeps a type, else text.
void writeRowCells(SheetWriter &w, const ExportTable &layout, const QList<ExportCell> &cells, int xr)
{
    const int nCols = int(layout.columns.size());
    for (int c = 0; c < nCols && c < cells.size(); ++c) {
        const ExportCell &cell = cells[c];
        const ColumnKind kind = layout.columns[c].kind;
        if (!cell.utf8.isEmpty()) {
            // Handed over as text: a whole number of a number column stays a number.
            if (kind == ColumnKind::Number) {
                qint64 n = 0;
                const auto [end, ec] = std::from_chars(cell.utf8.data(), cell.utf8.data() + cell.utf8.size(), n);
                if (ec == std::errc() && end == cell.utf8.data() + cell.utf8.size()) {
                    w.number(xr, c, xfDefault, double(n));
                    continue;
                }
            }
            w.text(xr, c, xfDefault, cell.utf8);
            continue;
        }
        const QVariant &v = cell.value;
        const bool isNull = v.isNull() || !v.isValid();
        if (isNull && cell.text.isEmpty())
            continue;
        if (!isNull && kind == ColumnKind::Boolean) {
            w.boolean(xr, c, v.toBool());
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
                w.number(xr, c, withTime ? xfDateTime : xfDate, excelSerial(dt));
                continue;
            }
        }
        if (!isNull && kind == ColumnKind::Number) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok && std::isfinite(d)) {
                w.number(xr, c, xfDefault, d);
                continue;
            }
        }
        w.text(xr, c, xfDefault, cellText(cell, kind));
    }
}

// The workbook's globals up to its string table: fonts, formats, cell formats and one
// BOUNDSHEET per sheet, whose offsets are filled in once the sheets' places are known.
QByteArray globalsHead(const QString &sheetName, int nSheets, QList<int> &boundSheetPos)
{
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
    for (int s = 0; s < nSheets; ++s) {
        // "Name", "Name (2)", "Name (3)"...: names stay within 31 characters and apart.
        const QString suffix = s == 0 ? QString() : QStringLiteral(" (%1)").arg(s + 1);
        const QString name = base.left(31 - int(suffix.size())) + suffix;
        Bytes bs;
        bs.u32(0).u8(0).u8(0).u8(quint8(name.size())).u8(0x01).utf16(name);
        boundSheetPos << int(globals.size()) + 4;
        record(globals, rtBoundSheet, bs.data);
    }
    return globals;
}

// The compound file around one stream named "Workbook" of streamSize bytes (512-byte sectors, no
// mini stream: a shorter stream is padded to 4096 bytes): what comes before the stream, and
// what comes after it, its padding first.
struct CompoundParts {
    QByteArray head;
    QByteArray tail;
};

CompoundParts compoundParts(qint64 streamSize)
{
    constexpr int kSector = 512;
    constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFat = 0xFFFFFFFD, kDif = 0xFFFFFFFC;
    constexpr int kPerFat = kSector / 4;

    const qint64 stored = std::max<qint64>(streamSize, 4096);
    const qint64 padded = (stored + kSector - 1) / kSector * kSector;
    const int nStream = int(padded / kSector);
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
    CompoundParts parts;
    parts.head = h.data;
    QByteArray &tail = parts.tail;
    tail.reserve(padded - streamSize + kSector * (nDir + nFat + nDif));
    tail.append(QByteArray(padded - streamSize, '\0'));
    tail += dirEntry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    tail += dirEntry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, quint32(stored));
    tail += dirEntry(QString(), 0, 0xFFFFFFFF, 0, 0);
    tail += dirEntry(QString(), 0, 0xFFFFFFFF, 0, 0);
    Bytes fatBytes;
    for (quint32 v : fat)
        fatBytes.u32(v);
    tail += fatBytes.data;
    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    for (int d = 0; d < nDif; ++d) {
        Bytes s;
        for (int k = 0; k < kPerFat - 1; ++k) {
            const int idx = 109 + d * (kPerFat - 1) + k;
            s.u32(idx < nFat ? quint32(fatStart + idx) : kFree);
        }
        s.u32(d + 1 < nDif ? quint32(difStart + d + 1) : kEnd);
        tail += s.data;
    }
    return parts;
}

void put(QIODevice &out, const QByteArray &bytes)
{
    if (out.write(bytes) != bytes.size())
        throw std::runtime_error(out.errorString().toStdString());
}

} // namespace

void writeXls(const ExportTable &layout, const ExportRows &rows, QIODevice &out, const QString &sheetName)
{
    const int nCols = int(layout.columns.size());
    if (nCols > kXlsMaxColumns)
        throw std::runtime_error("An XLS sheet holds at most 256 columns.");
    // Each sheet repeats the header row above as many rows as it holds; a longer list goes on
    // in the next sheet.
    constexpr int perSheet = kXlsMaxRows - 1;
    const int total = rows.count();
    const int nSheets = std::max(1, (total + perSheet - 1) / perSheet);

    QList<int> widths = exportColumnChars(layout, rows);
    for (int &chars : widths)
        chars = std::clamp(chars + 1, 4, 80);

    // The globals, which come first, end with the string table and name where each sheet
    // starts: the sheets go to a scratch file as the rows are read, the long texts to another.
    ScratchFile sheetFile, stringFile;
    StringTable sst(stringFile.device());
    QList<qint64> sheetStart;
    {
        Sink sheet(sheetFile.device());
        SheetWriter cellsOut(sheet, sst);
        QList<ExportCell> cells;
        for (int s = 0; s < nSheets; ++s) {
            sheetStart << sheet.size();
            const int first = s * perSheet;
            const int last = std::min(total, first + perSheet);
            sheet.record(rtBOF, bof(0x0010));
            sheet.record(rtDimensions,
                         Bytes().u32(0).u32(quint32(last - first + 1)).u16(0).u16(quint16(nCols)).u16(0).data);
            for (int c = 0; c < nCols; ++c)
                sheet.record(rtColInfo, Bytes()
                                            .u16(quint16(c))
                                            .u16(quint16(c))
                                            .u16(quint16(widths[c] * 256))
                                            .u16(xfDefault)
                                            .u16(0)
                                            .u16(0)
                                            .data);
            for (int c = 0; c < nCols; ++c)
                cellsOut.text(0, c, xfHeader, layout.columns[c].title);
            for (int r = first; r < last; ++r) {
                rows.cells(r, cells);
                writeRowCells(cellsOut, layout, cells, r - first + 1);
            }
            // Only the first sheet is selected and shown when the file opens.
            sheet.record(rtWindow2,
                         Bytes().u16(s == 0 ? 0x06B6 : 0x00B6).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0).data);
            sheet.record(rtEOF, QByteArray());
        }
        sheet.flush();
        sheetStart << sheet.size();
    }

    QList<int> boundSheetPos;
    QByteArray globals = globalsHead(sheetName, nSheets, boundSheetPos);
    const qint64 globalsSize = globals.size() + sst.size() + 4;
    for (int s = 0; s < nSheets; ++s)
        qToLittleEndian(quint32(globalsSize + sheetStart[s]), globals.data() + boundSheetPos[s]);
    const qint64 streamSize = globalsSize + sheetStart.last();
    if (streamSize > qint64(std::numeric_limits<quint32>::max()) - 4096)
        throw std::runtime_error("The list is too long for an XLS file.");

    const CompoundParts parts = compoundParts(streamSize);
    put(out, parts.head);
    put(out, globals);
    sst.writeTo(out, stringFile);
    QByteArray eof;
    record(eof, rtEOF, QByteArray());
    put(out, eof);
    sheetFile.copyTo(out);
    put(out, parts.tail);
}

QByteArray writeXls(const ExportTable &layout, const ExportRows &rows, const QString &sheetName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeXls(layout, rows, buffer, sheetName);
    return buffer.data();
}

QByteArray writeXls(const ExportTable &table, const QString &sheetName)
{
    return writeXls(table, ExportTableRows(table), sheetName);
}
} // namespace platform::widgets
