#pragma once
// Editable combo box bound to a text field: the items are offered values, any typed text is
// written into the field as well; a text longer than the field waits in the box, unwritten,
// refused when the box is left, and stops a post.
#include "platform/widgets/BoxRefusal.h"
#include "platform/widgets/DBControls.h"

#include <QComboBox>

#include <memory>

namespace platform::widgets {

class TDBComboBox : public QComboBox, public TTypedBox {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget *parent = nullptr);
    ~TDBComboBox() override;
    PLATFORM_DATA_FIELD_API
    void refresh();
    // Items added to the list; the shown text stays the field's.
    void SetItems(const QStringList &items);
    QString TypedProblem() const override;

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void write(const QString &text);
    std::unique_ptr<TFieldDataLink> m_link;
    bool m_showing = false;
    bool m_pending = false; // the box holds a typed text the field cannot hold
};

} // namespace platform::widgets
