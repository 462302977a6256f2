/*
 * Holds the process's one SingleInstance in a function-local static. StartSingleInstance creates
 * it, the other calls use it or do nothing while it is null, and FinishSingleInstance destroys it.
 */
#include "host/shell/InstanceGuard.h"

#include "platform/core/UiService.h"
#include "platform/system/SingleInstance.h"

#include <memory>

namespace host {

namespace {
std::unique_ptr<platform::SingleInstance> &guard()
{
    static std::unique_ptr<platform::SingleInstance> g;
    return g;
}
} // namespace

bool StartSingleInstance(const QString &name)
{
    guard() = std::make_unique<platform::SingleInstance>(name);
    return guard()->start();
}

platform::SingleInstance *instanceGuard()
{
    return guard().get();
}

void setActivationHandler(std::function<void()> handler)
{
    // A handler set before StartSingleInstance is dropped.
    if (guard())
        guard()->setActivationHandler(std::move(handler));
}

void ShowAlreadyRunning()
{
    platform::ui().info(nullptr, QString::fromUtf8("Приложение уже запущено"));
}

void FinishSingleInstance()
{
    guard().reset();
}

} // namespace host
