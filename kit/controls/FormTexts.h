#pragma once
// What every form does around its texts: its language component (the section it reads, the
// list separator), its painted caption, reading the language file into it and the user font
// afterwards.
#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace kit {

class TLanguage;
class TMX_FormCaption;

struct TFormTextSetup {
    QString Section;
    QString LanguageFile;                          // empty: set later (the form follows a choice)
    QString Separator;                             // of list values; empty: none
    bool PaintedCaption = false;                   // the form paints its caption
    QString LanguageName = QStringLiteral("Language"); // objectName of the component
};

struct TFormTexts {
    TLanguage *Language = nullptr;
    TMX_FormCaption *Caption = nullptr; // null without a painted caption
};

// Creates the form's language component (and caption); nothing is read yet.
TFormTexts AttachFormTexts(QWidget *form, const TFormTextSetup &setup);

// Reads the form's texts (an unreadable file throws), then puts the user font on it when one
// is given.
void TranslateForm(QWidget *form, TLanguage *language, const std::optional<QFont> &userFont = std::nullopt);
// The same for forms that open whatever the language file holds: an error is shown and the
// form stays untranslated. False then.
bool TranslateFormShowingErrors(QWidget *form, TLanguage *language);

// An editor's caption is its record's name; a record without one shows the window's own caption
// (ownCaption) rather than an empty title that the desktop fills with the program's name.
void ShowRecordCaption(QWidget *window, const QString &name, const QString &ownCaption);

} // namespace kit
