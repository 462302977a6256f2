#include "disks/DiskSearch.h"

#include "disks/SPacker.h"
#include "disks/TreeFormat.h"
#include "disks/TreeSearch.h"
#include "platform/db/Db.h"

#include <QStringMatcher>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace drive {

namespace {

// Matches stored names as NodeMatches matches node names, without making a QString of a name
// where its bytes tell: case is folded as QString folds it, and an ASCII byte folds only to an
// ASCII letter. A name with other characters is matched on its ASCII bytes too unless one of the
// text's characters could stand for one of them (a byte the table reads as ASCII, a letter whose
// folding is ASCII, as the Kelvin sign's is k).
class TNameMatcher {
public:
    TNameMatcher(const QString &text, int flags, const TAnsiTable &table)
        : cs_((flags & sfMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive), matcher_(text, cs_)
    {
        const QString folded = cs_ == Qt::CaseInsensitive ? text.toCaseFolded() : text;
        asciiNeedle_ = std::all_of(folded.begin(), folded.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!asciiNeedle_)
            return;
        needle_ = folded.toLatin1();
        QString standIns = cs_ == Qt::CaseInsensitive ? foldedToAscii() : QString();
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte = char(b);
            const QString read = table.decode(&byte, 1);
            standIns += cs_ == Qt::CaseInsensitive ? read.toCaseFolded() : read;
        }
        bytesBeyondAscii_ = std::none_of(standIns.begin(), standIns.end(), [this](QChar c) {
            return c.unicode() < 0x80 && needle_.contains(char(c.unicode()));
        });
    }

    bool matches(const char *p, int n, const TAnsiTable &table) const
    {
        if (!bytesBeyondAscii_) {
            const auto *u = reinterpret_cast<const unsigned char *>(p);
            bool ascii = true;
            for (int i = 0; i < n && ascii; ++i)
                ascii = u[i] < 0x80;
            if (!ascii)
                return matcher_.indexIn(table.decodeName(p, n)) >= 0;
            if (!asciiNeedle_)
                return false; // a letter beyond ASCII never folds to an ASCII one
        }
        const int m = int(needle_.size());
        if (m > n)
            return false;
        const char *needle = needle_.constData();
        if (cs_ == Qt::CaseSensitive)
            return std::search(p, p + n, needle, needle + m) != p + n;
        for (int i = 0; i + m <= n; ++i) {
            int k = 0;
            while (k < m && lower(p[i + k]) == needle[k])
                ++k;
            if (k == m)
                return true;
        }
        return false;
    }

private:
    static char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
    // The ASCII characters some other character folds to.
    static const QString &foldedToAscii()
    {
        static const QString found = [] {
            QString s;
            for (char32_t c = 0x80; c < 0x10000; ++c) {
                const QChar f = QChar(char16_t(c)).toCaseFolded();
                if (!QChar::isSurrogate(c) && f.unicode() < 0x80)
                    s += f;
            }
            return s;
        }();
        return found;
    }
    Qt::CaseSensitivity cs_;
    QStringMatcher matcher_;
    bool asciiNeedle_ = false;
    bool bytesBeyondAscii_ = false; // names beyond ASCII are matched on their bytes as well
    QByteArray needle_;
};

// A match waiting for the tree to be walked to its end: where it stands in tree-view order
// and what is needed to build it.
struct TPendingHit {
    std::vector<qint32> order;         // child slots from the root down
    std::vector<TShortString> names;   // the root's name down to the node's
    qint64 size = 0;
    quint32 attr = 0, time = 0;
    qint32 files = 0, folders = 0;
    bool isDir = false;
};

// Walks an inflated tree node by node, in the stored order (children last to first), through the
// tree reader's cursor; matches every name.
class TTreeScan {
public:
    TTreeScan(const char *data, qint64 size) : cursor_(data, size) {}

    // visit(order, depth) is called for every node once its fields are read; it may return
    // false to stop the walk (then scan returns false).
    template <typename Visit>
    bool scan(Visit &&visit)
    {
        struct Frame {
            qint32 wanted;
            qint32 read;
        };
        std::vector<Frame> frames;
        for (;;) {
            qint32 slot = 0;
            if (!frames.empty()) {
                Frame &top = frames.back();
                if (top.read == top.wanted) {
                    frames.pop_back();
                    names_.pop_back();
                    order_.pop_back();
                    if (frames.empty())
                        return true;
                    continue;
                }
                slot = top.wanted - 1 - top.read++;
                if (int(frames.size()) >= kMaxTreeDepth)
                    throw ETreeFormat("Stored tree nested too deep");
            }
            cursor_.ReadNode(node);
            names_.push_back(node.name);
            order_.push_back(slot);
            if (!visit())
                return false;
            if (node.isDir && node.count > 0) {
                frames.push_back({node.count, 0});
            } else {
                names_.pop_back();
                order_.pop_back();
                if (frames.empty())
                    return true;
            }
        }
    }

    TStoredNode node;
    const std::vector<TShortString> &names() const { return names_; }
    const std::vector<qint32> &order() const { return order_; }

private:
    TTreeCursor cursor_;
    std::vector<TShortString> names_;
    std::vector<qint32> order_;
};

} // namespace

void TStoredTreeSearch::pump()
{
    if (OnPump && clock_.elapsed() >= nextPump_) {
        OnPump();
        nextPump_ = clock_.elapsed() + PumpIntervalMs;
    }
}

