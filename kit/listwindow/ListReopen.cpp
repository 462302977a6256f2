/*
 * Reopens a list query while its data source points at a one-row holder query. Controls and tables
 * that follow the source therefore never see the list closed or stepping through rows.
 * ReopenListOn and ReopenListHolding build on ReopenParked, and each adds a way to land back on a
 * row.
 */
#include "kit/listwindow/ListReopen.h"

#include "platform/db/Db.h"

namespace kit {

using namespace platform::db;

void ReopenParked(TDataSource &source, TQuery &list, const QString &keyField, const std::function<void()> &change)
{
    if (source.DataSet() != &list) {
        change();
        return;
    }
    TQuery holder(list.Session());
    holder.setObjectName(QStringLiteral("ListHolder"));
    // The holder has a single row whose only field is named after keyField and is null, so
    // anything that follows the key sees a null key.
    holder.SQL.Add(QStringLiteral("SELECT NULL AS ") + quoteIdent(keyField));
    holder.Open();
    source.SetDataSet(&holder);
    try {
        change();
    } catch (...) {
        source.SetDataSet(&list);
        throw;
    }
    source.SetDataSet(&list);
}

void ReopenListOn(TDataSource &source, TQuery &list, const QString &keyField, const QVariant &id)
{
    ReopenParked(source, list, keyField, [&] {
        list.Close();
        list.Open();
    });
    if (!id.isNull() && !list.IsEmpty())
        list.Locate(keyField, id);
}

void ReopenListHolding(TDataSource &source, TQuery &list, const QString &keyField, bool *following)
{
    bool unused = false;
    bool &flag = following ? *following : unused;
    const bool was = flag;
    flag = false;
    try {
        // The key is read before reopening. An inactive or empty list gives a null id, which
        // ReopenListOn does not try to locate.
        const QVariant id = list.Active() && !list.IsEmpty() ? list.FieldValue(keyField) : QVariant();
        ReopenListOn(source, list, keyField, id);
    } catch (...) {
        flag = was;
        throw;
    }
    flag = was;
}

} // namespace kit
