#include "disks/UMyVar.h"

#include "catalogs/SettingsCatalogue.h"
#include "catalogs/Catalogues.h"
#include "disks/DataModule.h"
#include "disks/UData.h"
#include "disks/USpr.h"
#include "kit/FormFont.h"
#include "kit/Guard.h"
#include "kit/Language.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"

#include <QProgressBar>

namespace drive {

TDriveGlobals &G()
{
    static TDriveGlobals globals;
    return globals;
}

QString LanguageFile() { return kit::languageFilePath(G().CurLanguage); }

QFont UserFont(const QFont &base) { return kit::FontFromSettings(G().FontName, G().FontSize, G().FontStyle, base); }

void LoadSettings()
{
    TDriveGlobals &g = G();
    platform::Settings st;
    auto b = [&](const char *n, bool d) { return st.ReadBool(QLatin1String(n), d); };
    auto i = [&](const char *n, int d) { return st.ReadInteger(QLatin1String(n), d); };
    TDiskSettings &s = g.Settings;
    s.DataInfo = b("DataInfo", true);
    s.DataNote = b("DataNote", true);
    s.ShowAddDataInfo = b("ShowAddDataInfo", true);
    s.AddEmpty = b("AddEmpty", true);
    s.AddQuery = b("AddQuery", true);
    s.DefaultDataState = catalogs::readInteger(st, QStringLiteral("DefaultDataState"));
    s.OutDataColor = i("OutDataColor", 255);
    TScanSettings &sc = g.Scan;
    sc.ScanHidden = b("ScanHidden", true);
    sc.ScanReadOnly = b("ScanReadOnly", true);
    sc.ScanSystem = b("ScanSystem", true);
    sc.SaveScanParams = b("SaveScanParams", true);
    sc.ScanMask = st.ReadString(QStringLiteral("ScanMask"), QStringLiteral("*.*"));
    sc.ScanDisc = st.ReadString(QStringLiteral("ScanDisc"), QStringLiteral("/"));
    g.CurLanguage = catalogs::readString(st, QStringLiteral("CurLanguage"));
    g.FontName = st.ReadString(QStringLiteral("FontName"), QStringLiteral("Arial"));
    g.FontSize = i("FontSize", 8);
    g.FontStyle = i("FontStyle", 0);
}

void SaveSettings()
{
    const TDriveGlobals &g = G();
    platform::Settings st;
    st.WriteBool(QStringLiteral("AddQuery"), g.Settings.AddQuery);
    st.WriteBool(QStringLiteral("ScanHidden"), g.Scan.ScanHidden);
    st.WriteBool(QStringLiteral("ScanReadOnly"), g.Scan.ScanReadOnly);
    st.WriteBool(QStringLiteral("ScanSystem"), g.Scan.ScanSystem);
    st.WriteBool(QStringLiteral("SaveScanParams"), g.Scan.SaveScanParams);
    st.WriteString(QStringLiteral("ScanMask"), g.Scan.ScanMask);
    st.WriteString(QStringLiteral("ScanDisc"), g.Scan.ScanDisc);
}

void RunForm(int mode, QProgressBar *progress)
{
    TDriveGlobals &g = G();
    g.Progress = progress;
    kit::DropUnopened(g.DDM);
    if (!g.DDM)
        g.DDM = new TDDM(progress);
    kit::Guarded(nullptr, [&] {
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
    });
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
