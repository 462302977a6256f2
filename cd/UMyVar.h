#pragma once
// Plug-in-wide variables of the audio catalogue: they live from the module's load to its
// unload; DestroyForm resets only the window flags.
#include "cd/CdLogic.h"

#include <QFont>
#include <QPointer>
#include <QString>

class QProgressBar;

namespace disc {

class TCDDM;
class TCDForm;

struct TCdSettings {
    bool CDInfo = true, CDContent = true, CDNote = true, ShowAddCDInfo = true;
    bool AddQuery = true, AddEmpty = true, AddSprQuery = true;
    bool OutFirst = true;
    bool UseProxy = false, UseProxyAut = false;
    int DefaultCDState = 1;
    int OutAudioColor = 255;
    int CDDBProt = 1;
    QString CDDBServer, CDDBPort, HTTPPort, CGIPath, ProxyServer, ProxyPort, ProxyUser;
};

struct TDiscGlobals {
    QString CurLanguage = QStringLiteral("russian.lng");
    QString CReportPath;
    QString FontName = QStringLiteral("Arial");
    int FontSize = 8;
    int FontStyle = 0;
    TCdSettings Settings;
    QString FltrAllText;
    bool CDFormCreated = false;
    bool SprFormCreated = false;
    bool FilterShown = false;
    // Hand-over to the song editor.
    qint64 EditSongID = 0;
    bool FromLists = false;
    // The song picker's band: the one it opens on, the one chosen, and its typed filter.
    qint64 PickerBandID = 0;
    qint64 CurBandID = 0;
    QString TypedFilter;
    int TypedColumn = 0;
    bool PosFormOpen = false;
    // The side the track list shows (0 both, 1 or 2), set by the disc editor's side selector.
    int SideFilter = 0;
    QPointer<QProgressBar> Progress;
    TCDDM *CDDM = nullptr;
    TCDForm *CDForm = nullptr;
};

TDiscGlobals &G();

// The language file of the plug-in's forms (program folder + CurLanguage).
QString LanguageFile();
// The user font of the settings on a base font.
QFont UserFont(const QFont &base);

// The entry points' work (the exported functions only forward here).
void RunForm(int mode, QProgressBar *progress);
void DestroyForm();

} // namespace disc
