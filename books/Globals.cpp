/*
 * Holds the single plug-in-wide globals object, made on the first call to G(), and derives the
 * language file and the user font from its settings.
 */
#include "books/Globals.h"

#include "kit/controls/FormFont.h"
#include "kit/controls/Language.h"

namespace leaf {

TLeafGlobals &G()
{
    static TLeafGlobals globals;
    return globals;
}

QString LanguageFile() { return kit::languageFilePath(G().CurLanguage); }

QFont UserFont(const QFont &base) { return kit::FontFromSettings(G().FontName, G().FontSize, G().FontStyle, base); }

} // namespace leaf
