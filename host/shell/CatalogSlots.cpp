/*
 * Keeps one slot per catalogue number. discover loads each pln_*.so only long enough to ask
 * GetTypeDLL for its number, then marks that slot found (Handle -1). launch loads the library for
 * good on first use and calls RunForm. CloseCatalogs calls DestroyForm of each held library and
 * may unload it, which sets Handle back to -1. Loaded only ever becomes true.
 */
#include "host/shell/CatalogSlots.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>

#include <stdexcept>

namespace host {

using namespace platform::plugin;

TCatalogSlots::TCatalogSlots() = default;

TCatalogSlots::~TCatalogSlots()
{
    CloseCatalogs(true);
}

int TCatalogSlots::discover(const QString &dir, const DiscoveryHooks &hooks)
{
    // Libraries are closed and unloaded before the slots are cleared, because a Handle of 0 would
    // make CloseCatalogs pass over a held library.
    CloseCatalogs(true);
    for (TLibs &s : m_slots) {
        s.FileName.clear();
        s.Handle = 0;
        s.Loaded = false;
    }
    m_dir = QDir(dir).absolutePath();
    const QFileInfoList files =
        QDir(m_dir).entryInfoList({QStringLiteral("pln_*.so")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        if (hooks.beforeEach)
            hooks.beforeEach();
        QString why;
        int n = 0;
        QLibrary lib(file.absoluteFilePath());
        if (!lib.load()) {
            why = lib.errorString();
        } else {
            if (auto getType = reinterpret_cast<TGetTypeDLL>(lib.resolve(kGetTypeDLL))) {
                // A zeroed buffer one byte longer than kShortStringSize, which the plug-in fills
                // and readShortString reads back.
                unsigned char answer[kShortStringSize + 1] = {};
                getType(answer);
                const QString text = readShortString(answer);
                n = catalogs::catalogueNumber(text);
                if (!n)
                    why = QStringLiteral("catalogue number \"%1\" is not 1 to 4").arg(text);
            } else {
                why = QStringLiteral("no GetTypeDLL");
            }
            lib.unload();
        }
        // n stays 0 after a load failure, a missing GetTypeDLL or an unknown number; such files
        // only reach the skipped hook.
        if (n) {
            TLibs &s = m_slots[n - 1];
            s.FileName = file.fileName();
            s.Handle = -1;
            s.Loaded = false;
            if (hooks.found)
                hooks.found(n);
        } else if (hooks.skipped) {
            hooks.skipped(file.fileName(), why);
        }
        if (hooks.afterEach)
            hooks.afterEach();
    }
    return int(files.size());
}

int TCatalogSlots::slotOfAction(int tag, bool referenceList)
{
    // Example: main-window tag 4 gives 4 % 3 == 1, so slot (4+2)/3 = 2. Reference-list tag 6 gives
    // slot 6/3 = 2. Tag 5 gives 0 either way.
    const int n = referenceList ? (tag % 3 == 0 ? tag / 3 : 0) : (tag % 3 == 1 ? (tag + 2) / 3 : 0);
    return valid(n) ? n : 0;
}

void TCatalogSlots::launch(int n, int mode, QProgressBar *progress, TPlugRec *plugs)
{
    if (!isFound(n))
        throw std::runtime_error(QStringLiteral("No catalogue plug-in for number %1").arg(n).toStdString());
    TLibs &s = m_slots[n - 1];
    // -1 means found but not held; a held library (Handle 1) is reused without being loaded again.
    if (s.Handle < 0) {
        auto lib = std::make_unique<QLibrary>(QDir(m_dir).absoluteFilePath(s.FileName));
        if (!lib->load())
            throw std::runtime_error(lib->errorString().toStdString());
        if (!lib->resolve(kRunForm) || !lib->resolve(kDestroyForm)) {
            // The library is unloaded and the slot left at -1, so the next launch tries the load
            // again.
            lib->unload();
            throw std::runtime_error(
                QStringLiteral("%1 is not a catalogue plug-in (RunForm or DestroyForm missing)").arg(s.FileName).toStdString());
        }
        s.Library = std::move(lib);
        s.Handle = 1;
    }
    auto runForm = reinterpret_cast<TRunForm>(s.Library->resolve(kRunForm));
    // Set before RunForm runs and never cleared; anyLaunched reads it.
    s.Loaded = true;
    runForm(qobject_cast<QApplication *>(QCoreApplication::instance()), QGuiApplication::primaryScreen(), nullptr,
            intptr_t(mode), progress, plugs);
}

void TCatalogSlots::CloseCatalogs(bool unload)
{
    for (TLibs &s : m_slots) {
        if (s.Handle <= 0 || !s.Library)
            continue;
        if (auto destroyForm = reinterpret_cast<TDestroyForm>(s.Library->resolve(kDestroyForm)))
            destroyForm();
        // Without unload, the library stays held with Handle 1, so a later launch calls RunForm
        // from it again.
        if (unload) {
            s.Library->unload();
            s.Library.reset();
            s.Handle = -1;
        }
    }
}

bool TCatalogSlots::anyLaunched() const
{
    for (const TLibs &s : m_slots)
        if (s.Loaded)
            return true;
    return false;
}

} // namespace host
