/*
 * Wraps a list widget so every row carries a user check box. Rows and check states are set with
 * the widget's signals blocked, so OnClickCheck hears, by row index, only of item changes made
 * outside these setters.
 */
#include "platform/widgets/CheckList.h"

using namespace platform::db;

namespace platform::widgets {

// --- check list ------------------------------------------------------------------------------

TCheckList::TCheckList(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (OnClickCheck)
            OnClickCheck(*this, row(item));
    });
}

void TCheckList::SetItems(const QStringList &items)
{
    // Blocks itemChanged while the list is rebuilt, so giving each new row its check state does
    // not call OnClickCheck.
    const QSignalBlocker block(this);
    clear();
    for (const QString &s : items) {
        auto *it = new QListWidgetItem(s, this);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
}

QStringList TCheckList::Items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

bool TCheckList::Checked(int index) const
{
    auto *it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TCheckList::SetChecked(int index, bool checked)
{
    if (auto *it = item(index)) {
        const QSignalBlocker block(this);
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

QList<int> TCheckList::CheckedIndexes() const
{
    QList<int> out;
    for (int i = 0; i < count(); ++i)
        if (Checked(i))
            out << i;
    return out;
}

} // namespace platform::widgets
