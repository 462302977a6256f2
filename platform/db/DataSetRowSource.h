#pragma once
// A dataset's row as a filter condition reads it: the row being filtered, or the record being
// posted against a field's rule.
#include "platform/db/DataSet.h"
#include "platform/db/Filter.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace platform::db {

class TDataSet::RowSource : public TFilterSource {
public:
    explicit RowSource(TDataSet *ds) : m_ds(ds) {}
    QVariant filterValue(const QString &field, TFieldType *type) override
    {
        auto it = m_cache.constFind(field);
        TField *f;
        if (it == m_cache.constEnd()) {
            f = m_ds->FieldByName(field);
            m_cache.insert(field, f);
        } else {
            f = it.value();
        }
        if (type)
            *type = f->DataType();
        return m_ds->fieldValue(f);
    }
    TDataSet *filterDataSet() override { return m_ds; }

private:
    TDataSet *m_ds;
    QHash<QString, TField *> m_cache;
};

} // namespace platform::db
