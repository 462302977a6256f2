// The plug-in's entry points that make and free its windows (declared with the globals, so that
// the globals and the windows that use them do not depend on the windows through them).
#include "disks/UMyVar.h"

#include "catalogs/Catalogues.h"
#include "disks/DataModule.h"
#include "disks/UData.h"
#include "disks/USpr.h"
#include "kit/controls/Language.h"
#include "kit/catalogue/CatalogueLife.h"

#include <QProgressBar>

namespace drive {

namespace {

kit::TCatalogueLife<TDDM, TDataForm> life()
{
    TDriveGlobals &g = G();
    kit::TCatalogueLife<TDDM, TDataForm> c(g.DDM, g.DataForm, g.DataFormCreated,
                                           catalogs::mainWindowMode(catalogs::kDisks),
                                           catalogs::referenceListMode(catalogs::kDisks));
    c.ShowReferences = [&g] { kit::ShowMadeOnce(g.SprForm, g.SprFormCreated, [] { return new TSprFormData(); }); };
    c.FreeReferences = [&g] { kit::FreeMadeOnce(g.SprForm, g.SprFormCreated); };
    c.FirstListStatement = &TDataForm::FirstListStatement;
    return c;
}

} // namespace

void RunForm(int mode, QProgressBar *progress)
{
    G().Progress = progress;
    kit::RunCatalogue(life(), mode, progress);
}

void DestroyForm() { kit::DestroyCatalogue(life()); }

} // namespace drive
