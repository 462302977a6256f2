#pragma once
// Column layout of a catalogue's list grid: one 260-byte record per column, each stored whole as
// a binary value in the settings key, built from a defaults message on a first start.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace platform {
class RegistryStore;
}
namespace platform::db {
class TDataSet;
}

namespace kit {

// The sort rank the setup dialog stores for an empty sort cell.
inline constexpr qint8 kSortRankNone = -127;

// Byte layout: 0 length of the title, 1..255 its text (UTF-8, cut at a character boundary),
// 256 visible (0/1), 257 position (signed, 1-based), 258 sort rank (signed: +n ascending key n,
// -n descending, 0 and -127 none), 259 width in characters (unsigned).
struct TGridFldRec {
    static constexpr int Size = 260;
    static constexpr int TitleBytes = 255;

    QString FieldTitle; // field name "=" caption
    bool ColVisible = false;
    qint8 ColIndex = 0;
    qint8 SortRank = 0;
    quint8 ColWidth = 0;

    QByteArray toBytes() const;
    // nullopt for anything but exactly 260 bytes.
    static std::optional<TGridFldRec> fromBytes(const QByteArray &bytes);

    QString FieldName() const; // before the first "="
    QString Caption() const;   // after it
    bool operator==(const TGridFldRec &o) const = default;
};

// Registry value names and messages of one plug-in's layout.
struct TGridLayoutNames {
    QString RecordPrefix;    // "VGridFld": values VGridFld0 .. VGridFld<N-1>
    int Count = 0;           // N
    QString AutoFitName;     // "VideoGridAutoFit"
    QString RowHeightName;   // "VideoGridRowHeight"
    QString DefaultsMessage; // "VideoGS"
    QString ListQuery;       // "VideoQuery"
    bool HasOutFirst = true;
};
// Each catalogue defines its own names.

// What a missing record takes from the list query's field of the same name.
struct TLayoutField {
    QString Name;
    int Tag = 0;          // the low byte is the default sort rank
    int DisplayWidth = 0; // characters, as the grid shows the field
    bool Visible = true;
    int Index = 0;        // position among the query's fields, 0-based
};

// The fields of a plug-in's list query as missing records need them.
QList<TLayoutField> LayoutFieldsOf(const platform::db::TDataSet &listQuery);

struct TGridLayout {
    QVector<TGridFldRec> Records;
    bool AutoFit = false;
    int RowHeight = 15;
    bool OutFirst = false; // read by the setup dialog only
};

// The registry key of the layouts (the settings key).
QString GridLayoutKey();

// The defaults message split at every separator and line break.
QStringList SplitDefaults(const QString &message, const QString &separator);
// The defaults message for a list of titles.
QString BuildDefaultsMessage(const QStringList &titles, const QString &separator);
// A record built from its title and the query fields (no field of that name: zeros besides the title).
TGridFldRec BuildDefaultRecord(const QString &title, const QList<TLayoutField> &fields);

// Fills the layout from the store. A missing record, or one stored with another type or size,
// is built from the defaults. A damaged store file throws platform::RegistryError.
TGridLayout LoadLayout(platform::RegistryStore &store, const TGridLayoutNames &names,
                       const QString &defaultsMessageText, const QString &separator,
                       const QList<TLayoutField> &fields);
// Writes every record whole, then the auto-fit and row-height values.
void SaveLayout(platform::RegistryStore &store, const TGridLayoutNames &names, const TGridLayout &layout);

} // namespace kit
