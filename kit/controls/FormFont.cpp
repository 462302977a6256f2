#include "kit/controls/FormFont.h"

#include "platform/core/Settings.h"

#include <QWidget>

namespace kit {

QFont FontFromSettings(const QString &name, int pointSize, int style, const QFont &base)
{
    QFont f = base;
    // A copy of its own: the font cache outlives a plug-in whose constant text the name may be.
    if (!name.isEmpty())
        f.setFamily(QString(name.constData(), name.size()));
    if (pointSize > 0 && pointSize < 1000)
        f.setPointSize(pointSize);
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    return f;
}

int FontStyleBits(const QFont &font)
{
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
}

QFont UserFont(const platform::Settings &settings, const QFont &base)
{
    return FontFromSettings(settings.ReadString(QStringLiteral("FontName"), base.family()),
                            settings.ReadInteger(QStringLiteral("FontSize"), base.pointSize()),
                            settings.ReadInteger(QStringLiteral("FontStyle"), FontStyleBits(base)), base);
}

void ApplyUserFont(QWidget *form)
{
    try {
        platform::Settings settings;
        form->setFont(UserFont(settings, form->font()));
    } catch (const std::exception &) {
        // A damaged settings file is reported where settings are edited; the form keeps its font.
    }
}

} // namespace kit
