// Start-up as the user waits for it: from launching the program `catalog` to its main window
// mapped on the X display, with four catalogues of 100,000 records beside the same with four empty
// catalogues. Each set has settings, data and runtime folders of its own. Then what grows with the
// catalogues: the check of each catalogue (its index rebuild) timed on its own in this process on
// both sets, and the whole-file integrity check that start-up no longer runs.
//
// Runs under a window manager, as a user's desktop does: the program's window is then found
// reparented into the manager's frame and counts as shown once it can be seen (its frame mapped).
// Uses $DISPLAY when a window manager runs on it, else an Xvfb with openbox of its own.
#include "bench/CatalogueFill.h"
#include "bench/CoreSpeeds.h"
#include "catalogs/Catalogues.h"
#include "host/schema/DatabaseCheck.h"
#include "host/schema/TableBuilder.h"
#include "platform/core/Paths.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/db/Aliases.h"
#include "platform/db/Connection.h"
#include "fixtures/PrivateFolders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QThread>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

const QString kProgram = QStringLiteral(CATALOG_BIN_DIR "/catalog");

// The folders of one set of catalogues.
struct Set {
    QString name;
    QString root;
    QString dataFolder(int n) const
    {
        return root + QStringLiteral("/data/") + QLatin1String(catalogs::catalogueInfo(n).folder);
    }
};

Set makeSet(const QString &name)
{
    const QString root = testfixture::privateFolders() + QLatin1Char('/') + name;
    for (const char *sub : {"config", "data", "home", "runtime"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                  | QFileDevice::ExeOwner);
    return {name, root};
}

xcb_atom_t atom(xcb_connection_t *c, const char *name);

// Whether a window manager runs on the display (it names its check window on the root window).
bool managed(const QString &display)
{
    xcb_connection_t *c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    bool yes = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr);
        yes = r && xcb_get_property_value_length(r) >= 4;
        free(r);
    }
    xcb_disconnect(c);
    return yes;
}

// An X display with a window manager to watch: $DISPLAY when it has one, or an Xvfb with openbox
// started here.
class XDisplay {
public:
    XDisplay()
    {
        name = QString::fromLocal8Bit(qgetenv("DISPLAY"));
        if (!name.isEmpty() && managed(name))
            return;
        name.clear();
        for (int n = 150; n < 250 && name.isEmpty(); ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
                || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"),
                                                  QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                                  QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_xvfb.waitForStarted())
                return;
            for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++i)
                QThread::msleep(50);
            if (m_xvfb.state() == QProcess::Running)
                name = QStringLiteral(":%1").arg(n);
        }
        if (name.isEmpty())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name);
        m_wm.setProcessEnvironment(env);
        m_wm.setStandardOutputFile(QProcess::nullDevice());
        m_wm.setStandardErrorFile(QProcess::nullDevice());
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        m_wm.waitForStarted();
        for (int i = 0; i < 200 && m_wm.state() == QProcess::Running && !managed(name); ++i)
            QThread::msleep(50);
        if (!managed(name)) {
            std::fprintf(stderr, "openbox did not start on %s (apt-get install openbox)\n", qPrintable(name));
            name.clear();
        }
    }
    ~XDisplay()
    {
        for (QProcess *p : {&m_wm, &m_xvfb})
            if (p->state() == QProcess::Running) {
                p->terminate();
                p->waitForFinished(5000);
            }
    }
    QString name;

private:
    QProcess m_xvfb;
    QProcess m_wm;
};

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// The first window type of a window (_NET_WM_WINDOW_TYPE), none when it has none.
xcb_atom_t windowType(xcb_connection_t *c, xcb_window_t w, xcb_atom_t typeAtom)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, typeAtom, XCB_ATOM_ATOM, 0, 1), nullptr);
    xcb_atom_t t = XCB_ATOM_NONE;
    if (r && xcb_get_property_value_length(r) >= 4)
        t = *static_cast<xcb_atom_t *>(xcb_get_property_value(r));
    free(r);
    return t;
}

