#pragma once
// The data-aware check box.
#include "platform/widgets/FieldDataLink.h"

#include <QCheckBox>

#include <functional>
#include <memory>

namespace platform::widgets {

// Check box. Boolean fields take true/false; text fields take ValueChecked / ValueUnchecked.
class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);
    ~TDBCheckBox() override;
    PLATFORM_DATA_FIELD_API
    void refresh();
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    std::function<void(TDBCheckBox &)> OnClick;

private:
    std::unique_ptr<TFieldDataLink> m_link;
    bool m_showing = false;
};

} // namespace platform::widgets
