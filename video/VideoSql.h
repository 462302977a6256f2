#pragma once
// Every row of a statement with bound values, for the editors' small lookups.
#include <QList>
#include <QString>
#include <QVariantList>

namespace platform::db {
class TSession;
}

namespace reel {

// Throws EDatabaseError when the statement fails.
QList<QVariantList> SelectRows(platform::db::TSession &session, const QString &sql, const QVariantList &params = {});

} // namespace reel
