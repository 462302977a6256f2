#pragma once
// The four catalogue slots: the pln_*.so libraries found, their windows launched and closed.
#include "catalogs/Catalogues.h"
#include "platform/core/PluginContract.h"

#include <QString>

#include <functional>
#include <memory>

class QLibrary;

namespace host {

// What the program knows about one catalogue number.
struct TLibs {
    QString FileName;   // bare file name of the library found for the slot; empty: none
    int Handle = 0;     // 0 none found, -1 found and not loaded, 1 loaded
    bool Loaded = false; // launched since start-up; never cleared
    std::unique_ptr<QLibrary> Library; // while loaded
};

// The four catalogue slots: discovery of the pln_*.so libraries, launching their windows and
// closing them again.
class TCatalogSlots {
public:
    TCatalogSlots();
    ~TCatalogSlots();

    struct DiscoveryHooks {
        std::function<void()> beforeEach;        // before each file: keep the windows alive
        std::function<void(int n)> found;        // a library answered catalogue number n
        std::function<void(const QString &file, const QString &why)> skipped; // not a catalogue plug-in
        std::function<void()> afterEach;         // after each file, whatever it gave
    };

    // Clears the slots and asks every "pln_*.so" of `dir` (by absolute path, in name order) for its
    // number; the library is unloaded again at once. A later library with the same number takes the
    // slot. Returns the number of files looked at.
    int discover(const QString &dir, const DiscoveryHooks &hooks = {});

    // The slot a launch action of code `tag` serves: (tag+2)/3 for a main window, tag/3 for the
    // reference lists; 0 when that is no catalogue number.
    static int slotOfAction(int tag, bool referenceList);

    // Loads the slot's library when needed and calls RunForm. Throws std::runtime_error (nothing
    // called, nothing left loaded) when the slot is empty, the library does not load, or it lacks
    // RunForm or DestroyForm.
    void launch(int n, int mode, QProgressBar *progress, TPlugRec *plugs);

    // For every loaded slot in order: DestroyForm, then (with unload) unload the library.
    void CloseCatalogs(bool unload);

    bool anyLaunched() const;
    bool isFound(int n) const { return valid(n) && m_slots[n - 1].Handle != 0; }
    const TLibs &slot(int n) const { return m_slots[n - 1]; }
    QString directory() const { return m_dir; }

private:
    static bool valid(int n) { return n >= 1 && n <= catalogs::kCatalogueCount; }
    TLibs m_slots[catalogs::kCatalogueCount];
    QString m_dir;
};

} // namespace host
