#pragma once
// The program's help file, the help contexts of windows and the F1 key.
#include <QString>
#include <QUrl>

#include <functional>

class QObject;
class QWidget;

namespace platform {

// The program's help: "Catalog.html" in the program folder, one anchor "hc<context>" per help
// context. A window (or a page of one) names its context with setHelpContext(); F1 anywhere in
// it opens the help at the nearest context found from the focused widget outwards, or at the
// start of the file when there is none.

inline constexpr const char *kHelpFileName = "Catalog.html";

void setHelpContext(QWidget *widget, int context);
// The context of the widget or of its nearest parent that has one; 0 when none has.
int helpContextOf(const QWidget *widget);

QString helpFilePath();
// The file URL of the help, at the anchor of the context (none for 0).
QUrl helpUrl(int context);

// Opens the help at the context. A missing help file is an error message ("File Not Found - "
// and the path) through the UI service. Returns true when the help was handed to the viewer.
bool showHelp(QWidget *parent, int context);

// Who opens the URL: the desktop's default viewer unless replaced (tests). An empty function
// restores the default.
void setHelpOpener(std::function<bool(const QUrl &)> opener);

// Makes F1 open the help in every window of the application (installed once, on the
// application object).
void installHelpKey();

} // namespace platform
