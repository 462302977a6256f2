#pragma once
// Plug-in-wide variables of the disk catalogue: they live from the module's load to its
// unload; DestroyForm resets the window flags and frees what RunForm created.
#include <QFont>
#include <QPointer>
#include <QString>

class QProgressBar;

namespace drive {

class TDDM;
class TDataForm;
class TSprFormData;

struct TDiskSettings {
    bool DataInfo = true, DataNote = true, ShowAddDataInfo = true, AddEmpty = true;
    bool AddQuery = true;
    int DefaultDataState = -1;
    int OutDataColor = 255;
};

// What the scan window starts with and writes back.
struct TScanSettings {
    bool ScanHidden = true, ScanSystem = true, ScanReadOnly = true, SaveScanParams = true;
    QString ScanMask = QStringLiteral("*.*");
    QString ScanDisc = QStringLiteral("/");
};

struct TDriveGlobals {
    QString CurLanguage = QStringLiteral("english.lng");
    QString FontName = QStringLiteral("Arial");
    int FontSize = 8;
    int FontStyle = 0;
    TDiskSettings Settings;
    TScanSettings Scan;
    bool DataFormCreated = false;
    bool SprFormCreated = false;
    QPointer<QProgressBar> Progress;
    TDDM *DDM = nullptr;
    TDataForm *DataForm = nullptr;
    TSprFormData *SprForm = nullptr;
};

TDriveGlobals &G();

// The language file of the plug-in's forms (program folder + CurLanguage).
QString LanguageFile();
// The user font of the settings on a base font.
QFont UserFont(const QFont &base);

// Reads the plug-in's settings into the globals.
void LoadSettings();
// Writes AddQuery and the scan settings back.
void SaveSettings();

// The entry points' work (the exported functions only forward here).
void RunForm(int mode, QProgressBar *progress);
void DestroyForm();

} // namespace drive
