#pragma once
// Row sources over datasets, for the report engine's data bands.
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

#include <memory>

namespace platform::db {
class TDataSet;
class TQuery;
class TSession;
} // namespace platform::db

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

// A detail dataset from a read-only SELECT that the program names (never one from a template):
// for each master row the query runs anew, each ":Name" parameter taking the master's field
// of that name. Anything but a single SELECT is refused with EDatabaseError.
TReport::DetailFactory SelectDetail(platform::db::TSession *session, const QString &selectSql);

} // namespace platform::report
