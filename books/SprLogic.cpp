#include "books/SprLogic.h"

#include "platform/db/Db.h"

#include <QUrl>

namespace leaf {

using namespace platform::db;

std::optional<int> VolumeCount(const QString &stored, int works)
{
    int n = works > 0 ? works : 0;
    const QString s = stored.trimmed();
    if (!s.isEmpty()) {
        bool ok = false;
        const int v = s.toInt(&ok);
        if (!ok)
            return std::nullopt;
        if (n < v)
            n = v;
    }
    return n;
}

bool CountVolumes(TSession &session, qint64 serieId)
{
    try {
        const int works =
            session.SelectValue(QStringLiteral("Select Count(ID) From Cont_Unit Where LiterarySerie = ?"), {serieId}).toInt();
        const QVariant stored = session.SelectValue(QStringLiteral("Select Volumes From Series Where ID = ?"), {serieId});
        const std::optional<int> n = VolumeCount(stored.toString(), works);
        if (!n)
            return false;
        session.ExecSQL(QStringLiteral("Update Series Set Volumes = ? Where ID = ?"), {QString::number(*n), serieId});
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void DeleteWork(TSession &session, qint64 workId)
{
    TTransaction t(session);
    session.ExecSQL(QStringLiteral("Delete From Cr_Content Where UnitID = ?"), {workId});
    session.ExecSQL(QStringLiteral("Delete From Cr_Authors Where ID = ? And Type = '2'"), {workId});
    session.ExecSQL(QStringLiteral("Delete From Cr_Trans Where UnitID = ?"), {workId});
    session.ExecSQL(QStringLiteral("Delete From CR_CONTEST Where UnitID = ?"), {workId});
    session.ExecSQL(QStringLiteral("Delete From Cont_Unit Where ID = ?"), {workId});
    t.Commit();
}

void AppendTreeEntry(TDataSet &ds, const QString &listField, const QString &parentField, const QString &name,
                     const QVariant &parent)
{
    ds.Append();
    try {
        ds.FieldByName(listField)->AsString = name;
        if (!parent.isNull())
            ds.FieldByName(parentField)->SetValue(parent);
        ds.Post();
    } catch (...) {
        if (ds.State() == dsInsert)
            ds.Cancel();
        throw;
    }
}

bool LocateNamePrefix(TDataSet &ds, const QString &fieldName, const QString &text)
{
    if (!ds.Active() || text.isEmpty() || !ds.FindField(fieldName))
        return false;
    return ds.Locate(fieldName, QVariant(text), loPartialKey);
}

bool SafeLinkAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString s = url.scheme().toLower();
    return url.isValid() && (s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("ftp")
                             || s == QLatin1String("mailto"));
}

} // namespace leaf
