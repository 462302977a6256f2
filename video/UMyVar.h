#pragma once
// Plug-in-wide variables of the video catalogue: they live from the module's load to its
// unload; DestroyForm resets only the window flags.
#include "video/VideoLogic.h"

#include <QFont>
#include <QPointer>
#include <QString>

class QProgressBar;

namespace reel {

class TVDM;
class TVideoForm;

struct TVideoSettings {
    bool VideoInfo = true, VideoContent = true, VideoNote = true, VideoPlace = true;
    bool ShowAddVideoInfo = true;
    bool AddQuery = true, AddEmpty = true, AddSprQuery = true;
    bool OutFirst = true;
    int DefaultVideoState = 1;
    int OutVideoColor = 255;
};

struct TReelGlobals {
    QString CurLanguage = QStringLiteral("english.lng");
    QString VReportPath;
    QString FontName = QStringLiteral("Arial");
    int FontSize = 8;
    int FontStyle = 0;
    TVideoSettings Settings;
    QString FltrAllText;
    bool VideoFormCreated = false;
    bool SprFormCreated = false;
    bool FilterShown = false;
    bool FilmOnlyMode = false;
    qint64 EditFilmID = 0;
    QPointer<QProgressBar> Progress;
    TVDM *VDM = nullptr;
    TVideoForm *VideoForm = nullptr;
};

TReelGlobals &G();

// The language file of the plug-in's forms (program folder + CurLanguage).
QString LanguageFile();
// The user font of the settings on a base font.
QFont UserFont(const QFont &base);

// The entry points' work (the exported functions only forward here).
void RunForm(int mode, QProgressBar *progress);
void DestroyForm();

} // namespace reel
