/*
 * Finds the utility plug-in libraries in a folder, builds the shared list that plug-ins receive,
 * and runs a plug-in's Execute or asks for its Setup. The scan loads each library only long enough
 * to call GetType and GetName and to look for Setup, then unloads it. Its results feed PlugList,
 * which puts two counts, the records and the path texts into one calloc'd block that
 * TAPlugs_Release frees when the last reference goes. executeUtilityPlugin loads a library again
 * from the path in its record, and the record's Handle is set only while Execute runs.
 */
#include "platform/core/UtilityPlugins.h"
#include "platform/core/ShortString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <cstring>
#include <new>

#include <dlfcn.h>

namespace platform::plugin {

namespace {

QString loadError(const QString &path, const QLibrary &lib)
{
    return QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), lib.errorString());
}

// GetName into a zeroed buffer; a plug-in that writes a bad length cannot make us read past it.
QString askName(TPlugGetName getName, intptr_t index)
{
    // The buffer starts zeroed, so any byte GetName leaves unwritten reads as zero.
    unsigned char buffer[kShortStringSize + 1] = {};
    getName(buffer, index);
    return readShortString(buffer);
}

// The handle of an already loaded module (without keeping a reference of our own).
void *moduleHandle(const QString &path)
{
    // With RTLD_NOLOAD, dlopen answers only for a module already loaded, and it still takes a
    // reference. The dlclose drops that reference again, while the QLibrary keeps the module
    // loaded.
    void *h = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h;
}

} // namespace

std::vector<UtilityPluginInfo> scanUtilityPlugins(const QString &folder, const std::function<void()> &beforeEach)
{
    std::vector<UtilityPluginInfo> result;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return result;
    // Only regular files matching *.so, sorted by name, so the plug-ins keep the same order from
    // run to run.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        if (beforeEach)
            beforeEach();
        QLibrary lib(file.absoluteFilePath());
        // A library that does not load is skipped without any error.
        if (!lib.load())
            continue;
        auto getType = reinterpret_cast<TPlugGetType>(lib.resolve("GetType"));
        auto getName = reinterpret_cast<TPlugGetName>(lib.resolve("GetName"));
        auto setup = lib.resolve("Setup");
        if (getName) {
            UtilityPluginInfo info;
            info.kind = getType ? int(getType()) : int(kPlugKindNone);
            info.name = askName(getName, 0);
            info.description = askName(getName, 1);
            info.path = file.absoluteFilePath();
            info.hasSetup = setup != nullptr;
            result.push_back(info);
        }
        // The library is unloaded whether or not it had GetName.
        lib.unload();
    }
    return result;
}

PlugList::PlugList(const std::vector<UtilityPluginInfo> &plugins)
{
    // An empty input leaves m_plugs null, which the TAPlugs functions treat as an empty list.
    if (plugins.empty())
        return;
    std::vector<QByteArray> paths;
    size_t textBytes = 0;
    for (const UtilityPluginInfo &p : plugins) {
        paths.push_back(p.path.toUtf8());
        textBytes += size_t(paths.back().size()) + 1;
    }
    // Example: two paths of 10 and 12 bytes give 16 header bytes, 1120 record bytes and 11 + 13
    // text bytes, 1160 in all.
    const size_t header = 2 * sizeof(intptr_t);
    const size_t records = plugins.size() * sizeof(TPlugRec);
    // The block comes from calloc because TAPlugs_Release frees it with free(). Zeroing leaves
    // Handle, DirectCall, DirectProc and the padding at zero.
    void *block = std::calloc(1, header + records + textBytes);
    if (!block)
        throw std::bad_alloc();
    auto *counts = static_cast<intptr_t *>(block);
    // The reference count sits at [-2] and the element count at [-1] from element 0. This PlugList
    // holds the first reference.
    counts[0] = 1;
    counts[1] = intptr_t(plugins.size());
    m_plugs = reinterpret_cast<TPlugRec *>(counts + 2);
    char *text = reinterpret_cast<char *>(m_plugs + plugins.size());
    for (size_t i = 0; i < plugins.size(); ++i) {
        TPlugRec &rec = m_plugs[i];
        writeShortString(rec.Name, plugins[i].name);
        writeShortString(rec.Description, plugins[i].description);
        std::memcpy(text, paths[i].constData(), size_t(paths[i].size()) + 1);
        rec.Path = text;
        text += paths[i].size() + 1;
        rec.Kind = uint16_t(plugins[i].kind);
        rec.HasSetup = plugins[i].hasSetup ? 1 : 0;
    }
}

PlugList::PlugList(const PlugList &other) : m_plugs(other.m_plugs)
{
    TAPlugs_AddRef(m_plugs);
}

PlugList &PlugList::operator=(const PlugList &other)
{
    if (m_plugs != other.m_plugs) {
        // The reference is added before the old one is released.
        TAPlugs_AddRef(other.m_plugs);
        TAPlugs_Release(m_plugs);
        m_plugs = other.m_plugs;
    }
    return *this;
}

PlugList::~PlugList()
{
    TAPlugs_Release(m_plugs);
}

QString plugName(const TPlugRec &rec) { return readShortString(rec.Name); }
QString plugDescription(const TPlugRec &rec) { return readShortString(rec.Description); }
QString plugPath(const TPlugRec &rec) { return rec.Path ? QString::fromUtf8(rec.Path) : QString(); }

bool executeUtilityPlugin(const PlugList &plugs, int index, QString *error)
{
    if (index < 0 || index >= plugs.count()) {
        if (error)
            *error = QStringLiteral("No plug-in number %1").arg(index);
        return false;
    }
    // The record is writable through a const list because the block is shared, so the Handle set
    // below is seen by every holder of the list.
    TPlugRec &rec = plugs.at(index);
    // A direct call loads no library and leaves Handle as it is.
    if (rec.DirectCall && rec.DirectProc) {
        rec.DirectProc(plugs.data());
        return true;
    }
    const QString path = plugPath(rec);
    QLibrary lib(path);
    if (!lib.load()) {
        if (error)
            *error = loadError(path, lib);
        return false;
    }
    auto execute = reinterpret_cast<TPlugExecute>(lib.resolve("Execute"));
    if (!execute) {
        if (error)
            *error = QStringLiteral("%1: no Execute").arg(QFileInfo(path).fileName());
        lib.unload();
        return false;
    }
    // When this scope ends, the guard unloads the library and clears Handle.
    rec.Handle = moduleHandle(path);
    struct Unload {
        QLibrary &lib;
        TPlugRec &rec;
        ~Unload()
        {
            lib.unload();
            rec.Handle = nullptr;
        }
    } unload{lib, rec};
    execute(plugs.data());
    return true;
}

QString utilityPluginOptionsFile(const QString &path, QString *error)
{
    QLibrary lib(path);
    if (!lib.load()) {
        if (error)
            *error = loadError(path, lib);
        return {};
    }
    auto setup = reinterpret_cast<TPlugSetup>(lib.resolve("Setup"));
    QString result;
    if (setup) {
        // Setup is given one byte less than the zeroed buffer, so the text always ends in a NUL.
        char buffer[4096] = {};
        setup(buffer, sizeof buffer - 1);
        result = QString::fromUtf8(buffer);
    } else if (error) {
        *error = QStringLiteral("%1: no Setup").arg(QFileInfo(path).fileName());
    }
    lib.unload();
    return result;
}

} // namespace platform::plugin
