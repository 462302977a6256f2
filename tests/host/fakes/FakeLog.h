#pragma once
// What the stand-in plug-ins wrote into the application's "fakeLog" property, and whether a
// library is still in memory.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QVariant>

#include <dlfcn.h>

namespace fakes {

inline QStringList takeLog()
{
    const QStringList log = qApp->property("fakeLog").toStringList();
    qApp->setProperty("fakeLog", QStringList());
    return log;
}

inline bool isLoaded(const QString &path)
{
    void *h = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

} // namespace fakes
