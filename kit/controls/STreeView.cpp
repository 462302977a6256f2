/*
 * Keeps a typed prefix across key presses and finds the first node text, in tree order, that
 * starts with it, ignoring case. TSTreeView lets the base tree handle each key first. It then
 * flattens every item with QTreeWidgetItemIterator into a list of column-0 texts and passes the
 * character, the current index and DirSearch to TTypedSearch. It selects the node that comes back.
 * Losing focus clears the prefix, so the next typing starts afresh.
 */
#include "kit/controls/STreeView.h"

#include <QKeyEvent>
#include <QTreeWidgetItemIterator>

namespace kit {

int TTypedSearch::search(const QStringList &texts, int start)
{
    const QString wanted = Text.toUpper();
    // A negative start (no selection) is clamped to 0, and texts shorter than the prefix can never
    // match.
    for (int i = std::max(0, start); i < texts.size(); ++i) {
        const QString &t = texts[i];
        if (t.length() >= Text.length() && t.left(Text.length()).toUpper() == wanted)
            return i;
    }
    return -1;
}

int TTypedSearch::KeyPress(QChar ch, const QStringList &texts, int selected, bool dirSearch)
{
    const ushort code = ch.unicode();
    // These codes drop the whole prefix; 13 and 27 are what keyPressEvent sends for Return/Enter
    // and Escape.
    if (code == 0 || code == 13 || code == 27 || code == 38 || code == 40) {
        Text.clear();
        return -1;
    }
    // Lower codes leave both the prefix and the selection untouched.
    if (code < 48)
        return -1;
    Text += ch;
    // Starting at the selected node itself lets it stay selected while it still fits the longer
    // prefix: with texts ["Ab","Ac"] and node 0 selected, "A" keeps 0 and "Ac" then finds 1.
    int start = dirSearch ? 0 : std::max(0, selected);
    int result = -1;
    bool movedToFirst = dirSearch;
    for (;;) {
        const int found = search(texts, start);
        if (found >= 0)
            return found;
        // Example: "AX" finds nothing, is retried as "X" from the top, and if that fails too the
        // prefix is cleared and node 0 is returned, because a retry sets movedToFirst.
        if (Text.length() <= 1) {
            Text.clear();
            return movedToFirst && !texts.isEmpty() ? 0 : result;
        }
        // Retry from the top with the text less its first character.
        Text.remove(0, 1);
        start = 0;
        movedToFirst = true;
    }
}

TSTreeView::TSTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
}

QList<QTreeWidgetItem *> TSTreeView::items() const
{
    QList<QTreeWidgetItem *> list;
    for (QTreeWidgetItemIterator it(const_cast<TSTreeView *>(this)); *it; ++it)
        list << *it;
    return list;
}

void TSTreeView::keyPressEvent(QKeyEvent *event)
{
    // The base class moves the current item first, so the index passed below is the one after its
    // navigation.
    QTreeWidget::keyPressEvent(event);
    QChar ch;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ch = QChar(13);
    else if (event->key() == Qt::Key_Escape)
        ch = QChar(27);
    else if (!event->text().isEmpty())
        ch = event->text().at(0);
    else
        return;
    const QList<QTreeWidgetItem *> nodes = items();
    QStringList texts;
    for (QTreeWidgetItem *n : nodes)
        texts << n->text(0);
    // indexOf gives -1 when there is no current item, which KeyPress reads as no selection.
    const int found = m_search.KeyPress(ch, texts, nodes.indexOf(currentItem()), DirSearch);
    if (found >= 0 && found < nodes.size()) {
        setCurrentItem(nodes[found]);
        setFocus();
    }
}

void TSTreeView::focusOutEvent(QFocusEvent *event)
{
    m_search.Clear();
    QTreeWidget::focusOutEvent(event);
}

} // namespace kit
