#ifndef CATALOG_UTILITY_PLUGINS_H
#define CATALOG_UTILITY_PLUGINS_H
/* Utility plug-ins (the libraries in the "plugins" folder) and the list of them that the program hands to every
 * catalogue plug-in and to every utility plug-in it runs. The C part is what a utility plug-in
 * written in C needs; it is fixed, so plug-ins built against it keep working. */

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One utility plug-in. Short strings: byte 0 the length, then up to 255 bytes of UTF-8. */
typedef struct TPlugRec {
    unsigned char Name[256];        /* GetName(0): the name (book converters: an extension with its dot) */
    unsigned char Description[256]; /* GetName(1): menu hint and settings grid text */
    const char *Path;               /* full path of the library, NUL-terminated UTF-8 */
    uint16_t Kind;                  /* what GetType answered; 255 without GetType */
    uint8_t Pad1[6];
    void *Handle;                   /* the module while the program has it loaded, else null */
    uint8_t DirectCall;             /* run DirectProc instead of loading the library */
    uint8_t Pad2[7];
    void (*DirectProc)(struct TPlugRec *plugs);
    uint8_t HasSetup;               /* the library exports Setup */
    uint8_t Pad3[7];
} TPlugRec;

#ifdef __cplusplus
static_assert(sizeof(void *) == 8, "the plug-in record layout is fixed for 64-bit builds");
static_assert(offsetof(TPlugRec, Name) == 0, "TPlugRec layout");
static_assert(offsetof(TPlugRec, Description) == 256, "TPlugRec layout");
static_assert(offsetof(TPlugRec, Path) == 512, "TPlugRec layout");
static_assert(offsetof(TPlugRec, Kind) == 520, "TPlugRec layout");
static_assert(offsetof(TPlugRec, Handle) == 528, "TPlugRec layout");
static_assert(offsetof(TPlugRec, DirectCall) == 536, "TPlugRec layout");
static_assert(offsetof(TPlugRec, DirectProc) == 544, "TPlugRec layout");
static_assert(offsetof(TPlugRec, HasSetup) == 552, "TPlugRec layout");
static_assert(sizeof(TPlugRec) == 560, "TPlugRec layout");
#endif

/* The list (TAPlugs) travels as the address of element 0 (null: empty list). One malloc'd block:
 * a reference count, the element count, the elements, then the path texts. Whoever keeps the list
 * beyond a call takes a reference and drops it later; the last reference frees the block. */
typedef TPlugRec *TAPlugs;

enum { kPlugKindMenu = 0, kPlugKindNone = 255 };

static inline intptr_t TAPlugs_Count(const TPlugRec *plugs)
{
    return plugs ? ((const intptr_t *)(const void *)plugs)[-1] : 0;
}

static inline intptr_t TAPlugs_RefCount(const TPlugRec *plugs)
{
    return plugs ? __atomic_load_n(&((const intptr_t *)(const void *)plugs)[-2], __ATOMIC_ACQUIRE) : 0;
}

static inline void TAPlugs_AddRef(TPlugRec *plugs)
{
    if (plugs)
        __atomic_add_fetch(&((intptr_t *)(void *)plugs)[-2], 1, __ATOMIC_ACQ_REL);
}

static inline void TAPlugs_Release(TPlugRec *plugs)
{
    if (plugs && __atomic_sub_fetch(&((intptr_t *)(void *)plugs)[-2], 1, __ATOMIC_ACQ_REL) == 0)
        free((intptr_t *)(void *)plugs - 2);
}

/* Exports of a utility plug-in. GetName is required; the others are optional. */
typedef uint8_t (*TPlugGetType)(void);
typedef void (*TPlugGetName)(unsigned char *result, intptr_t index); /* 0 name, 1 description */
typedef void (*TPlugSetup)(char *optionsPath, size_t size); /* writes the options file's path */
typedef void (*TPlugExecute)(TPlugRec *plugs);                /* kind 0: the menu command */

#ifdef __cplusplus
} /* extern "C" */

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform::plugin {

// What the scan learnt about one library.
struct UtilityPluginInfo {
    QString name;
    QString description;
    QString path; // absolute
    int kind = kPlugKindNone;
    bool hasSetup = false;
};

// Every "*.so" of `folder` in name order, loaded by absolute path for the questions and unloaded
// again. A library that does not load or lacks GetName is left out. `beforeEach` runs before each
// file (the program keeps its windows alive there).
std::vector<UtilityPluginInfo> scanUtilityPlugins(const QString &folder,
                                                  const std::function<void()> &beforeEach = {});

// The list as plug-ins receive it, with one reference held by the returned owner.
class PlugList {
public:
    PlugList() = default;
    explicit PlugList(const std::vector<UtilityPluginInfo> &plugins);
    PlugList(const PlugList &other);
    PlugList &operator=(const PlugList &other);
    ~PlugList();

    TPlugRec *data() const { return m_plugs; }
    int count() const { return int(TAPlugs_Count(m_plugs)); }
    TPlugRec &at(int index) const { return m_plugs[index]; }

private:
    TPlugRec *m_plugs = nullptr;
};

QString plugName(const TPlugRec &rec);
QString plugDescription(const TPlugRec &rec);
QString plugPath(const TPlugRec &rec);

// Runs the menu command of plug-in `index`: DirectProc when DirectCall is set, else the library
// is loaded from its path, Execute is called with the list, and the library is unloaded again.
// Returns false with a readable reason when the library does not load or has no Execute.
bool executeUtilityPlugin(const PlugList &plugs, int index, QString *error);

// Asks a library for its options file through Setup. Empty with a reason when the library does not
// load or has no Setup. The library is unloaded afterwards.
QString utilityPluginOptionsFile(const QString &path, QString *error);

} // namespace platform::plugin
#endif

#endif
