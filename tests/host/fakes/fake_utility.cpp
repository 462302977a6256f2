// A stand-in utility plug-in; which exports it has is chosen at build time.
#include "platform/core/UtilityPlugins.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include <cstring>
#include <dlfcn.h>

// Exports the functions of a utility plug-in, each compiled in or out by build macros. GetType
// returns FAKE_KIND, and GetName writes FAKE_NAME, or for any index but 0 that name plus "
// description", as a length-prefixed string. Setup writes the library's own path with ".ini"
// appended, and Execute appends a line with the name and the plug-in list's count to the
// application's "fakeLog" property.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Writes one length byte followed by the text's bytes, with no terminator, so the buffer must hold
// strlen(text) + 1 bytes.
[[maybe_unused]] void writeShort(unsigned char *buffer, const char *text)
{
    const size_t n = std::strlen(text);
    buffer[0] = static_cast<unsigned char>(n);
    std::memcpy(buffer + 1, text, n);
}
} // namespace

#ifdef FAKE_KIND
EXPORT uint8_t GetType(void)
{
    return FAKE_KIND;
}
#endif

#ifndef FAKE_NO_NAME
EXPORT void GetName(unsigned char *result, intptr_t index)
{
    writeShort(result, index == 0 ? FAKE_NAME : FAKE_NAME " description");
}
#endif

#ifdef FAKE_SETUP
// The options file lies beside the library: "<library>.ini".
EXPORT void Setup(char *path, size_t size)
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&Setup), &info) && info.dli_fname) {
        std::strncpy(path, info.dli_fname, size);
        std::strncat(path, ".ini", size - std::strlen(path));
    }
}
#endif

#ifndef FAKE_NO_EXECUTE
EXPORT void Execute(TPlugRec *plugs)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty("fakeLog", app->property("fakeLog").toStringList()
                                        << QString::fromLatin1("execute %1 of %2").arg(QLatin1String(FAKE_NAME)).arg(TAPlugs_Count(plugs)));
}
#endif
