#pragma once
// The data-aware line edit.
#include "platform/widgets/FieldDataLink.h"

#include <QLineEdit>

#include <functional>
#include <memory>

namespace platform::widgets {

// Line edit. Text goes into the field as it is typed; a text a number field cannot hold is kept
// in the box and refused with its reason when the box is left or the record posted. A text
// longer than its field is cut, with a word, when the box is left. InputMask uses Qt's mask syntax.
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
    bool writePending(bool tell);
    std::unique_ptr<TFieldDataLink> m_link;
    bool m_pending = false; // the box holds a text not written to the field
};

} // namespace platform::widgets
