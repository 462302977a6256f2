#pragma once
// The data-aware line edit.
#include "platform/widgets/BoxRefusal.h"
#include "platform/widgets/FieldDataLink.h"

#include <QLineEdit>

#include <functional>
#include <memory>

namespace platform::widgets {

// Line edit. Text goes into the field as it is typed, as long as the field can hold it; a text
// it cannot hold (longer than a text field, no number for a number field, no time for a time
// field, or refused by Rule) is kept in the box, unwritten, refused with its reason when the
// box is left, and stops a post. InputMask uses Qt's mask syntax.
class TDBEdit : public QLineEdit, public TTypedBox {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);
    ~TDBEdit() override;
    PLATFORM_DATA_FIELD_API
    void refresh();
    QString TypedProblem() const override;
    std::function<void(TDBEdit &)> OnExit;   // leaving the control
    std::function<void(TDBEdit &)> OnChange; // the user changed the text
    // What the typed text must read as besides fitting its field (a year, a duration): empty
    // when acceptable, otherwise the reason. Its reason comes before the field's.
    std::function<QString(const QString &text)> Rule;

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void typed();
    bool writePending();
    QString fieldText() const;
    std::unique_ptr<TFieldDataLink> m_link;
    bool m_pending = false; // the box holds a typed text not written to the field
    QString m_writeError;   // why the field did not take it, when no check above says
};

} // namespace platform::widgets
