#pragma once
// A tree view that finds nodes as the user types their first characters.
#include <QStringList>
#include <QTreeWidget>

namespace kit {

// The typed search over node texts in tree order.
class TTypedSearch {
public:
    QString Text;
    // One typed character: returns the index of the node to select, or -1 to leave the selection.
    // selected: the selected node's index (-1 none); dirSearch: every search starts at the first node.
    int KeyPress(QChar ch, const QStringList &texts, int selected, bool dirSearch);
    void Clear() { Text.clear(); }

private:
    int search(const QStringList &texts, int start);
};

class TSTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TSTreeView(QWidget *parent = nullptr);
    bool DirSearch = false; // every search starts at the first node
    QString SearchText() const { return m_search.Text; }
    void keyboardSearch(const QString &) override {} // ours replaces Qt's

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QList<QTreeWidgetItem *> items() const;
    TTypedSearch m_search;
};

} // namespace kit
