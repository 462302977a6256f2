#pragma once
// The program's single-instance guard.
#include <QString>

#include <functional>

namespace platform {
class SingleInstance;
}

namespace host {

// The program's single-instance guard ("Zelbrin" per user).
inline constexpr const char *kInstanceName = "Zelbrin";

// True when this process is the first instance and may go on; false when another one runs (it has
// been asked to bring its main window forward).
bool StartSingleInstance(const QString &name = QString::fromLatin1(kInstanceName));

// The guard of this process (null before StartSingleInstance).
platform::SingleInstance *instanceGuard();

// Where the running instance's activation requests go; requests that came earlier are delivered
// now. The program points it at the main window once that exists.
void setActivationHandler(std::function<void()> handler);

// What the second instance says before it ends.
void ShowAlreadyRunning();

// Ends the guard (at program end).
void FinishSingleInstance();

} // namespace host
