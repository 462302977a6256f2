#pragma once
// Runs a handler of a video window so that no exception leaves the Qt slot: an abort is
// silent, any other error is shown over the window.
#include "platform/core/UiService.h"
#include "platform/db/Db.h"

#include <QWidget>

namespace reel {

template <class F> void Guarded(QWidget *window, F &&f)
{
    try {
        f();
    } catch (const platform::db::EAbort &) {
    } catch (const platform::db::EDatabaseError &e) {
        platform::ui().error(window, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(window, QString::fromUtf8(e.what()));
    }
}

} // namespace reel
