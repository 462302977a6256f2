#pragma once
// The data-aware whole-number spin edit.
#include "platform/widgets/FieldDataLink.h"

#include <QSpinBox>

#include <functional>
#include <memory>

namespace platform::widgets {

// Whole-number spin edit.
class TDBSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TDBSpinEdit(QWidget *parent = nullptr);
    ~TDBSpinEdit() override;
    PLATFORM_DATA_FIELD_API
    void refresh();

private:
    std::unique_ptr<TFieldDataLink> m_link;
    bool m_showing = false;
};

} // namespace platform::widgets
