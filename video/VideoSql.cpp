/*
 * Runs a statement with positional values and copies every result row into memory as a list of its
 * column values.
 */
#include "video/VideoSql.h"

#include "platform/db/Db.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace reel {

QList<QVariantList> SelectRows(platform::db::TSession &session, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(session.database());
    q.setForwardOnly(true);
    // Prepare and exec failures both become EDatabaseError carrying the driver's message.
    if (!q.prepare(sql))
        throw platform::db::EDatabaseError(q.lastError().text());
    // Values fill the ? placeholders in list order.
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        throw platform::db::EDatabaseError(q.lastError().text());
    // A statement with no rows gives an empty list.
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

} // namespace reel
