// The plug-in's entry points that make and free its windows (declared with the globals, so that
// the globals and the windows that use them do not depend on the windows through them).
#include "cd/UMyVar.h"

#include "catalogs/Catalogues.h"
#include "cd/DataModule.h"
#include "cd/UCD.h"
#include "cd/USpr.h"
#include "kit/controls/Language.h"
#include "platform/core/UiService.h"

#include <QProgressBar>

namespace disc {

void RunForm(int mode, QProgressBar *progress)
{
    TDiscGlobals &g = G();
    g.Progress = progress;
    kit::DropUnopened(g.CDDM);
    if (!g.CDDM)
        g.CDDM = new TCDDM(progress);
    try {
        if (mode != catalogs::mainWindowMode(catalogs::kAudioCd) && g.CDDM->Opened())
            g.CDDM->OpenList();
        if (mode == catalogs::mainWindowMode(catalogs::kAudioCd)) {
            if (!g.CDDM->Opened())
                return; // the opening error has been shown
            if (!g.CDFormCreated) {
                g.CDForm = new TCDForm();
                g.CDFormCreated = true;
            }
            g.CDForm->show();
            g.CDForm->raise();
            g.CDForm->activateWindow();
        } else if (mode == catalogs::referenceListMode(catalogs::kAudioCd)) {
            if (g.CDDM->Opened())
                ShowSprModeless();
        }
    } catch (const platform::db::EDatabaseError &e) {
        platform::ui().error(nullptr, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(nullptr, QString::fromUtf8(e.what()));
    }
}

void DestroyForm()
{
    TDiscGlobals &g = G();
    if (g.CDFormCreated && g.CDForm) {
        g.CDForm->close();
        delete g.CDForm;
    }
    g.CDForm = nullptr;
    g.CDFormCreated = false;
    FreeSpr();
    g.FilterShown = false;
    g.SideFilter = 0;
    if (g.CDDM) {
        delete g.CDDM;
        g.CDDM = nullptr;
    }
}

} // namespace disc
