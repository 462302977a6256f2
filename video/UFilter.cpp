/*
 * Sets up the video filter window: a lambda builds the kit's setup (names, language file, font,
 * lists database), and FillLists adds the parameter lists after the kit's own.
 */
#include "video/UFilter.h"

#include "video/DataModule.h"
#include "video/UMyVar.h"

namespace reel {

TfrmFilterV::TfrmFilterV(QWidget *owner, const TVideoFltRec &record)
    : kit::TFilterWindowOf<TVideoFltRec>(owner, [] {
          kit::TFilterWindowSetup s{QStringLiteral("frmFilterV"), QStringLiteral("VideoFilter"), LanguageFile(),
                                    QStringLiteral("VFilter"), QStringLiteral("Н е   с о д е р ж и т"), G().FltrAllText,
                                    [](const QFont &f) { return UserFont(f); }, true,
                                    kit::TFilterWindowSetup::TClear::ApplyAndClose};
          s.Lists = G().VDM->Sess_video->database();
          return s;
      }(), VideoFilterTable(), record)
{
    Finish();
}

TfrmFilterV::~TfrmFilterV() = default;

void TfrmFilterV::FillLists()
{
    kit::TFilterWindow::FillLists();
    TVDM *dm = G().VDM;
    // Params is loaded from the parameter and value tables after the base lists are filled.
    Params.Load(*dm->tblParams, *dm->tblParamValue);
}

} // namespace reel
