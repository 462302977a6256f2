// The plug-in's entry points that make and free its windows (declared with the globals, so that
// the globals and the windows that use them do not depend on the windows through them).
#include "cd/UMyVar.h"

#include "catalogs/Catalogues.h"
#include "cd/DataModule.h"
#include "cd/UCD.h"
#include "cd/USpr.h"
#include "kit/controls/Language.h"
#include "kit/catalogue/CatalogueLife.h"

#include <QProgressBar>

namespace disc {

namespace {

kit::TCatalogueLife<TCDDM, TCDForm> life()
{
    TDiscGlobals &g = G();
    kit::TCatalogueLife<TCDDM, TCDForm> c(g.CDDM, g.CDForm, g.CDFormCreated,
                                          catalogs::mainWindowMode(catalogs::kAudioCd),
                                          catalogs::referenceListMode(catalogs::kAudioCd));
    c.WithoutMain = [&g] { g.CDDM->OpenList(); };
    c.ShowReferences = ShowSprModeless;
    c.FirstListStatement = &TCDForm::FirstListStatement;
    c.FreeReferences = FreeSpr;
    c.Teardown = [&g] {
        g.FilterShown = false;
        g.SideFilter = 0;
    };
    return c;
}

} // namespace

void RunForm(int mode, QProgressBar *progress)
{
    G().Progress = progress;
    kit::RunCatalogue(life(), mode, progress);
}

void DestroyForm() { kit::DestroyCatalogue(life()); }

} // namespace disc
