#include "cd/UMyVar.h"

#include "catalogs/Catalogues.h"
#include "cd/DataModule.h"
#include "cd/UCD.h"
#include "cd/USpr.h"
#include "kit/FormFont.h"
#include "kit/Guard.h"
#include "kit/Language.h"
#include "platform/core/UiService.h"

#include <QProgressBar>

namespace disc {

TDiscGlobals &G()
{
    static TDiscGlobals globals;
    return globals;
}

QString LanguageFile() { return kit::languageFilePath(G().CurLanguage); }

QFont UserFont(const QFont &base) { return kit::FontFromSettings(G().FontName, G().FontSize, G().FontStyle, base); }

void RunForm(int mode, QProgressBar *progress)
{
    TDiscGlobals &g = G();
    g.Progress = progress;
    kit::DropUnopened(g.CDDM);
    if (!g.CDDM)
        g.CDDM = new TCDDM(progress);
    kit::Guarded(nullptr, [&] {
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
    });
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
