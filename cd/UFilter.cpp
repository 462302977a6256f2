/*
 * Opens the disc list's filter window as the kit's generic filter window over the audio filter
 * table. It is set up with this plug-in's language file, user font and catalogue database, and
 * loads the parameter lists after the kit's own.
 */
#include "cd/UFilter.h"

#include "cd/DataModule.h"
#include "cd/UMyVar.h"

namespace disc {

TfrmFilter::TfrmFilter(QWidget *owner, const TCdFltRec &record)
    : kit::TFilterWindowOf<TCdFltRec>(owner, [] {
          kit::TFilterWindowSetup s{QStringLiteral("frmFilter"), QStringLiteral("CDFilter"), LanguageFile(),
                                    QStringLiteral("BFilter"), QStringLiteral("Н е   с о д е р ж и т"), G().FltrAllText,
                                    [](const QFont &f) { return UserFont(f); }};
          s.Lists = G().CDDM->Sess_cd->database();
          s.ShowsRecord = false;
          return s;
      }(), CdFilterTable(), record)
{
    Finish();
}

TfrmFilter::~TfrmFilter() = default;

void TfrmFilter::FillLists()
{
    kit::TFilterWindow::FillLists();
    TCDDM *dm = G().CDDM;
    // The parameter names and their values are read from the data module's two parameter tables
    // once the base lists are filled.
    Params.Load(*dm->tblParams, *dm->tblPValue);
}

} // namespace disc
