/*
 * Creates a data module's tables, queries, sources and fields on its session, with the module as
 * parent. Each is recorded in m_items in creation order. That order sets the opening progress in
 * OpenDataSources and the reverse order in which DeleteDataSets frees the datasets.
 */
#include "kit/catalogue/ComponentList.h"

#include "platform/core/PluginContract.h"

namespace kit {

using namespace platform::db;

TTable *TComponentList::table(const QString &name, const QString &tableName)
{
    // The dataset takes the session held at this moment; SetSession affects only components made
    // later.
    auto *t = new TTable(m_session, m_owner);
    t->setObjectName(name);
    t->TableName = tableName;
    m_items << t;
    return t;
}

TQuery *TComponentList::query(const QString &name)
{
    auto *q = new TQuery(m_session, m_owner);
    q->setObjectName(name);
    m_items << q;
    return q;
}

TDataSource *TComponentList::source(const QString &name, TDataSet *ds)
{
    auto *s = new TDataSource(m_owner);
    s->setObjectName(name);
    if (ds)
        s->SetDataSet(ds);
    m_items << s;
    return s;
}

TField *AddDisplayField(TDataSet *ds, const QString &name, TFieldType type, int size, bool visible, int width,
                        const QString &label)
{
    TField *f = ds->AddField(name, type, size);
    f->Visible = visible;
    // A width of 0 or less keeps the default width, and an empty label keeps the field name.
    if (width > 0)
        f->DisplayWidth = width;
    if (!label.isEmpty())
        f->DisplayLabel = label;
    return f;
}

TField *TComponentList::field(TDataSet *ds, const QString &name, TFieldType type, int size, bool visible, int width,
                              const QString &label)
{
    TField *f = AddDisplayField(ds, name, type, size, visible, width, label);
    m_items << f;
    return f;
}

TField *TComponentList::lookup(TDataSet *ds, const QString &name, TFieldType type, int size, const QString &key,
                               TDataSet *from, const QString &fromKey, const QString &result)
{
    TField *f = ds->AddLookupField(name, type, size, key, from, fromKey, result);
    m_items << f;
    return f;
}

void TComponentList::OpenDataSources(QProgressBar *progress) const
{
    // There is one progress step per component, not per data source. Ten components with three
    // sources move the bar ten steps.
    platform::plugin::runProgressProtocol(progress, int(m_items.size()), [this](int i) {
        auto *s = qobject_cast<TDataSource *>(m_items[i]);
        TDataSet *ds = s ? s->DataSet() : nullptr;
        // Sources without a dataset, already-open datasets and those marked OpenLater are skipped.
        if (!ds || ds->Active() || m_later.contains(ds))
            return;
        if (m_onFirstUse.contains(ds))
            ds->SetOpenOnFirstUse(true);
        else
            ds->Open();
    });
}

void TComponentList::DeleteDataSets()
{
    // Only datasets are deleted, last created first; the list is then cleared, leaving other
    // components to their owner.
    for (int i = int(m_items.size()) - 1; i >= 0; --i)
        if (auto *ds = qobject_cast<TDataSet *>(m_items[i]))
            delete ds;
    m_items.clear();
}

} // namespace kit
