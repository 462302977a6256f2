#include "kit/listwindow/ListLayout.h"

#include "kit/listwindow/ListWindow.h"
#include "kit/grid/UGridSetup.h"
#include "platform/core/Settings.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"

namespace kit {

TListLayout::TListLayout(TGridLayout &layout, platform::widgets::TDBGrid *grid, platform::db::TQuery *list,
                         const TGridLayoutNames &names, std::function<TOrderFields(const QStringList &)> orderFields,
                         std::function<void(const QString *)> reopen)
    : Layout(layout), m_grid(grid), m_list(list), m_names(names), m_orderFields(std::move(orderFields)), m_reopen(std::move(reopen))
{
}

void TListLayout::Load(const QString &defaultsText, const QString &separator)
{
    platform::Settings st;
    Layout = LoadLayout(st.store(), m_names, defaultsText, separator, LayoutFieldsOf(*m_list));
}

void TListLayout::Save()
{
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
    platform::widgets::ColumnEventsDetached detach(*m_grid);
    ApplyLayoutToFields(Layout, *m_list);
    const QString order = OrderByFromRanks(Layout.Records, m_orderFields(DataFieldNames(*m_list)), m_names.Count);
    // Without a ranked column the line keeps the order it has, unless the list then goes unsorted.
    if (!KeepOrderWithoutRanks)
        m_reopen(&order);
    else if (!order.isEmpty() || !m_list->Active())
        m_reopen(order.isEmpty() ? nullptr : &order);
    m_grid->ApplyColumnWidths();
    ShowLayoutSortMarks(*m_grid, Layout);
}

void TListLayout::SortMarkingChanged()
{
    const QString order =
        OrderByFromMarks(m_grid->SortMarking().marks(), Layout.Records, m_orderFields(DataFieldNames(*m_list)));
    try {
        m_reopen(&order);
    } catch (const platform::db::EDatabaseError &) {
        // The list stays usable without an order.
        const QString none;
        m_reopen(&none);
        throw;
    }
}

void TListLayout::ColumnMoved(const QWidget *window)
{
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
    Layout.RowHeight = m_grid->RowHeight();
    Layout.OutFirst = outFirst;
    TfrmGridSetup dlg(Layout, owner, languageFile, TGridSetupStyle{true, true});
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_grid->SetAutoFitColWidths(Layout.AutoFit);
    m_grid->SetRowHeight(Layout.RowHeight);
    Save();
    Apply();
}

} // namespace kit
