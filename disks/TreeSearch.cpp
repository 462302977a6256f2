/*
 * Finds nodes whose name or description holds a text as a substring. A subtree is walked with an
 * explicit stack, which visits each node before its children and the children in Children order.
 */
#include "disks/TreeSearch.h"

#include <vector>

namespace drive {

bool NodeMatches(const TFileUnit &node, const QString &text, int flags)
{
    if (text.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = (flags & sfMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if ((flags & sfInName) && node.Name.contains(text, cs))
        return true;
    return (flags & sfInDescr) && node.Descr().contains(text, cs);
}

qint64 SearchTree(const TFileUnit &node, const QString &text, int flags,
                  const std::function<void(const TFileUnit &)> &hit, const std::function<bool()> &onNode)
{
    qint64 hits = 0;
    std::vector<const TFileUnit *> pending{&node};
    while (!pending.empty()) {
        const TFileUnit *n = pending.back();
        pending.pop_back();
        // Each match is counted whether or not a hit callback is given.
        if (NodeMatches(*n, text, flags)) {
            ++hits;
            if (hit)
                hit(*n);
        }
        // onNode runs after the node is tested and before its children are queued; returning false
        // stops with the hits so far.
        if (onNode && !onNode())
            break;
        // Children are pushed last to first, so A, B, C are pushed C, B, A and A is popped first.
        if (n->IsDir)
            for (qint32 i = n->Count; i-- > 0;)
                pending.push_back(n->Children[i]);
    }
    return hits;
}

} // namespace drive
