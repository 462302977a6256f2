/*
 * Helpers for the plug-in progress protocol: computing bar positions, painting them at once, and
 * the opening loop that always leaves the bar at 0.
 */
#include "platform/core/PluginContract.h"

#include <QProgressBar>

namespace platform::plugin {

int progressPosition(int index, int count)
{
    if (count <= 1)
        return 100;
    // For count 5: index 0 gives 0, 2 gives 50, 4 gives 100; the qint64 keeps index * 100 from
    // overflowing int.
    return int(qint64(index) * 100 / (count - 1));
}

void setProgress(QProgressBar *bar, int position)
{
    if (!bar)
        return;
    bar->setValue(position);
    bar->repaint();
}

void runProgressProtocol(QProgressBar *bar, int count, const std::function<void(int)> &open)
{
    try {
        for (int i = 0; i < count; ++i) {
            if (open)
                open(i);
            setProgress(bar, progressPosition(i, count));
        }
    } catch (...) {
        setProgress(bar, 0);
        throw;
    }
    setProgress(bar, 0);
}

} // namespace platform::plugin
