#pragma once
// The search over the stored trees of a list of disk sets: each member's tree is inflated and
// its names are matched straight in the inflated bytes, one tree at a time; only a hit becomes
// a node (with its chain of parents, so that its path can be shown).
#include "disks/UMyType.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>
#include <limits>

namespace platform::db {
class TSession;
}

namespace drive {

struct TSearchDisk {
    qint64 Id = 0; // the set's main disk
    QString Name;
    int Count = 0; // members the set announces; 0 when not known
};

// One match as the search hands it on.
struct TSearchHit {
    const TFileUnit &Node;   // its Parent chain reaches the tree's root, so Path() works
    bool Root;               // the node is a tree's root
    const TSearchDisk &Disk; // the set
    int Member;              // the member of the set the tree belongs to (1 the main disk); 0 unknown
};

class TStoredTreeSearch {
public:
    explicit TStoredTreeSearch(platform::db::TSession &session) : session_(session) {}

    // The first HitLimit matches, each with its node; within a tree the order is the tree view's.
    std::function<void(const TSearchHit &hit)> OnHit;
    // Matches beyond this many are only counted (Hits counts them all).
    qint64 HitLimit = std::numeric_limits<qint64>::max();
    // A tree that cannot be read: the set, the member of the set it belongs to (as in
    // TSearchHit) and the error text; the search goes on.
    std::function<void(const TSearchDisk &disk, int member, const QString &error)> OnError;
    // Called at most every PumpIntervalMs while walking (the window handles its events there).
    std::function<void()> OnPump;
    int PumpIntervalMs = 50;
    // Checked while walking; a set flag ends the search soon and keeps what was found.
    const bool *StopFlag = nullptr;
    // Character set names that are not UTF-8 are read in (the language's).
    int Charset = kDefaultTreeCharset;

    // Searches every member of each set in list order, members by their number in the set, the
    // nodes of a tree in the order a tree view lists them. Returns false when stopped. An empty
    // text finds nothing.
    bool Run(const QList<TSearchDisk> &disks, const QString &text, int flags);

    qint64 Hits = 0;
    qint64 TreesRead = 0;
    // The largest number of nodes held at one time (only hits and their parents are built).
    qint64 PeakNodes = 0;

private:
    bool stopped() const { return StopFlag && *StopFlag; }
    void pump();
    platform::db::TSession &session_;
    QElapsedTimer clock_;
    qint64 nextPump_ = 0;
};

} // namespace drive
