/*
 * Creates and runs a form's translation parts. AttachFormTexts makes the language component and
 * the optional caption children of the form, so the form deletes them. The two translate calls
 * differ only in how a read error is handled: one lets it propagate, the other shows it and
 * returns false.
 */
#include "kit/controls/FormTexts.h"

#include "kit/controls/Language.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/UiService.h"

#include <QWidget>

#include <exception>

namespace kit {

TFormTexts AttachFormTexts(QWidget *form, const TFormTextSetup &setup)
{
    TFormTexts t;
    t.Language = new TLanguage(form);
    t.Language->setObjectName(setup.LanguageName);
    t.Language->setIniSection(setup.Section);
    t.Language->setLanguageFile(setup.LanguageFile);
    // An empty setup separator leaves the component's own separator in place.
    if (!setup.Separator.isEmpty())
        t.Language->setSeparator(setup.Separator);
    if (setup.PaintedCaption) {
        t.Caption = new TMX_FormCaption(form);
        t.Caption->setObjectName(QStringLiteral("FormCaption1"));
    }
    return t;
}

void TranslateForm(QWidget *form, TLanguage *language, const std::optional<QFont> &userFont)
{
    language->Translate();
    if (userFont)
        form->setFont(*userFont);
}

bool TranslateFormShowingErrors(QWidget *form, TLanguage *language)
{
    try {
        language->Translate();
        return true;
    } catch (const std::exception &e) {
        platform::ui().error(form, QString::fromUtf8(e.what()));
        return false;
    }
}

void ShowRecordCaption(QWidget *window, const QString &name, const QString &ownCaption)
{
    // Trimmed first, so a name of only spaces also falls back to ownCaption.
    const QString shown = name.trimmed();
    window->setWindowTitle(shown.isEmpty() ? ownCaption : shown);
}

} // namespace kit
