// The plug-in's entry points that make and free its windows (declared with the globals, so that
// the globals and the windows that use them do not depend on the windows through them).
#include "disks/UMyVar.h"

#include "catalogs/Catalogues.h"
#include "disks/DataModule.h"
#include "disks/UData.h"
#include "disks/USpr.h"
#include "kit/controls/Language.h"
#include "platform/core/UiService.h"

#include <QProgressBar>

namespace drive {

void RunForm(int mode, QProgressBar *progress)
{
    TDriveGlobals &g = G();
    g.Progress = progress;
    kit::DropUnopened(g.DDM);
    if (!g.DDM)
        g.DDM = new TDDM(progress);
    try {
        if (!g.DDM->Opened())
            return; // the opening error has been shown
        if (mode == catalogs::mainWindowMode(catalogs::kDisks)) {
            if (!g.DataFormCreated) {
                g.DataForm = new TDataForm();
                g.DataFormCreated = true;
            }
            g.DataForm->show();
            g.DataForm->raise();
            g.DataForm->activateWindow();
        } else if (mode == catalogs::referenceListMode(catalogs::kDisks)) {
            if (!g.SprFormCreated) {
                g.SprForm = new TSprFormData();
                g.SprFormCreated = true;
            }
            g.SprForm->show();
            g.SprForm->raise();
            g.SprForm->activateWindow();
        }
    } catch (const platform::db::EDatabaseError &e) {
        platform::ui().error(nullptr, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(nullptr, QString::fromUtf8(e.what()));
    }
}

void DestroyForm()
{
    TDriveGlobals &g = G();
    if (g.DataFormCreated && g.DataForm) {
        g.DataForm->close();
        delete g.DataForm;
    }
    if (g.SprFormCreated && g.SprForm) {
        g.SprForm->close();
        delete g.SprForm;
    }
    g.DataForm = nullptr;
    g.SprForm = nullptr;
    g.DataFormCreated = false;
    g.SprFormCreated = false;
    if (g.DDM) {
        delete g.DDM;
        g.DDM = nullptr;
    }
}

} // namespace drive
