/*
 * Holds one process-wide provider in a function-local static; widgetText asks it first and uses
 * the fallback when the provider is unset or answers empty or the id.
 */
#include "platform/widgets/WidgetTexts.h"

namespace platform::widgets {

namespace {
TextProvider &provider()
{
    static TextProvider p;
    return p;
}
} // namespace

void setWidgetTextProvider(TextProvider p)
{
    provider() = std::move(p);
}

QString widgetText(const QString &id, const QString &fallback)
{
    if (provider()) {
        const QString s = provider()(id);
        if (!s.isEmpty() && s != id)
            return s;
    }
    return fallback;
}

} // namespace platform::widgets
