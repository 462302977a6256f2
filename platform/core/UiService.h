#pragma once
// The UI service: every message box and common dialog, answered by tests through a script.
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>

class QWidget;

namespace platform {

// Every message box, question and common dialog goes through here, so that tests can answer them.
enum class MsgIcon { None, Information, Warning, Error, Question };

enum MsgButton : unsigned {
    BtnOk = 0x1,
    BtnCancel = 0x2,
    BtnYes = 0x4,
    BtnNo = 0x8,
    BtnAbort = 0x10,
    BtnRetry = 0x20,
    BtnIgnore = 0x40,
    BtnYesToAll = 0x80,
    BtnNoToAll = 0x100,
};

struct UiRequest {
    enum Kind { Message, OpenFile, OpenFiles, SaveFile, Directory, Color, Font, Text, Item };
    Kind kind = Message;
    QString title;
    QString text;        // message text or prompt
    QString dir;         // start folder or file
    QString filter;      // file dialog filter ("Text (*.txt);;CSV (*.csv)")
    QStringList items;   // for Item
    QList<int> sizes;    // for Font: the point sizes offered (empty: any)
    MsgIcon icon = MsgIcon::None;
    unsigned buttons = BtnOk;
};

struct UiAnswer {
    bool accepted = true;   // false: the dialog was cancelled
    unsigned button = BtnOk; // for messages: the button pressed
    QString text;           // file, folder, text or chosen item
    QStringList texts;      // several files
    QString selectedFilter; // the filter chosen in a file dialog
    QColor color;
    QFont font;
};

class UiService {
public:
    virtual ~UiService() = default;
    virtual UiAnswer ask(QWidget *parent, const UiRequest &request) = 0;

    // Convenience calls built on ask().
    unsigned message(QWidget *parent, const QString &text, MsgIcon icon = MsgIcon::Information,
                     unsigned buttons = BtnOk, const QString &title = QString());
    void info(QWidget *parent, const QString &text, const QString &title = QString());
    void warning(QWidget *parent, const QString &text, const QString &title = QString());
    void error(QWidget *parent, const QString &text, const QString &title = QString());
    bool confirm(QWidget *parent, const QString &text, const QString &title = QString()); // OK/Cancel
    bool yesNo(QWidget *parent, const QString &text, const QString &title = QString());
    // Empty string when cancelled.
    QString openFile(QWidget *parent, const QString &title, const QString &dir, const QString &filter,
                     QString *selectedFilter = nullptr);
    QStringList openFiles(QWidget *parent, const QString &title, const QString &dir, const QString &filter);
    QString saveFile(QWidget *parent, const QString &title, const QString &dir, const QString &filter,
                     QString *selectedFilter = nullptr);
    QString directory(QWidget *parent, const QString &title, const QString &dir);
    bool color(QWidget *parent, QColor &inOut, const QString &title = QString());
    // sizes: the point sizes offered, in this order (empty: any size).
    bool font(QWidget *parent, QFont &inOut, const QString &title = QString(), const QList<int> &sizes = {});
    bool text(QWidget *parent, const QString &title, const QString &prompt, QString &inOut);
    bool item(QWidget *parent, const QString &title, const QString &prompt, const QStringList &items,
              QString &inOut);
};

// Where a file dialog opens for the start the caller gives: an absolute folder or file as it
// is; nothing, or a bare file name or relative path (never the program's own folder), in the
// folder of the file last chosen in this run, else the user's home.
QString fileDialogStart(const QString &dir);
// A file or folder chosen in a file dialog: the next one opens in its folder.
void rememberFileDialogChoice(const QString &chosen, bool isFolder);

// The fonts the font dialog with a list of sizes offers: those for text in the Western
// alphabet (most with Cyrillic too); symbol and picture fonts are left out.
QStringList textFontFamilies();

// The real dialogs.
// The window a dialog opens over: the active modal dialog, else the active window, else parent.
QWidget *dialogOwner(QWidget *parent);

class QtUiService : public UiService {
public:
    UiAnswer ask(QWidget *parent, const UiRequest &request) override;
};

// For tests: answers from a queue (or a handler), records every request.
// With nothing queued, messages answer their first button of OK/Yes and dialogs are cancelled.
class ScriptedUiService : public UiService {
public:
    UiAnswer ask(QWidget *parent, const UiRequest &request) override;

    void push(const UiAnswer &answer) { answers.push_back(answer); }
    void pushButton(unsigned button);
    void pushText(const QString &text, const QString &selectedFilter = QString());
    void pushCancel();

    std::deque<UiAnswer> answers;
    std::function<UiAnswer(const UiRequest &)> handler; // used when the queue is empty
    QList<UiRequest> requests;
    QStringList messages() const; // texts of all Message requests so far
};

// The texts of the message boxes' buttons (one MsgButton at a time) in the user's language; an
// empty text leaves the button's own.
using ButtonTextProvider = std::function<QString(unsigned button)>;
void setButtonTextProvider(ButtonTextProvider provider);

// The service in use. Defaults to QtUiService; setUi() replaces it (not owned).
UiService &ui();
void setUi(UiService *service);

} // namespace platform
