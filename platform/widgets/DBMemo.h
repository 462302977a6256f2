/*
 * A plain-text edit that shows a field and writes edits into it.
 */
#pragma once
// The data-aware plain-text memo.
#include "platform/widgets/FieldDataLink.h"

#include <QPlainTextEdit>

#include <functional>
#include <memory>

namespace platform::widgets {

// Plain memo.
class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);
    ~TDBMemo() override;
    PLATFORM_DATA_FIELD_API
    void refresh();

private:
    std::unique_ptr<TFieldDataLink> m_link;
    // Set while refresh writes the field's text, so that change is not written back.
    bool m_showing = false;
};

} // namespace platform::widgets
