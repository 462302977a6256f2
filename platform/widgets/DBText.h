#pragma once
// A read-only label that shows a field's text.
#include "platform/widgets/FieldDataLink.h"

#include <QLabel>

#include <functional>
#include <memory>

namespace platform::widgets {

// Read-only label with a field's display text.
class TDBText : public QLabel {
    Q_OBJECT
public:
    explicit TDBText(QWidget *parent = nullptr);
    ~TDBText() override;
    PLATFORM_DATA_FIELD_API
    void refresh();

private:
    std::unique_ptr<TFieldDataLink> m_link;
};

} // namespace platform::widgets
