#include "DataSetRowSource.h"

#include "platform/db/DataSet.h"

namespace platform::report {

void TDataSetRowSource::Next()
{
    if (!Eof())
        ++m_row;
}

bool TDataSetRowSource::Eof() const
{
    return !m_ds || !m_ds->Active() || m_row >= m_ds->RecordCount();
}

QVariant TDataSetRowSource::Value(const QString &field) const
{
    if (Eof())
        return {};
    const platform::db::TField *f = m_ds->FindField(field);
    if (!f)
        return {};
    return f->fromStored(m_ds->valueAt(m_row, f));
}

bool TDataSetRowSource::HasField(const QString &field) const
{
    return m_ds && m_ds->FindField(field);
}

} // namespace platform::report
