/*
 * Keeps the disk plug-in's shared state in one function-local static reached through G(), and
 * moves part of it to and from the platform settings store. LoadSettings fills the display, scan,
 * language and font fields, and passes a default with most reads. SaveSettings writes back only
 * AddQuery and the scan fields. LanguageFile and UserFont read the globals at call time, so they
 * follow whatever LoadSettings or later assignments left there.
 */
#include "disks/UMyVar.h"

#include "catalogs/SettingsCatalogue.h"
#include "kit/controls/FormFont.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "platform/core/Settings.h"

namespace drive {

TDriveGlobals &G()
{
    // Built on the first call and shared by every caller until the program ends; the language
    // makes that first construction happen exactly once.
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
    // This value and CurLanguage go through catalogue helpers that get no default here, unlike the
    // reads around them.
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
    // These are written whatever SaveScanParams holds; the display flags, language and font read
    // at load are not written back here.
    st.WriteBool(QStringLiteral("AddQuery"), g.Settings.AddQuery);
    st.WriteBool(QStringLiteral("ScanHidden"), g.Scan.ScanHidden);
    st.WriteBool(QStringLiteral("ScanReadOnly"), g.Scan.ScanReadOnly);
    st.WriteBool(QStringLiteral("ScanSystem"), g.Scan.ScanSystem);
    st.WriteBool(QStringLiteral("SaveScanParams"), g.Scan.SaveScanParams);
    st.WriteString(QStringLiteral("ScanMask"), g.Scan.ScanMask);
    st.WriteString(QStringLiteral("ScanDisc"), g.Scan.ScanDisc);
}

} // namespace drive
