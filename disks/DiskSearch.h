#pragma once
// The search over the stored trees of a list of disk sets: each member's tree is unpacked,
// searched and freed before the next one, so at most one tree is held at a time.
#include "disks/UMyType.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>

namespace platform::db {
class TSession;
}

namespace drive {

struct TSearchDisk {
    qint64 Id = 0; // the set's main disk
    QString Name;
};

class TStoredTreeSearch {
public:
    explicit TStoredTreeSearch(platform::db::TSession &session) : session_(session) {}

    // A match: the node, whether it is a tree's root, the disk set's name.
    std::function<void(const TFileUnit &node, bool root, const QString &diskName)> OnHit;
    // A tree that cannot be read: the set's name and the error text; the search goes on.
    std::function<void(const QString &diskName, const QString &error)> OnError;
    // Called at most every PumpIntervalMs while walking (the window handles its events there).
    std::function<void()> OnPump;
    int PumpIntervalMs = 50;
    // Checked after every node; a set flag ends the search and keeps what was found.
    const bool *StopFlag = nullptr;

    // Searches every member of each set in list order, members by their number in the set.
    // Returns false when stopped. An empty text finds nothing.
    bool Run(const QList<TSearchDisk> &disks, const QString &text, int flags);

    qint64 Hits = 0;
    qint64 TreesRead = 0;
    // The largest number of nodes held at one time.
    qint64 PeakNodes = 0;

private:
    bool stopped() const { return StopFlag && *StopFlag; }
    platform::db::TSession &session_;
    QElapsedTimer clock_;
    qint64 nextPump_ = 0;
};

} // namespace drive
