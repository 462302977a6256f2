// What a dataset tells its data sources and what a data source tells its links.
#include "platform/db/DataSet.h"

#include "platform/db/DataSource.h"

namespace platform::db {

// ---------------------------------------------------------------------------------------------
// TDataLink / TDataSource

TDataLink::TDataLink() = default;

// Unhooks the link from its source, so that a later notify from that source cannot reach a
// destroyed link.
TDataLink::~TDataLink()
{
    if (m_source)
        m_source->m_links.removeAll(this);
}

// Re-pointing to the same source does nothing. Otherwise the link leaves the old source's list and
// joins the new one, which opens a dataset waiting to open before its Active state is read below.
void TDataLink::SetDataSource(TDataSource *source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->m_links.removeAll(this);
    m_source = source;
    if (m_source) {
        m_source->m_links.append(this);
        m_source->openWaitingDataSet();
    }
    const bool active = m_source && m_source->DataSet() && m_source->DataSet()->Active();
    // A change of active state is reported as ActiveChanged. A link that stays active still gets
    // DataSetChanged, because the rows behind it may now be different ones.
    if (active != m_active) {
        m_active = active;
        ActiveChanged();
    } else if (active) {
        DataSetChanged();
    }
    // Set without calling EditingChanged. Only a notify of evState reports a change of editing.
    m_editing = active && (m_source->State() == dsEdit || m_source->State() == dsInsert);
}

TDataSet *TDataLink::DataSet() const { return m_source ? m_source->DataSet() : nullptr; }

TDataSource::TDataSource(QObject *parent) : QObject(parent) {}

TDataSource::~TDataSource()
{
    // Detaches from the dataset first. Its evActive then turns the links inactive while they still
    // belong to this source.
    SetDataSet(nullptr);
    // Iterates a copy, since ActiveChanged may change the link list.
    const auto links = m_links;
    for (TDataLink *l : links) {
        l->m_source = nullptr;
        if (l->m_active) {
            l->m_active = false;
            l->ActiveChanged();
        }
    }
}

void TDataSource::SetDataSet(TDataSet *ds)
{
    if (ds == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->m_sources.removeAll(this);
    m_dataSet = ds;
    if (m_dataSet)
        m_dataSet->m_sources.append(this);
    // Opening is only requested when some link needs the data.
    if (!m_links.isEmpty())
        openWaitingDataSet();
    notify(evActive);
    if (m_dataSet && m_dataSet->Active())
        notify(evChanged);
}

void TDataSource::openWaitingDataSet() const
{
    if (m_dataSet)
        m_dataSet->OpenIfWaiting();
}

TDataSetState TDataSource::State() const { return m_dataSet ? m_dataSet->State() : dsInactive; }

// evActive passes even when Enabled is false, so each link's active flag always follows the
// dataset.
void TDataSource::notify(Event e, TField *field, int distance)
{
    if (!Enabled && e != evActive)
        return;
    const bool active = m_dataSet && m_dataSet->Active();
    const bool editing = active && (m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert);
    // Each link is checked against the live list, so a link removed by an earlier callback is
    // skipped.
    const auto links = m_links; // a link may unlink itself
    for (TDataLink *l : links) {
        if (!m_links.contains(l))
            continue;
        // A link whose active state changes gets ActiveChanged first. For evActive that is all it
        // gets; for other events it then gets the event itself, but only while active.
        if (l->m_active != active) {
            l->m_active = active;
            l->m_editing = editing;
            l->ActiveChanged();
            if (e == evActive)
                continue;
        }
        if (!active)
            continue;
        switch (e) {
        case evActive: break;
        case evChanged: l->DataSetChanged(); break;
        case evScrolled: l->DataSetScrolled(distance); break;
        case evRowsAdded: l->RowsAdded(distance); break;
        case evRestRefused: l->RestRefused(); break;
        case evRecord: l->RecordChanged(field); break;
        case evLayout: l->LayoutChanged(); break;
        case evUpdate: l->UpdateData(); break;
        case evState:
            if (l->m_editing != editing) {
                l->m_editing = editing;
                l->EditingChanged();
            }
            l->StateChanged();
            break;
        }
    }
    // Handlers run once per notify, after all links, and are skipped along with the links when
    // Enabled is false (except evActive).
    if ((e == evChanged || e == evScrolled || e == evRecord) && OnDataChange)
        OnDataChange(*this, field);
    if ((e == evActive || e == evState) && OnStateChange)
        OnStateChange(*this);
}

// ---------------------------------------------------------------------------------------------
// TDataSet

void TDataSet::sendEvent(TDataSource::Event e, TField *field, int distance)
{
    // While controls are disabled, events are dropped. Only a layout change is remembered, for
    // EnableControls to replay.
    if (m_disableCount > 0) {
        if (e == TDataSource::evLayout)
            m_pendingLayout = true;
        return;
    }
    // Iterates a copy checked against the live list, because a notified source may be detached
    // during the loop.
    const auto sources = m_sources;
    for (TDataSource *s : sources)
        if (m_sources.contains(s))
            s->notify(e, field, distance);
}

void TDataSet::UpdateRecord()
{
    // Only has effect in dsEdit or dsInsert. Sources whose Enabled is false still skip it.
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Sent even while controls are disabled: a pending edit must not be lost.
    const auto sources = m_sources;
    for (TDataSource *s : sources)
        if (m_sources.contains(s))
            s->notify(TDataSource::evUpdate);
}

void TDataSet::DisableControls() { ++m_disableCount; }

void TDataSet::EnableControls()
{
    // Unbalanced calls are ignored. Nested disables re-enable only when the count returns to zero.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    const bool layout = m_pendingLayout;
    m_pendingLayout = false;
    const auto sources = m_sources;
    for (TDataSource *s : sources) {
        if (!m_sources.contains(s))
            continue;
        // Dropped scroll, record or rows-added events are not replayed. The closing evChanged
        // makes each link reread everything.
        s->notify(TDataSource::evActive);
        if (layout)
            s->notify(TDataSource::evLayout);
        s->notify(TDataSource::evChanged);
    }
}

} // namespace platform::db
