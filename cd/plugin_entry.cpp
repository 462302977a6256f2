// The four entry points of the audio catalogue module.
#include "catalogs/Catalogues.h"
#include "platform/core/PluginContract.h"
#include "cd/UMyVar.h"

#include <QProgressBar>

CATALOG_PLUGIN_EXPORT void GetTypeDLL(unsigned char *result)
{
    // The module's type is the audio catalogue's number, written as a short string into the
    // caller's buffer.
    platform::plugin::writeShortString(result, QString::number(catalogs::kAudioCd));
}

CATALOG_PLUGIN_EXPORT void GetNameDLL(unsigned char *result)
{
    // The name is "mDLL" followed by that same number.
    platform::plugin::writeShortString(result, QStringLiteral("mDLL") + QString::number(catalogs::kAudioCd));
}

CATALOG_PLUGIN_EXPORT void RunForm(QApplication *, QScreen *, const void *, intptr_t mode, QProgressBar *progress,
                                   TPlugRec *)
{
    // The pointer-sized mode is narrowed to a byte before it reaches the module; the application,
    // screen and record arguments go unused.
    disc::RunForm(platform::plugin::modeByte(mode), progress);
}

CATALOG_PLUGIN_EXPORT void DestroyForm(void) { disc::DestroyForm(); }
