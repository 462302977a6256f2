#pragma once
// The meeting point of the program and the catalogue plug-ins (pln_*.so): the four exported
// entry points, the launch code, the short-string results and the progress protocol that every
// plug-in's data module follows while it opens its tables.

#include "platform/core/ShortString.h"
#include "platform/core/UtilityPlugins.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class QApplication;
class QProgressBar;
class QScreen;

// Marks an entry point of a plug-in module; everything else in a module stays hidden.
#define CATALOG_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {

// GetTypeDLL(result): the catalogue number as a short string. Must create nothing:
// the program calls it on a library that is loaded only for the question.
typedef void (*TGetTypeDLL)(unsigned char *result);
// GetNameDLL(result): "mDLL" and the same digit. Never called by the program.
typedef void (*TGetNameDLL)(unsigned char *result);
// RunForm(application, screen, hint window class, mode, progress bar, utility plug-in list).
// The hint window class has no counterpart here and is always null; it keeps the argument order.
// The progress bar and the list belong to the program; a plug-in that keeps the list takes a
// reference with TAPlugs_AddRef and drops it in DestroyForm.
typedef void (*TRunForm)(QApplication *application, QScreen *screen, const void *hintWindowClass,
                         intptr_t mode, QProgressBar *progress, TPlugRec *plugs);
// DestroyForm(): frees every window and the data module synchronously (no deleteLater, timers or
// queued calls left behind): the program unloads the library right after the call. Nothing that
// outlives the library may point into it: a QStringLiteral's text, for one, is part of the
// library, so texts handed to the program's objects must be real copies.
typedef void (*TDestroyForm)(void);

} // extern "C"

namespace platform::plugin {

inline constexpr const char *kGetTypeDLL = "GetTypeDLL";
inline constexpr const char *kGetNameDLL = "GetNameDLL";
inline constexpr const char *kRunForm = "RunForm";
inline constexpr const char *kDestroyForm = "DestroyForm";

// Only the low 8 bits of RunForm's mode argument carry the code.
constexpr int modeByte(intptr_t mode) { return int(mode & 0xff); }

// Progress position after component `index` of `count` has been handled: index / (count - 1) * 100,
// rounded down; a data module of one component is done after it (100) instead of dividing by zero.
int progressPosition(int index, int count);

// Sets the bar and paints it at once (a null bar is ignored).
void setProgress(QProgressBar *bar, int position);

// The data module's opening loop: for each component in order `open(i)`, then the progress position
// of i; afterwards the bar goes back to 0. `open` may throw; the bar is reset before it passes on.
void runProgressProtocol(QProgressBar *bar, int count, const std::function<void(int)> &open);

} // namespace platform::plugin