bool TStoredTreeSearch::Run(const QList<TSearchDisk> &disks, const QString &text, int flags)
{
    if (text.isEmpty())
        return true;
    clock_.start();
    nextPump_ = PumpIntervalMs;
    const TAnsiTable &table = TAnsiTable::forCharset(Charset);
    const TNameMatcher matcher(text, flags, table);
    const QStringMatcher descrMatcher(text, (flags & sfMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // Members are few: they are put in order here rather than by a sorter in the database. The
    // statement is prepared once for the whole list; each tree is copied once, into room kept
    // from one set to the next.
    platform::db::TPreparedSelect membersQuery(
        session_, QStringLiteral("Select s.F_DISKSTRU, d.F_DISKNOM, d.F_DISKID From T_STRUCTURE s "
                                 "Join T_DISKS d On d.F_DISKID = s.F_DISKID Where d.F_DISKID = ? Or d.F_MAINDISKID = ?"));
    struct Member {
        qint64 number; // F_DISKNOM; the main disk without one counts as 1, other members after
        qint64 id;
        QByteArray *tree; // its stored tree
    };
    std::vector<Member> members;
    std::vector<std::unique_ptr<QByteArray>> trees; // the room for the members' trees
    std::vector<TPendingHit> pending;
    // The tree view's order: a parent before its children, children by their slot.
    const auto viewOrder = [](const TPendingHit &a, const TPendingHit &b) { return a.order < b.order; };
    TStreamPacker packer; // one for all trees: its buffers are allocated once
    for (const TSearchDisk &disk : disks) {
        if (stopped())
            return false;
        members.clear();
        membersQuery.Run({disk.Id, disk.Id}, [&] {
            if (membersQuery.IsNull(0))
                return;
            if (trees.size() == members.size())
                trees.push_back(std::make_unique<QByteArray>());
            QByteArray &tree = *trees[members.size()];
            const QByteArrayView stored = membersQuery.Bytes(0);
            tree.resize(stored.size());
            memcpy(tree.data(), stored.data(), size_t(stored.size()));
            const qint64 id = membersQuery.Int(2);
            members.push_back({membersQuery.IsNull(1) ? (id == disk.Id ? 1 : std::numeric_limits<qint64>::max())
                                                      : membersQuery.Int(1),
                               id, &tree});
        });
        std::sort(members.begin(), members.end(),
                  [](const Member &a, const Member &b) { return a.number != b.number ? a.number < b.number : a.id < b.id; });
        for (const Member &member : members) {
            if (member.tree->isEmpty())
                continue;
            const int memberNumber = member.number > 0 && member.number < 1000000 ? int(member.number) : 0;
            qint64 treeHits = 0;
            pending.clear();
            bool complete = true;
            try {
                InflateTree(packer, *member.tree);
                TTreeScan scan(packer.OutStream.Current(), packer.OutStream.Remaining());
                const qint64 room = HitLimit - Hits; // matches of this tree still built
                auto makePending = [&] {
                    const auto &n = scan.node;
                    return TPendingHit{scan.order(), scan.names(), n.size, n.attr, n.time, n.files, n.folders, n.isDir};
                };
                qint64 walked = 0;
                complete = scan.scan([&] {
                    const auto &n = scan.node;
                    bool hit = (flags & sfInName) && matcher.matches(n.name.bytes, n.name.length, table);
                    if (!hit && (flags & sfInDescr) && n.descr.length > 0)
                        hit = descrMatcher.indexIn(table.decodeName(n.descr.bytes, n.descr.length)) >= 0;
                    if (hit) {
                        ++treeHits;
                        // Kept: the room first in the tree view's order (a heap with the last on top).
                        if (qint64(pending.size()) < room) {
                            pending.push_back(makePending());
                            std::push_heap(pending.begin(), pending.end(), viewOrder);
                        } else if (room > 0 && scan.order() < pending.front().order) {
                            std::pop_heap(pending.begin(), pending.end(), viewOrder);
                            pending.back() = makePending();
                            std::push_heap(pending.begin(), pending.end(), viewOrder);
                        }
                    }
                    if ((++walked & 255) == 0) {
                        pump();
                        return !stopped();
                    }
                    return true;
                });
            } catch (const ETreeFormat &e) {
                if (OnError)
                    OnError(disk, memberNumber, QString::fromUtf8(e.what()));
                continue;
            }
            ++TreesRead;
            std::sort_heap(pending.begin(), pending.end(), viewOrder);
            Hits += treeHits;
            for (const TPendingHit &h : pending) {
                const size_t depth = h.names.size();
                std::unique_ptr<TFileUnit[]> chain(new TFileUnit[depth]);
                for (size_t i = 0; i < depth; ++i) {
                    chain[i].Name = table.decodeName(h.names[i].bytes, h.names[i].length);
                    chain[i].Parent = i > 0 ? &chain[i - 1] : nullptr;
                    chain[i].IsDir = i + 1 < depth;
                }
                TFileUnit &node = chain[depth - 1];
                node.Size = h.size;
                node.Attr = h.attr;
                node.Time = h.time;
                node.Files = h.files;
                node.Folders = h.folders;
                node.IsDir = h.isDir;
                PeakNodes = std::max(PeakNodes, qint64(depth));
                if (OnHit)
                    OnHit(TSearchHit{node, depth == 1, disk, memberNumber});
                if (stopped())
                    return false;
            }
            if (!complete || stopped())
                return false;
        }
    }
    return true;
}

} // namespace drive
