#pragma once
// The data-aware number edit.
#include "platform/widgets/BoxRefusal.h"
#include "platform/widgets/FieldDataLink.h"

#include <QLineEdit>

#include <functional>
#include <memory>

namespace platform::widgets {

// Number edit: empty text is null; other text must be a number (the locale's or with a dot). A
// text that is none stays in the box, refused when the box is left, and stops a post.
class TDBNumberEdit : public QLineEdit, public TTypedBox {
    Q_OBJECT
public:
    explicit TDBNumberEdit(QWidget *parent = nullptr);
    ~TDBNumberEdit() override;
    PLATFORM_DATA_FIELD_API
    void refresh();
    int Decimals = -1; // shown decimals; -1: as the field gives them
    // Writes the text into the field; false (and the text back to the field's) when it is no number.
    bool commit();
    QString TypedProblem() const override;

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    std::unique_ptr<TFieldDataLink> m_link;
};

} // namespace platform::widgets
