#pragma once
// Plug-in-wide variables of the books catalogue: they live from the module's load to its unload.
#include "books/BooksLogic.h"
#include "platform/core/UtilityPlugins.h"

#include <QFont>
#include <QPointer>
#include <QString>

class QProgressBar;

namespace leaf {

class TBDM;
class TBooksForm;
class TfrmSpr;

struct TBookSettings {
    bool BookInfo = true, BookContent = true, BookNote = true, BookPlace = true;
    bool ShowAddBookInfo = true;
    bool AddSprQuery = true, AddQuery = true, AddEmpty = true;
    int DefaultBookState = -1;
    QString ExlibImageType;
    int OutBookColor = 255;
    int BookCollectAuthors = 2;
    QString BookCollectAuthorStr;
    bool OutFirst = true;
    int RememberBook = 0;
    QString DefFormats, DefBinding, DefCondition, DefPubPlace, DefPubOrg, DefLanguages;
    QString BookFiles = QStringLiteral(".");
    QString BookReader;
};

struct TLeafGlobals {
    QString CurLanguage = QStringLiteral("english.lng");
    QString BReportPath;
    QString FontName = QStringLiteral("Arial");
    int FontSize = 8;
    int FontStyle = 0;
    bool MainDefault = true;
    bool FromLists = false;
    TPlugRec *Plugs = nullptr; // one reference held while set
    QPointer<QProgressBar> Progress;
    bool BooksFormCreated = false;
    bool SprFormCreated = false;
    TfrmSpr *SprForm = nullptr;
    TBDM *BDM = nullptr;
    TBooksForm *BooksForm = nullptr;
    TBookSettings Settings;
    QString FltrAllText;
    bool FilterShown = false;
    bool NewBookMode = false;
    int ContentAuthorWidth = 0; // the works grid's author column, as last set in a book card
};

TLeafGlobals &G();

// The language file of the plug-in's forms (program folder + CurLanguage).
QString LanguageFile();
// The user font of the settings on a base font.
QFont UserFont(const QFont &base);

// The entry points' work (the exported functions only forward here).
void RunForm(int mode, QProgressBar *progress, TPlugRec *plugs);
void DestroyForm();

// The reference lists, created on first use and kept for the launch cycle.
TfrmSpr *SprForm();

} // namespace leaf
