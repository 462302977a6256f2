#pragma once
// The column layout of a catalogue's list window at work: loaded from the settings and put on
// the list query (field order, widths, captions, ORDER BY from the ranks, sort markers), taken
// back when the user sorts, moves or resizes columns, edited in the column-setup dialog.
#include "kit/filter/ListStatement.h"
#include "kit/grid/GridLayout.h"
#include "kit/listwindow/ListOrder.h"

#include <functional>
#include <optional>

class QWidget;

namespace platform::db {
class TQuery;
}
namespace platform::widgets {
class TDBGrid;
}

namespace kit {

// The ORDER BY line the list first opens with under the stored layout, as Load, PutOverdueFirst
// and Apply give it to a list not yet open (nullopt: the line the list has stays).
std::optional<QString> StoredListOrder(platform::db::TQuery &list, const TGridLayoutNames &names,
                                       const std::function<TOrderFields(const QStringList &)> &orderFields,
                                       const QString &defaultsText, const QString &separator, bool outFirst,
                                       bool keepOrderWithoutRanks);

class TListLayout {
public:
    // reopen(order): the list reopened with a new ORDER BY line (nullptr: the line it has).
    // layout: the window's own, which this works on.
    TListLayout(TGridLayout &layout, platform::widgets::TDBGrid *grid, platform::db::TQuery *list,
                const TGridLayoutNames &names,
                std::function<TOrderFields(const QStringList &fieldNames)> orderFields,
                std::function<void(const QString *order)> reopen);

    TGridLayout &Layout;
    // Without a ranked column Apply leaves the list's ORDER BY line as it is (false: empties it).
    bool KeepOrderWithoutRanks = true;
    // The list's statement: Apply does not read again a list open in its order already (one its
    // data module opened as the window opens it).
    const TListStatement *Statement = nullptr;

    void Load(const QString &defaultsText, const QString &separator);
    void Save();
    // With the setting: "DateReturn" first, descending.
    void PutOverdueFirst(bool outFirst);
    // Row height, fields and the ORDER BY of the ranks (without a rank the line stays).
    void Apply();
    // The sort markers into ranks and ORDER BY; a failing order leaves the list unsorted and
    // throws on.
    void SortMarkingChanged();
    // The user moved or resized columns (only while the window is shown and active).
    void ColumnMoved(const QWidget *window);
    void ColWidthsChanged(const QWidget *window);
    // The column-setup dialog; on OK the layout is saved and applied.
    void Setup(QWidget *owner, const QString &languageFile, bool outFirst);

private:
    platform::widgets::TDBGrid *m_grid;
    platform::db::TQuery *m_list;
    const TGridLayoutNames &m_names;
    std::function<TOrderFields(const QStringList &)> m_orderFields;
    std::function<void(const QString *)> m_reopen;
};

} // namespace kit
