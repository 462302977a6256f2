#pragma once
// The texts the data-aware controls show, from the language file through a provider.
#include <QString>

#include <functional>

namespace platform::widgets {

// Texts the data-aware controls show of their own (find dialog, navigator hints, questions).
// The program hands in a provider that reads them from the language file (section "DataWidgets");
// a provider that returns an empty text or the id itself leaves the built-in English text.
using TextProvider = std::function<QString(const QString &id)>;
void setWidgetTextProvider(TextProvider provider);
QString widgetText(const QString &id, const QString &fallback);

} // namespace platform::widgets
