/*
 * Bring a window to the front, and run a step whose failure is shown as a message instead of
 * thrown.
 */
#include "kit/catalogue/CatalogueLife.h"

#include "platform/core/UiService.h"
#include "platform/db/DataSetTypes.h"

namespace kit {

void BringToFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void ReportingErrors(const std::function<void()> &f)
{
    // Only database errors and std::exception are caught; anything else passes on.
    try {
        f();
    } catch (const platform::db::EDatabaseError &e) {
        platform::ui().error(nullptr, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(nullptr, QString::fromUtf8(e.what()));
    }
}

} // namespace kit
