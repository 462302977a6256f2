// The records a dataset shows: the rows its filter text, filter expression and OnFilterRecord
// leave, in the order read.
#include "platform/db/DataSet.h"

#include "platform/db/DataSetRowSource.h"
#include "platform/db/DataSource.h"

namespace platform::db {

bool TDataSet::filtering() const
{
    // Filtering applies only when Filtered is set and there is a filter text, an expression or an
    // OnFilterRecord handler.
    return Filtered() && (!m_textFilter.isEmpty() || !m_filterExpr.isEmpty() || OnFilterRecord);
}

// Unfiltered, the view lists every row in read order. Filtered, all rows are read first. Each row
// then becomes the context in dsFilter state and is kept only if the text filter, the expression
// and OnFilterRecord all accept it. On an exception, the view is left empty.
void TDataSet::buildView()
{
    if (filtering())
        finishReading();
    ++m_generation;
    m_view.clear();
    m_calcRow = -1;
    if (!filtering()) {
        m_view.resize(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_view[i] = int(i);
        return;
    }
    const TDataSetState saved = m_state;
    m_state = dsFilter;
    RowSource src(this);
    const int savedCtx = m_ctxRow;
    try {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            m_ctxRow = int(i);
            bool ok = m_textFilter.evaluate(src, FilterOptions()) && m_filterExpr.evaluate(src, FilterOptions());
            if (ok && OnFilterRecord)
                ok = OnFilterRecord(*this);
            if (ok)
                m_view.push_back(int(i));
        }
    } catch (...) {
        m_ctxRow = savedCtx;
        m_state = saved;
        m_view.clear();
        throw;
    }
    m_ctxRow = savedCtx;
    m_state = saved;
    m_calcRow = -1;
}

void TDataSet::filterChanged()
{
    if (!Active())
        return;
    Refilter();
}

void TDataSet::SetFilterExpr(const TFilterExpr &expr)
{
    m_filterExpr = expr;
    filterChanged();
}

// Pending edits are settled before rebuilding, then the cursor returns to the first record.
void TDataSet::Refilter()
{
    checkActive();
    CheckBrowseMode();
    buildView();
    m_cur = m_view.empty() ? -1 : 0;
    sendEvent(TDataSource::evChanged);
    First();
}

} // namespace platform::db
