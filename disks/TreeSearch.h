#pragma once
// The search of a stored tree for a text in names and descriptions.
#include "disks/UMyType.h"

#include <QString>

#include <functional>

namespace drive {

// Search flags of the search over stored trees.
enum : int { sfWholeWord = 1, sfMatchCase = 2, sfInName = 4, sfInDescr = 8 };

// Whether a node's name (flag sfInName) or description (sfInDescr) holds the text; case is
// ignored for all letters unless sfMatchCase. An empty text matches nothing.
bool NodeMatches(const TFileUnit &node, const QString &text, int flags);

// Tests the node and then its subtree in Children order, calling hit for each match. onNode,
// when given, is called after every node and may return false to stop. Returns the hits.
qint64 SearchTree(const TFileUnit &node, const QString &text, int flags,
                  const std::function<void(const TFileUnit &)> &hit,
                  const std::function<bool()> &onNode = {});

} // namespace drive
