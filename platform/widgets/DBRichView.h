#pragma once
// A read-only view of a memo field that holds RTF.
#include "platform/widgets/FieldDataLink.h"

#include <QTextBrowser>

#include <functional>
#include <memory>

namespace platform::widgets {

// Read-only rich text of a memo field holding RTF (or plain text).
class TDBRichView : public QTextBrowser {
    Q_OBJECT
public:
    explicit TDBRichView(QWidget *parent = nullptr);
    ~TDBRichView() override;
    PLATFORM_DATA_FIELD_API
    void refresh();

private:
    std::unique_ptr<TFieldDataLink> m_link;
};

} // namespace platform::widgets
