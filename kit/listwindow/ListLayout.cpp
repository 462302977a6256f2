/*
 * Bridges the stored column layout and the open list query. The layout is read from the settings,
 * its column ranks become an ORDER BY line, and a reopen callback supplied by the owner runs the
 * list with that line. TListLayout works on the owner's TGridLayout and names by reference, so
 * both must outlive it. Apply pushes the layout onto grid and query, while the sort, move and
 * resize handlers take the user's changes back into Layout.Records. StoredListOrder repeats the
 * load, overdue and order steps without a grid, for a list not yet open.
 */
#include "kit/listwindow/ListLayout.h"

#include "kit/listwindow/ListWindow.h"
#include "kit/grid/UGridSetup.h"
#include "platform/core/Settings.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"

namespace kit {

namespace {

TGridLayout storedLayout(platform::db::TQuery &list, const TGridLayoutNames &names, const QString &defaultsText,
                         const QString &separator)
{
    platform::Settings st;
    return LoadLayout(st.store(), names, defaultsText, separator, LayoutFieldsOf(list));
}

QString layoutOrder(const TGridLayout &layout, platform::db::TQuery &list, const TGridLayoutNames &names,
                    const std::function<TOrderFields(const QStringList &)> &orderFields)
{
    return OrderByFromRanks(layout.Records, orderFields(DataFieldNames(list)), names.Count);
}

} // namespace

std::optional<QString> StoredListOrder(platform::db::TQuery &list, const TGridLayoutNames &names,
                                       const std::function<TOrderFields(const QStringList &)> &orderFields,
                                       const QString &defaultsText, const QString &separator, bool outFirst,
                                       bool keepOrderWithoutRanks)
{
    TGridLayout layout = storedLayout(list, names, defaultsText, separator);
    if (outFirst)
        kit::PutOverdueFirst(layout.Records);
    const QString order = layoutOrder(layout, list, names, orderFields);
    // Returning nullopt when there are no ranks tells the caller to leave the statement's current
    // ORDER BY alone rather than clear it.
    if (order.isEmpty() && keepOrderWithoutRanks)
        return std::nullopt;
    return order;
}

TListLayout::TListLayout(TGridLayout &layout, platform::widgets::TDBGrid *grid, platform::db::TQuery *list,
                         const TGridLayoutNames &names, std::function<TOrderFields(const QStringList &)> orderFields,
                         std::function<void(const QString *)> reopen)
    : Layout(layout), m_grid(grid), m_list(list), m_names(names), m_orderFields(std::move(orderFields)), m_reopen(std::move(reopen))
{
}

void TListLayout::Load(const QString &defaultsText, const QString &separator)
{
    Layout = storedLayout(*m_list, m_names, defaultsText, separator);
}

void TListLayout::Save()
{
    // Row height and auto-fit are read back from the grid, so the values saved are whatever the
    // grid shows now.
    Layout.RowHeight = m_grid->RowHeight();
    Layout.AutoFit = m_grid->AutoFitColWidths();
    platform::Settings st;
    SaveLayout(st.store(), m_names, Layout);
}

void TListLayout::PutOverdueFirst(bool outFirst)
{
    if (outFirst)
        kit::PutOverdueFirst(Layout.Records);
}

void TListLayout::Apply()
{
    m_grid->SetRowHeight(Layout.RowHeight);
    m_grid->SetAutoFitColWidths(Layout.AutoFit);
    // The guard lives until Apply returns, spanning the field changes, any reopen and the column
    // widths.
    platform::widgets::ColumnEventsDetached detach(*m_grid);
    ApplyLayoutToFields(Layout, *m_list);
    const QString order = layoutOrder(Layout, *m_list, m_names, m_orderFields);
    // Without a ranked column the line keeps the order it has, unless the list then goes unsorted.
    const bool inOrder = m_list->Active() && Statement && Statement->Order(*m_list) == order;
    // A reopen happens only when the list is closed, has no statement or runs another order. With
    // Keep off, the computed line goes in even when empty, which clears the ORDER BY. With Keep
    // on, an empty line leaves an open list untouched, and a closed list opens with nullptr,
    // keeping its own line.
    if (!inOrder) {
        if (!KeepOrderWithoutRanks)
            m_reopen(&order);
        else if (!order.isEmpty() || !m_list->Active())
            m_reopen(order.isEmpty() ? nullptr : &order);
    }
    m_grid->ApplyColumnWidths();
    ShowLayoutSortMarks(*m_grid, Layout);
}

void TListLayout::SortMarkingChanged()
{
    // This also rewrites the ranks in Layout.Records, so they follow the markers even if the
    // reopen below fails.
    const QString order =
        OrderByFromMarks(m_grid->SortMarking().marks(), Layout.Records, m_orderFields(DataFieldNames(*m_list)));
    try {
        m_reopen(&order);
    } catch (const platform::db::EDatabaseError &) {
        // The list stays usable without an order.
        const QString none;
        // A pointer to an empty string, unlike nullptr, clears the ORDER BY line; the error is
        // then rethrown.
        m_reopen(&none);
        throw;
    }
}

void TListLayout::ColumnMoved(const QWidget *window)
{
    // Column changes made while the window is hidden or not active are neither taken nor saved.
    if (!window->isVisible() || !window->isActiveWindow())
        return;
    TakeColumnOrder(*m_grid, Layout.Records);
    Save();
}

void TListLayout::ColWidthsChanged(const QWidget *window)
{
    if (!window->isVisible() || !window->isActiveWindow())
        return;
    TakeColumnWidths(*m_grid, Layout.Records);
    Save();
}

void TListLayout::Setup(QWidget *owner, const QString &languageFile, bool outFirst)
{
    // Seeds the dialog with the grid's current row height and the caller's overdue setting.
    Layout.RowHeight = m_grid->RowHeight();
    Layout.OutFirst = outFirst;
    TfrmGridSetup dlg(Layout, owner, languageFile, TGridSetupStyle{true, true});
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The grid is set first because Save reads RowHeight and AutoFit back from it; the other order
    // would save the old values.
    m_grid->SetAutoFitColWidths(Layout.AutoFit);
    m_grid->SetRowHeight(Layout.RowHeight);
    Save();
    Apply();
}

} // namespace kit
