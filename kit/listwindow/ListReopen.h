#pragma once
// A catalogue's list reopened without its detail tables reading along: while the list closes
// and opens, its data source stands on a one-row stand-in whose one (null) field is the key the
// detail tables follow.
#include <QString>
#include <QVariant>

#include <functional>

namespace platform::db {
class TDataSource;
class TQuery;
} // namespace platform::db

namespace kit {

// change() closes and opens the list (and may change its statement) with source parked.
void ReopenParked(platform::db::TDataSource &source, platform::db::TQuery &list, const QString &keyField,
                  const std::function<void()> &change);

// The list reopened with its statement as it is, parked, standing on the row whose keyField is
// id again when it is still there (a null id: where it lands).
void ReopenListOn(platform::db::TDataSource &source, platform::db::TQuery &list, const QString &keyField,
                  const QVariant &id);

// The list reopened on the row it stands on. following, when given (the flag that makes a detail
// list follow the list), is off meanwhile, so the details do not load for each row passed; the
// flag is as it was afterwards, also when the reopening fails.
void ReopenListHolding(platform::db::TDataSource &source, platform::db::TQuery &list, const QString &keyField,
                       bool *following = nullptr);

} // namespace kit
