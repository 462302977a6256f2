/*
 * Holds the one process-wide SplashSink, which SetSplashSink replaces and splashSink reads, and
 * runs pending window messages when an application exists.
 */
#include "host/schema/SplashSink.h"

#include <QCoreApplication>

namespace host {

namespace {

SplashSink &sinkStore()
{
    static SplashSink sink;
    return sink;
}

} // namespace

void SetSplashSink(const SplashSink &sink)
{
    sinkStore() = sink;
}

const SplashSink &splashSink()
{
    return sinkStore();
}

void ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace host
