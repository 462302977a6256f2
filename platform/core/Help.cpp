/*
 * Stores help context numbers on widgets as a dynamic property and turns a context into a file URL
 * with an anchor. That URL is opened through a replaceable opener or the desktop. One
 * application-wide event filter turns an unmodified F1 into showHelp, using the nearest context up
 * the widget's parent chain.
 */
#include "platform/core/Help.h"

#include "platform/core/Paths.h"
#include "platform/core/UiService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>

namespace platform {
namespace {

const char *const ContextProperty = "HelpContext";

std::function<bool(const QUrl &)> &opener()
{
    // There is one opener for the process. It stays empty until setHelpOpener is called, and while
    // empty showHelp uses QDesktopServices.
    static std::function<bool(const QUrl &)> open;
    return open;
}

// F1 in any window: the help at the focused widget's context.
class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        try {
            showHelp(widget->window(), helpContextOf(widget));
        } catch (...) {
            // never out of an event handler
        }
        // F1 is consumed even when opening failed, so the widget itself never receives it.
        return true;
    }
};

} // namespace

void setHelpContext(QWidget *widget, int context)
{
    if (widget)
        widget->setProperty(ContextProperty, context);
}

int helpContextOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const int context = w->property(ContextProperty).toInt();
        // A missing property converts to 0, which means no context, so the search goes on to the
        // parent.
        if (context > 0)
            return context;
    }
    return 0;
}

QString helpFilePath()
{
    return joinPath(programDir(), QLatin1String(kHelpFileName));
}

QUrl helpUrl(int context)
{
    QUrl url = QUrl::fromLocalFile(helpFilePath());
    // For context 12 the URL ends in "#hc12"; 0 and negative numbers give the bare file.
    if (context > 0)
        url.setFragment(QStringLiteral("hc%1").arg(context));
    return url;
}

bool showHelp(QWidget *parent, int context)
{
    const QString file = helpFilePath();
    if (!QFileInfo(file).isFile()) {
        ui().error(parent, QStringLiteral("File Not Found - ") + file);
        return false;
    }
    const QUrl url = helpUrl(context);
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

void setHelpOpener(std::function<bool(const QUrl &)> open)
{
    opener() = std::move(open);
}

void installHelpKey()
{
    const QString name = QStringLiteral("platformHelpKey");
    // The filter is looked up by object name among the application's direct children, so repeated
    // calls install it only once.
    if (!qApp || qApp->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new HelpKeyFilter(qApp);
    filter->setObjectName(name);
    qApp->installEventFilter(filter);
}

} // namespace platform
