// The four entry points of the books catalogue module.
#include "books/Globals.h"
#include "catalogs/Catalogues.h"
#include "platform/core/PluginContract.h"

#include <QProgressBar>

// The catalogue number is written as decimal text in writeShortString's form. GetNameDLL writes
// "mDLL" followed by that number, which is "mDLL1" for books.
CATALOG_PLUGIN_EXPORT void GetTypeDLL(unsigned char *result)
{
    platform::plugin::writeShortString(result, QString::number(catalogs::kBooks));
}

CATALOG_PLUGIN_EXPORT void GetNameDLL(unsigned char *result)
{
    platform::plugin::writeShortString(result, QStringLiteral("mDLL") + QString::number(catalogs::kBooks));
}

CATALOG_PLUGIN_EXPORT void RunForm(QApplication *, QScreen *, const void *, intptr_t mode, QProgressBar *progress,
                                   TPlugRec *plugs)
{
    // The application, screen and pointer arguments are ignored; the mode is reduced by modeByte
    // and passed on.
    leaf::RunForm(platform::plugin::modeByte(mode), progress, plugs);
}

CATALOG_PLUGIN_EXPORT void DestroyForm(void) { leaf::DestroyForm(); }