// Whether w is a normal window (the main window; the splash and message boxes are of other types,
// the manager's frames have none) that can be seen: mapped, and its frame too.
bool shownNormal(xcb_connection_t *c, xcb_window_t w, xcb_atom_t typeAtom, xcb_atom_t normal)
{
    xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = a && !a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return viewable && windowType(c, w, typeAtom) == normal;
}

// Seconds from launching the program on the set until a normal top-level window (its main
// window) can be seen; -1 when it never can. The window manager moves each top-level window into
// a frame of its own, so the program's windows are watched from their making, where they are.
double launchToMainWindow(const Set &set, const QString &display)
{
    xcb_connection_t *c = nullptr;
    for (int attempt = 0; attempt < 20; ++attempt) {
        c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (!xcb_connection_has_error(c))
            break;
        std::fprintf(stderr, "cannot open the display %s (error %d), trying again\n", qPrintable(display),
                     xcb_connection_has_error(c));
        xcb_disconnect(c);
        c = nullptr;
        QThread::msleep(250);
    }
    if (!c)
        return -1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t typeAtom = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_flush(c);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("CATALOG_CONFIG_DIR"), set.root + QStringLiteral("/config"));
    env.insert(QStringLiteral("CATALOG_DATA_DIR"), set.root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), set.root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), set.root + QStringLiteral("/data"));
    env.insert(QStringLiteral("HOME"), set.root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), set.root + QStringLiteral("/runtime"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());

    QElapsedTimer timer;
    timer.start();
    program.start(kProgram, {});
    double shown = -1;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    std::vector<xcb_window_t> made; // the top-level windows made since the launch
    while (shown < 0 && timer.elapsed() < 120000 && program.state() != QProcess::NotRunning) {
        bool mapped = false;
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            const int type = e->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *m = reinterpret_cast<xcb_create_notify_event_t *>(e);
                if (!m->override_redirect) {
                    // Its own map is heard of wherever the window manager puts it.
                    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                    xcb_change_window_attributes(c, m->window, XCB_CW_EVENT_MASK, &structure);
                    made.push_back(m->window);
                    mapped = true; // it may have been mapped before it was watched
                }
            } else if (type == XCB_MAP_NOTIFY || type == XCB_REPARENT_NOTIFY) {
                mapped = true;
            }
            free(e);
        }
        if (mapped) {
            const double at = double(timer.nsecsElapsed()) / 1e9;
            for (xcb_window_t w : made)
                if (shownNormal(c, w, typeAtom, normal)) {
                    shown = at;
                    break;
                }
        }
        if (shown < 0)
            poll(&pfd, 1, 20);
    }
    if (shown < 0)
        std::fprintf(stderr, "%s: no main window (program state %d)\n", qPrintable(set.name), int(program.state()));
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    xcb_disconnect(c);
    return shown;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

double seconds(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e9;
}

// The catalogues of a set reached through their aliases in this process.
void pointAliasesAt(const Set &set)
{
    for (int n = 1; n <= catalogs::kCatalogueCount; ++n)
        platform::db::setAliasFolder(catalogs::catalogueAlias(n), set.dataFolder(n));
}

