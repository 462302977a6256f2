// The plug-in's entry points that make and free its windows (declared with the globals, so that
// the globals and the windows that use them do not depend on the windows through them).
#include "video/UMyVar.h"

#include "catalogs/Catalogues.h"
#include "kit/controls/Language.h"
#include "platform/core/PluginContract.h"
#include "platform/core/UiService.h"
#include "video/DataModule.h"
#include "video/UEditCasset.h"
#include "video/USpr.h"
#include "video/UVideo.h"

#include <QProgressBar>

namespace reel {

void RunForm(int mode, QProgressBar *progress)
{
    TReelGlobals &g = G();
    g.Progress = progress;
    kit::DropUnopened(g.VDM);
    if (!g.VDM)
        g.VDM = new TVDM(progress);
    try {
        if (mode != catalogs::mainWindowMode(catalogs::kVideo) && g.VDM->Opened())
            g.VDM->OpenList();
        if (mode == catalogs::mainWindowMode(catalogs::kVideo)) {
            if (!g.VDM->Opened())
                return; // the opening error has been shown
            if (!g.VideoFormCreated) {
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
    } catch (const platform::db::EDatabaseError &e) {
        platform::ui().error(nullptr, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(nullptr, QString::fromUtf8(e.what()));
    }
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
    if (g.VDM) {
        delete g.VDM;
        g.VDM = nullptr;
    }
}

} // namespace reel
