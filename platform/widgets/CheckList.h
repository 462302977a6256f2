#pragma once
// A list of items with check boxes.
#include "platform/widgets/FieldDataLink.h"

#include <QList>
#include <QListWidget>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform::widgets {

// List of items with check boxes.
class TCheckList : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckList(QWidget *parent = nullptr);
    void SetItems(const QStringList &items);
    QStringList Items() const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    QList<int> CheckedIndexes() const;
    std::function<void(TCheckList &, int index)> OnClickCheck;
};

} // namespace platform::widgets
