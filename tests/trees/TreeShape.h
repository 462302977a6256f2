#pragma once
// The shape of a tree as text: "Fiction(Fantasy(Elves),SF),Poetry".
#include <QTreeWidget>

namespace treetest {

inline QString nodeShape(const QTreeWidgetItem *n)
{
    QString s = n->text(0);
    if (n->childCount() > 0) {
        QStringList parts;
        for (int i = 0; i < n->childCount(); ++i)
            parts << nodeShape(n->child(i));
        s += QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return s;
}

inline QString shape(const QTreeWidget &tree)
{
    QStringList parts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        parts << nodeShape(tree.topLevelItem(i));
    return parts.join(QLatin1Char(','));
}

// The first node with this text in tree order.
inline QTreeWidgetItem *node(const QTreeWidget &tree, const QString &text)
{
    const auto found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace treetest
