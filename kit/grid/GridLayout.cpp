/*
 * Converts column-layout records to and from fixed 260-byte blobs, and loads and saves a
 * catalogue's whole layout in a registry store. LoadLayout reads each numbered value under the
 * settings key. When a value is missing or unusable, it builds the record from the defaults
 * message and the list query's fields. SaveLayout writes the records back, then the auto-fit flag
 * and the row height. Records and defaults are matched by position: record i takes the i-th
 * defaults entry.
 */
#include "kit/grid/GridLayout.h"

#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "platform/db/DataSet.h"

#include <QRegularExpression>

namespace kit {

namespace {

// UTF-8 bytes of at most max bytes, never splitting a character.
QByteArray cutUtf8(const QString &text, int max)
{
    QByteArray out;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is taken as one character, so its four UTF-8 bytes are kept or dropped
        // together.
        const int len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = text.mid(i, len).toUtf8();
        // Stops at the first character that would overflow. With max 255 and 254 bytes used, a
        // 2-byte "é" is dropped and 254 bytes are returned.
        if (out.size() + ch.size() > max)
            break;
        out += ch;
        i += len;
    }
    return out;
}

} // namespace

QByteArray TGridFldRec::toBytes() const
{
    QByteArray b(Size, '\0');
    const QByteArray title = cutUtf8(FieldTitle, TitleBytes);
    // title.size() is at most TitleBytes (255), so the length fits one unsigned byte.
    b[0] = char(quint8(title.size()));
    std::copy(title.begin(), title.end(), b.begin() + 1);
    b[256] = ColVisible ? 1 : 0;
    // Signed fields are stored as their two's-complement byte and read back through qint8, so -127
    // survives the round trip.
    b[257] = char(ColIndex);
    b[258] = char(SortRank);
    b[259] = char(ColWidth);
    return b;
}

std::optional<TGridFldRec> TGridFldRec::fromBytes(const QByteArray &bytes)
{
    if (bytes.size() != Size)
        return std::nullopt;
    TGridFldRec r;
    const int len = quint8(bytes[0]);
    r.FieldTitle = QString::fromUtf8(bytes.mid(1, len));
    r.ColVisible = bytes[256] != 0;
    r.ColIndex = qint8(bytes[257]);
    r.SortRank = qint8(bytes[258]);
    r.ColWidth = quint8(bytes[259]);
    return r;
}

QString TGridFldRec::FieldName() const
{
    // Only the first "=" splits the title. "Name=A=B" gives FieldName "Name" and Caption "A=B"; a
    // title without "=" is returned whole by both.
    const int eq = FieldTitle.indexOf(QLatin1Char('='));
    return eq < 0 ? FieldTitle : FieldTitle.left(eq);
}

QString TGridFldRec::Caption() const
{
    const int eq = FieldTitle.indexOf(QLatin1Char('='));
    return eq < 0 ? FieldTitle : FieldTitle.mid(eq + 1);
}

QString GridLayoutKey() { return platform::Settings::catalogKey(); }

QStringList SplitDefaults(const QString &message, const QString &separator)
{
    QStringList lines;
    // CRLF, CR and LF all end a line, and each line is then cut at every separator. An empty
    // separator keeps the lines whole.
    for (const QString &line : message.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (separator.isEmpty())
            lines << line;
        else
            lines << line.split(separator);
    }
    return lines;
}

QString BuildDefaultsMessage(const QStringList &titles, const QString &separator)
{
    return titles.join(separator);
}

TGridFldRec BuildDefaultRecord(const QString &title, const QList<TLayoutField> &fields)
{
    TGridFldRec r;
    // left() counts UTF-16 units, not bytes; toBytes trims the title further to 255 UTF-8 bytes.
    r.FieldTitle = title.left(TGridFldRec::TitleBytes);
    const QString name = r.FieldName();
    for (const TLayoutField &f : fields) {
        // The first field with the same name, compared without case, supplies the values. With no
        // match, everything except the title keeps its zero default, and ColVisible stays false.
        if (f.Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Only the low bytes are kept. A Tag of 0x1FF gives SortRank -1, because 0xFF read as
        // signed is -1.
        r.SortRank = qint8(f.Tag & 0xFF);
        r.ColWidth = quint8(f.DisplayWidth & 0xFF);
        r.ColVisible = f.Visible;
        // The query index is 0-based and the record position is 1-based: field 0 becomes column 1.
        r.ColIndex = qint8((f.Index + 1) & 0xFF);
        break;
    }
    return r;
}

QList<TLayoutField> LayoutFieldsOf(const platform::db::TDataSet &listQuery)
{
    QList<TLayoutField> fields;
    for (const platform::db::TField *f : listQuery.Fields())
        fields.append({f->FieldName(), f->Tag, f->displayWidthChars(), f->Visible(), f->Index()});
    return fields;
}

TGridLayout LoadLayout(platform::RegistryStore &store, const TGridLayoutNames &names,
                       const QString &defaultsMessageText, const QString &separator,
                       const QList<TLayoutField> &fields)
{
    const QStringList defaults = SplitDefaults(defaultsMessageText, separator);
    platform::Settings settings(&store);
    TGridLayout layout;
    layout.AutoFit = settings.ReadBool(names.AutoFitName, false);
    layout.RowHeight = settings.ReadInteger(names.RowHeightName, 15);
    layout.Records.resize(names.Count);
    const QString key = GridLayoutKey();
    for (int i = 0; i < names.Count; ++i) {
        const QString name = names.RecordPrefix + QString::number(i);
        std::optional<TGridFldRec> stored;
        // Only a binary value is parsed, and fromBytes rejects one of the wrong length. Both cases
        // fall through to the default record.
        if (store.valueType(key, name) == platform::RegType::Binary)
            stored = TGridFldRec::fromBytes(store.readBinary(key, name));
        // A record of another type or size is rebuilt rather than shown as a hidden column.
        layout.Records[i] = stored ? *stored
                                   : BuildDefaultRecord(i < defaults.size() ? defaults[i] : QString(), fields);
    }
    return layout;
}

void SaveLayout(platform::RegistryStore &store, const TGridLayoutNames &names, const TGridLayout &layout)
{
    const QString key = GridLayoutKey();
    // Writes no more than names.Count records and no more than the layout holds. Stored values
    // beyond that are left untouched.
    for (int i = 0; i < layout.Records.size() && i < names.Count; ++i)
        store.writeBinary(key, names.RecordPrefix + QString::number(i), layout.Records[i].toBytes());
    platform::Settings settings(&store);
    settings.WriteBool(names.AutoFitName, layout.AutoFit);
    settings.WriteInteger(names.RowHeightName, layout.RowHeight);
}

} // namespace kit
