#pragma once
// A data source connects one dataset to any number of data links (controls, details, parameter
// sources) and tells them what happens to it.
#include "platform/db/DataSetTypes.h"

#include <QList>
#include <QObject>

#include <functional>

namespace platform::db {

class TDataSet;
class TDataSource;
class TField;

// Notified by a data source about its dataset. Override what you need.
class TDataLink {
public:
    TDataLink();
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return m_source; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }
    // Kept for controls that size their buffers; it has no effect on the dataset.
    int BufferCount = 1;

protected:
    friend class TDataSource;
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}            // records changed, filter, refresh, post
    virtual void DataSetScrolled(int distance) { (void)distance; }
    // Rows read after the opening's first part, added at the end from visible row `first` on.
    virtual void RowsAdded(int first) { (void)first; }
    // The rest of the rows, read by itself, was refused; ReadRest() tells why.
    virtual void RestRefused() {}
    virtual void RecordChanged(TField *field) { (void)field; } // nullptr: the whole record
    virtual void EditingChanged() {}
    virtual void StateChanged() {}
    virtual void LayoutChanged() {}             // fields shown, order, labels, widths
    virtual void UpdateData() {}                // before a post: put pending edits into the fields

private:
    TDataSource *m_source = nullptr;
    bool m_active = false;
    bool m_editing = false;
};

// Connects a dataset to any number of links (controls, details, parameter sources).
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *ds);
    TDataSetState State() const;
    bool Enabled = true;

    std::function<void(TDataSource &, TField *)> OnDataChange;
    std::function<void(TDataSource &)> OnStateChange;

    QList<TDataLink *> links() const { return m_links; }

private:
    friend class TDataLink;
    friend class TDataSet;
    enum Event { evActive, evChanged, evScrolled, evRecord, evState, evLayout, evUpdate, evRowsAdded, evRestRefused };
    void notify(Event e, TField *field = nullptr, int distance = 0);
    // Something links to this source: a dataset waiting for its first use opens.
    void openWaitingDataSet() const;
    TDataSet *m_dataSet = nullptr;
    QList<TDataLink *> m_links;
};

} // namespace platform::db
