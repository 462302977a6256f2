#pragma once
// Editable combo box bound to a text field: the items are offered values, any typed text is
// written into the field as well.
#include "platform/widgets/DBControls.h"

#include <QComboBox>

#include <memory>

namespace platform::widgets {

class TDBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget *parent = nullptr);
    ~TDBComboBox() override;
    PLATFORM_DATA_FIELD_API
    void refresh();
    // Items added to the list; the shown text stays the field's.
    void SetItems(const QStringList &items);

private:
    void write(const QString &text);
    std::unique_ptr<TFieldDataLink> m_link;
    bool m_showing = false;
};

} // namespace platform::widgets
