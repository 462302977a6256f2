#include "disks/DiskSearch.h"

#include "disks/SPacker.h"
#include "disks/TreeSearch.h"
#include "platform/db/Db.h"

#include <QSqlError>
#include <QSqlQuery>

namespace drive {

bool TStoredTreeSearch::Run(const QList<TSearchDisk> &disks, const QString &text, int flags)
{
    if (text.isEmpty())
        return true;
    clock_.start();
    nextPump_ = PumpIntervalMs;
    QSqlQuery q(session_.database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("Select s.F_DISKSTRU From T_STRUCTURE s Join T_DISKS d On d.F_DISKID = s.F_DISKID "
                             "Where d.F_DISKID = ? Or d.F_MAINDISKID = ? Order By d.F_DISKNOM, d.F_DISKID"));
    auto onNode = [this] {
        if (OnPump && clock_.elapsed() >= nextPump_) {
            OnPump();
            nextPump_ = clock_.elapsed() + PumpIntervalMs;
        }
        return !stopped();
    };
    TStreamPacker packer; // one for all trees: its buffers are allocated once
    for (const TSearchDisk &disk : disks) {
        if (stopped())
            return false;
        q.bindValue(0, disk.Id);
        q.bindValue(1, disk.Id);
        if (!q.exec())
            throw platform::db::EDatabaseError(q.lastError().text());
        QList<QByteArray> blobs;
        while (q.next())
            if (!q.value(0).isNull())
                blobs << q.value(0).toByteArray();
        q.finish();
        for (const QByteArray &blob : blobs) {
            if (blob.isEmpty())
                continue;
            TFileUnit root;
            try {
                UnpackTree(packer, blob, root);
            } catch (const ETreeFormat &e) {
                FreeTree(root);
                if (OnError)
                    OnError(disk.Name, QString::fromUtf8(e.what()));
                continue;
            }
            ++TreesRead;
            PeakNodes = std::max(PeakNodes, CountNodes(root));
            if (NodeMatches(root, text, flags)) {
                ++Hits;
                if (OnHit)
                    OnHit(root, true, disk.Name);
            }
            for (qint32 i = 0; i < root.Count && !stopped(); ++i)
                Hits += SearchTree(*root.Children[i], text, flags,
                                   [&](const TFileUnit &n) {
                                       if (OnHit)
                                           OnHit(n, false, disk.Name);
                                   },
                                   onNode);
            FreeTree(root);
            if (stopped())
                return false;
        }
    }
    return true;
}

} // namespace drive
