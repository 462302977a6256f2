// The plug-in's entry points that make and free its windows (declared with the globals, so that
// the globals and the windows that use them do not depend on the windows through them).
#include "books/Globals.h"

#include "books/DataModule.h"
#include "books/UBooks.h"
#include "books/USpr.h"
#include "catalogs/Catalogues.h"
#include "kit/controls/Language.h"
#include "kit/catalogue/CatalogueLife.h"
#include "kit/editors/PostEdits.h"
#include "kit/reflists/RefListParts.h"
#include "platform/core/PluginContract.h"

#include <QProgressBar>

namespace leaf {

namespace {

kit::TCatalogueLife<TBDM, TBooksForm> life()
{
    TLeafGlobals &g = G();
    kit::TCatalogueLife<TBDM, TBooksForm> c(g.BDM, g.BooksForm, g.BooksFormCreated,
                                            catalogs::mainWindowMode(catalogs::kBooks),
                                            catalogs::referenceListMode(catalogs::kBooks));
    c.ShowReferences = [] { kit::BringToFront(SprForm()); };
    c.FirstListStatement = &TBooksForm::FirstListStatement;
    c.FreeReferences = [&g] {
        kit::CloseAndDelete(g.SprForm);
        g.SprForm = nullptr;
        g.SprFormCreated = false;
    };
    c.Teardown = [&g] {
        if (g.BDM)
            g.BDM->Sess_book->Close();
    };
    return c;
}

} // namespace

void RunForm(int mode, QProgressBar *progress, TPlugRec *plugs)
{
    TLeafGlobals &g = G();
    TAPlugs_AddRef(plugs);
    TAPlugs_Release(g.Plugs);
    g.Plugs = plugs;
    g.Progress = progress;
    kit::RunCatalogue(life(), mode, progress);
}

TfrmSpr *SprForm()
{
    TLeafGlobals &g = G();
    if (!g.SprForm)
        g.SprForm = new TfrmSpr();
    return g.SprForm;
}

void DestroyForm()
{
    TLeafGlobals &g = G();
    kit::DestroyCatalogue(life());
    TAPlugs_Release(g.Plugs);
    g.Plugs = nullptr;
}

} // namespace leaf
