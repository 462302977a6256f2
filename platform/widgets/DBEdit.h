#pragma once
// The data-aware line edit.
#include "platform/widgets/FieldDataLink.h"

#include <QLineEdit>

#include <functional>
#include <memory>

namespace platform::widgets {

// Line edit. Text goes into the field as it is typed; InputMask uses Qt's mask syntax.
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);
    ~TDBEdit() override;
    PLATFORM_DATA_FIELD_API
    void refresh();
    std::function<void(TDBEdit &)> OnExit;   // leaving the control
    std::function<void(TDBEdit &)> OnChange; // the user changed the text

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    std::unique_ptr<TFieldDataLink> m_link;
};

} // namespace platform::widgets
