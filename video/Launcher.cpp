// The plug-in's entry points that make and free its windows (declared with the globals, so that
// the globals and the windows that use them do not depend on the windows through them).
#include "video/UMyVar.h"

#include "catalogs/Catalogues.h"
#include "kit/controls/Language.h"
#include "kit/catalogue/CatalogueLife.h"
#include "platform/core/PluginContract.h"
#include "video/DataModule.h"
#include "video/UEditCasset.h"
#include "video/USpr.h"
#include "video/UVideo.h"

#include <QProgressBar>

namespace reel {

namespace {

kit::TCatalogueLife<TVDM, TVideoForm> life()
{
    TReelGlobals &g = G();
    kit::TCatalogueLife<TVDM, TVideoForm> c(g.VDM, g.VideoForm, g.VideoFormCreated,
                                            catalogs::mainWindowMode(catalogs::kVideo),
                                            catalogs::referenceListMode(catalogs::kVideo));
    c.MakeMain = [] {
        TVideoForm::CassetteEditor() = EditCassette;
        return new TVideoForm();
    };
    c.WithoutMain = [&g] { g.VDM->OpenList(); };
    c.ShowReferences = ShowReferenceLists;
    c.FirstListStatement = &TVideoForm::FirstListStatement;
    c.FreeReferences = DestroyReferenceLists;
    c.Teardown = [&g] { g.FilterShown = false; };
    return c;
}

} // namespace

void RunForm(int mode, QProgressBar *progress)
{
    G().Progress = progress;
    kit::RunCatalogue(life(), mode, progress);
}

void DestroyForm() { kit::DestroyCatalogue(life()); }

} // namespace reel
