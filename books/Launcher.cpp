// The plug-in's entry points that make and free its windows (declared with the globals, so that
// the globals and the windows that use them do not depend on the windows through them).
#include "books/Globals.h"

#include "books/DataModule.h"
#include "books/UBooks.h"
#include "books/USpr.h"
#include "kit/controls/Language.h"
#include "kit/reflists/RefListParts.h"
#include "catalogs/Catalogues.h"
#include "platform/core/PluginContract.h"
#include "platform/core/UiService.h"

#include <QProgressBar>

namespace leaf {

void RunForm(int mode, QProgressBar *progress, TPlugRec *plugs)
{
    TLeafGlobals &g = G();
    TAPlugs_AddRef(plugs);
    TAPlugs_Release(g.Plugs);
    g.Plugs = plugs;
    g.Progress = progress;
    kit::DropUnopened(g.BDM);
    if (!g.BDM)
        g.BDM = new TBDM(progress);
    if (!g.BDM->Opened())
        return; // the opening error has been shown; no window works without the data
    try {
        if (mode == catalogs::mainWindowMode(catalogs::kBooks)) {
            if (!g.BooksFormCreated) {
                g.BooksForm = new TBooksForm();
                g.BooksFormCreated = true;
            }
            g.BooksForm->show();
            g.BooksForm->raise();
            g.BooksForm->activateWindow();
        } else if (mode == catalogs::referenceListMode(catalogs::kBooks)) {
            TfrmSpr *spr = SprForm();
            spr->show();
            spr->raise();
            spr->activateWindow();
        }
    } catch (const std::exception &e) {
        platform::ui().error(nullptr, QString::fromUtf8(e.what()));
    }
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
    kit::CloseAndDelete(g.SprForm);
    g.SprForm = nullptr;
    if (g.BooksFormCreated && g.BooksForm) {
        g.BooksForm->close();
        delete g.BooksForm;
    }
    g.BooksForm = nullptr;
    g.BooksFormCreated = false;
    g.SprFormCreated = false;
    if (g.BDM) {
        g.BDM->Sess_book->Close();
        delete g.BDM;
        g.BDM = nullptr;
    }
    TAPlugs_Release(g.Plugs);
    g.Plugs = nullptr;
}

} // namespace leaf
