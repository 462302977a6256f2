#include "cd/UMyVar.h"

#include "kit/FormFont.h"
#include "kit/Language.h"

namespace disc {

TDiscGlobals &G()
{
    static TDiscGlobals globals;
    return globals;
}

QString LanguageFile() { return kit::languageFilePath(G().CurLanguage); }

QFont UserFont(const QFont &base) { return kit::FontFromSettings(G().FontName, G().FontSize, G().FontStyle, base); }

} // namespace disc
