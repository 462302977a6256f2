#pragma once
// The user font of the settings (FontName, FontSize, FontStyle) that forms apply after they
// translate themselves. Qt picks glyphs by text, so the language charset needs no font of its own.
#include <QFont>

class QWidget;

namespace platform {
class Settings;
}

namespace kit {

// FontStyle bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
QFont FontFromSettings(const QString &name, int pointSize, int style, const QFont &base);
int FontStyleBits(const QFont &font);
// The user font read from the settings, with the widget's own font as default.
QFont UserFont(const platform::Settings &settings, const QFont &base);
// Sets the user font on a form; a settings store that cannot be read leaves the font alone.
void ApplyUserFont(QWidget *form);

} // namespace kit
