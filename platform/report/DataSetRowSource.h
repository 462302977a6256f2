#pragma once
#include "platform/report/RowSource.h"

namespace platform::db {
class TDataSet;
}

namespace platform::report {

// The visible rows of an open dataset, in its current order and filter. Rows are read by
// position, so the dataset itself does not move while a report walks it and its detail
// datasets and controls are left alone.
class TDataSetRowSource : public TRowSource {
public:
    explicit TDataSetRowSource(platform::db::TDataSet *dataSet) : m_ds(dataSet) {}
    void First() override { m_row = 0; }
    void Next() override;
    bool Eof() const override;
    QVariant Value(const QString &field) const override;
    bool HasField(const QString &field) const override;

private:
    platform::db::TDataSet *m_ds;
    int m_row = 0;
};

} // namespace platform::report