double quickCheckSeconds(const QString &file)
{
    const QString name = QStringLiteral("bench-quick-check");
    double took = 0;
    {
        QSqlDatabase db = platform::db::openConnection(file, name, false);
        host::TableBuilder builder(db);
        took = seconds([&] { builder.quickCheck(); });
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return took;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // this process shows nothing; the program it starts does
    QApplication app(argc, argv);
    platform::ScriptedUiService ui;
    platform::setUi(&ui);
    if (!QFile::exists(kProgram)) {
        std::fprintf(stderr, "%s not built\n", qPrintable(kProgram));
        return 1;
    }
    XDisplay display;
    if (display.name.isEmpty()) {
        std::fprintf(stderr, "no X display: set DISPLAY or install Xvfb\n");
        return 1;
    }
    const Set empty = makeSet(QStringLiteral("empty"));
    const Set full = makeSet(QStringLiteral("full"));

    // The first start of each set makes its settings and its four empty catalogues.
    for (const Set *s : {&empty, &full})
        if (launchToMainWindow(*s, display.name) < 0)
            return 1;
    platform::setProgramDir(QStringLiteral(CATALOG_BIN_DIR));
    pointAliasesAt(full);
    const std::function<void(const QString &)> fills[] = {bench::fill::books, bench::fill::video, bench::fill::audio,
                                                          bench::fill::disks};
    for (int n = 1; n <= catalogs::kCatalogueCount; ++n)
        fills[n - 1](catalogs::catalogueAlias(n));
    // One start on the filled catalogues before timing, as for the empty ones.
    launchToMainWindow(full, display.name);

    bench::printCoreSpeeds("before the starts");
    std::vector<double> withEmpty, withFull;
    for (int i = 0; i < 3; ++i) {
        withEmpty.push_back(launchToMainWindow(empty, display.name));
        withFull.push_back(launchToMainWindow(full, display.name));
    }
    bench::printCoreSpeeds("after the starts");
    const double e = median(withEmpty), f = median(withFull);
    std::printf("bench startup: ours %.4f s, reference %.4f s, ratio %.2f (launch to main window shown under a "
                "window manager, four catalogues of 100,000 records beside four empty ones; median of three "
                "alternating starts)\n",
                f, e, e > 0 ? f / e : 0.0);
    std::printf("startup grows by %.4f s with the catalogues' size\n", f - e);

    // The same with the check switched off in both sets' settings: what grows besides the check.
    auto checkOnLoad = [](const Set &set, bool on) {
        platform::RegistryStore store(set.root + QStringLiteral("/config/registry.reg"));
        platform::Settings settings(&store);
        for (int n = 1; n <= catalogs::kCatalogueCount; ++n)
            settings.WriteBool(QLatin1String(catalogs::catalogueInfo(n).checkOnLoad), on);
    };
    checkOnLoad(empty, false);
    checkOnLoad(full, false);
    std::vector<double> uncheckedEmpty, uncheckedFull;
    for (int i = 0; i < 3; ++i) {
        uncheckedEmpty.push_back(launchToMainWindow(empty, display.name));
        uncheckedFull.push_back(launchToMainWindow(full, display.name));
    }
    checkOnLoad(empty, true);
    checkOnLoad(full, true);
    const double ue = median(uncheckedEmpty), uf = median(uncheckedFull);
    std::printf("bench startup_without_check: ours %.4f s, reference %.4f s, ratio %.2f (the same with the check "
                "switched off in the settings: what grows besides the check)\n",
                uf, ue, ue > 0 ? uf / ue : 0.0);

    // What grows: each catalogue's check as start-up runs it, on both sets.
    double checks = 0;
    for (int n = 1; n <= catalogs::kCatalogueCount; ++n) {
        const catalogs::CatalogueInfo &c = catalogs::catalogueInfo(n);
        const QString alias = catalogs::catalogueAlias(n);
        double took[2] = {1e9, 1e9};
        const Set *sets[2] = {&full, &empty};
        for (int k = 0; k < 3; ++k)
            for (int s = 0; s < 2; ++s) {
                platform::db::setAliasFolder(alias, sets[s]->dataFolder(n));
                took[s] = std::min(took[s], seconds([&] { host::CheckDatabase(QLatin1String(c.schemaFile), alias, false, false); }));
            }
        checks += took[0] - took[1];
        const double quick = quickCheckSeconds(full.dataFolder(n) + QStringLiteral("/catalog.db"));
        std::printf("startup grows: check of %s (index rebuild) %.4f s at 100,000 records, %.4f s empty; "
                    "the whole-file integrity check it no longer runs at start-up would add %.4f s\n",
                    c.alias, took[0], took[1], quick);
    }
    std::printf("startup grows: the four checks take %.4f s one after another; start-up runs them side by side, "
                "each from the moment its plug-in is found, so they add at most the longest beyond the "
                "plug-ins' loading (here %.4f s)\n",
                checks, f - e);
    std::fflush(stdout);
    platform::setUi(nullptr);
    return 0;
}
