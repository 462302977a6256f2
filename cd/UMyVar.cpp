/*
 * Keeps the plug-in's single globals record, built on first use, and derives the language file
 * path and user font from it.
 */
#include "cd/UMyVar.h"

#include "kit/controls/FormFont.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"

namespace disc {

TDiscGlobals &G()
{
    static TDiscGlobals globals;
    return globals;
}

QString LanguageFile() { return kit::languageFilePath(G().CurLanguage); }

QFont UserFont(const QFont &base) { return kit::FontFromSettings(G().FontName, G().FontSize, G().FontStyle, base); }

} // namespace disc
