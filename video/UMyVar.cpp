/*
 * Holds the module's shared state in one static TReelGlobals reached through G(), and opens or
 * tears down its windows. RunForm makes the data module when none is left, then, by mode, shows
 * either the main list window, which is created once, or the reference lists. DestroyForm closes
 * the main window, then the reference lists, and finally the data module.
 */
#include "video/UMyVar.h"

#include "catalogs/Catalogues.h"
#include "kit/FormFont.h"
#include "kit/Guard.h"
#include "kit/Language.h"
#include "platform/core/PluginContract.h"
#include "platform/core/UiService.h"
#include "video/DataModule.h"
#include "video/UEditCasset.h"
#include "video/USpr.h"
#include "video/UVideo.h"

#include <QProgressBar>

namespace reel {

TReelGlobals &G()
{
    static TReelGlobals globals;
    return globals;
}

QString LanguageFile() { return kit::languageFilePath(G().CurLanguage); }

QFont UserFont(const QFont &base) { return kit::FontFromSettings(G().FontName, G().FontSize, G().FontStyle, base); }

void RunForm(int mode, QProgressBar *progress)
{
    TReelGlobals &g = G();
    g.Progress = progress;
    kit::DropUnopened(g.VDM);
    // A data module is made only when g.VDM is null after DropUnopened.
    if (!g.VDM)
        g.VDM = new TVDM(progress);
    kit::Guarded(nullptr, [&] {
        // For any mode other than the main window, an opened module also runs OpenList.
        if (mode != catalogs::mainWindowMode(catalogs::kVideo) && g.VDM->Opened())
            g.VDM->OpenList();
        if (mode == catalogs::mainWindowMode(catalogs::kVideo)) {
            if (!g.VDM->Opened())
                return; // the opening error has been shown
            if (!g.VideoFormCreated) {
                // The cassette editor hook is set before the first main window is made.
                TVideoForm::CassetteEditor() = EditCassette;
                g.VideoForm = new TVideoForm();
                g.VideoFormCreated = true;
            }
            g.VideoForm->show();
            g.VideoForm->raise();
            g.VideoForm->activateWindow();
        } else if (mode == catalogs::referenceListMode(catalogs::kVideo)) {
            if (!g.VDM->Opened())
                return;
            ShowReferenceLists();
        }
    });
}

void DestroyForm()
{
    TReelGlobals &g = G();
    if (g.VideoFormCreated && g.VideoForm) {
        g.VideoForm->close();
        delete g.VideoForm;
    }
    g.VideoForm = nullptr;
    g.VideoFormCreated = false;
    DestroyReferenceLists();
    g.FilterShown = false;
    // The data module goes last, after the windows that use it.
    if (g.VDM) {
        delete g.VDM;
        g.VDM = nullptr;
    }
}

} // namespace reel
