// The four entry points of the disk catalogue module.
#include "catalogs/Catalogues.h"
#include "platform/core/PluginContract.h"
#include "disks/UMyVar.h"

#include <QProgressBar>

CATALOG_PLUGIN_EXPORT void GetTypeDLL(unsigned char *result)
{
    // The type is the decimal text of catalogs::kDisks, written in the host's short-string form.
    platform::plugin::writeShortString(result, QString::number(catalogs::kDisks));
}

CATALOG_PLUGIN_EXPORT void GetNameDLL(unsigned char *result)
{
    // The name is "mDLL" followed by that same number.
    platform::plugin::writeShortString(result, QStringLiteral("mDLL") + QString::number(catalogs::kDisks));
}

CATALOG_PLUGIN_EXPORT void RunForm(QApplication *, QScreen *, const void *, intptr_t mode, QProgressBar *progress,
                                   TPlugRec *)
{
    // Only the mode byte and the progress bar reach the module's RunForm.
    drive::RunForm(platform::plugin::modeByte(mode), progress);
}

CATALOG_PLUGIN_EXPORT void DestroyForm(void) { drive::DestroyForm(); }
