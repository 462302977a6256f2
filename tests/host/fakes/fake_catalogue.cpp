// A stand-in catalogue plug-in: a data module of FAKE_COMPONENTS components and two windows.
// It writes what happens into the dynamic property "fakeLog" of the program's application
// object, which outlives the library.
#include "catalogs/Catalogues.h"
#include "platform/core/PluginContract.h"

#include <QApplication>
#include <QProgressBar>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#ifndef FAKE_COMPONENTS
#define FAKE_COMPONENTS 5
#endif

namespace {

int g_runs = 0; // per load: a reload must start again at 0
QObject *g_dataModule = nullptr;
QWidget *g_mainWindow = nullptr;
QWidget *g_listWindow = nullptr;
[[maybe_unused]] QProgressBar *g_progress = nullptr;
TPlugRec *g_plugs = nullptr;

void log(const QString &entry)
{
    // A deep copy: literal text lives in this library and goes when it is unloaded.
    const QString copy(entry.constData(), entry.size());
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty("fakeLog", app->property("fakeLog").toStringList() << copy);
}

int myNumber()
{
    return catalogs::catalogueNumber(QStringLiteral(FAKE_TYPE));
}

[[maybe_unused]] QWidget *showWindow(QWidget *&window, const char *kind)
{
    if (!window) {
        window = new QWidget;
        window->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(myNumber()));
        log(QStringLiteral("create %1").arg(window->objectName()));
    }
    window->show();
    return window;
}

} // namespace

#ifndef FAKE_NO_GETTYPE
CATALOG_PLUGIN_EXPORT void GetTypeDLL(unsigned char *result)
{
    platform::plugin::writeShortString(result, QStringLiteral(FAKE_TYPE));
}
#endif

CATALOG_PLUGIN_EXPORT void GetNameDLL(unsigned char *result)
{
    platform::plugin::writeShortString(result, QStringLiteral("mDLL") + QStringLiteral(FAKE_TYPE));
}

#ifndef FAKE_NO_RUNFORM
CATALOG_PLUGIN_EXPORT void RunForm(QApplication *, QScreen *, const void *, intptr_t mode, QProgressBar *progress,
                                   TPlugRec *plugs)
{
    ++g_runs;
    g_progress = progress;
    const int m = platform::plugin::modeByte(mode);
    log(QStringLiteral("run %1 #%2 plugs %3").arg(m).arg(g_runs).arg(TAPlugs_Count(plugs)));
    if (myNumber() == 1 && !g_plugs) {
        g_plugs = plugs; // kept for the converters until DestroyForm
        TAPlugs_AddRef(g_plugs);
    }
    if (!g_dataModule) {
        g_dataModule = new QObject;
        for (int i = 0; i < FAKE_COMPONENTS; ++i)
            new QObject(g_dataModule);
        platform::plugin::runProgressProtocol(g_progress, FAKE_COMPONENTS,
                                              [](int i) { log(QStringLiteral("open %1").arg(i)); });
        log(QStringLiteral("data module"));
    }
    const int n = myNumber();
    if (m == catalogs::mainWindowMode(n))
        showWindow(g_mainWindow, "FakeMain");
    else if (m == catalogs::referenceListMode(n))
        showWindow(g_listWindow, "FakeList");
}
#endif

CATALOG_PLUGIN_EXPORT void DestroyForm()
{
    log(QStringLiteral("destroy"));
    delete g_mainWindow;
    g_mainWindow = nullptr;
    delete g_listWindow;
    g_listWindow = nullptr;
    delete g_dataModule;
    g_dataModule = nullptr;
    TAPlugs_Release(g_plugs);
    g_plugs = nullptr;
}

// For the tests only: how many RunForm calls this load of the library has seen.
CATALOG_PLUGIN_EXPORT int FakeRunCount()
{
    return g_runs;
}
