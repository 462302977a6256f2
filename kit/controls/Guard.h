#pragma once
// Runs a handler and shows any error it throws through the UI service, so that no exception
// leaves a slot. An abort is silent: whoever aborted has already told the user. Returns whether
// the handler ran to its end. While it runs, database errors are handed to it to tell.
#include "platform/core/UiService.h"
#include "platform/db/CallerTells.h"
#include "platform/db/DataSet.h"

#include <QWidget>

#include <exception>

namespace kit {

template <class F> bool Guarded(QWidget *parent, F &&f)
{
    try {
        const platform::db::TCallerTells tells;
        f();
        return true;
    } catch (const platform::db::EAbort &) {
    } catch (const platform::db::EDatabaseError &e) {
        platform::ui().error(parent, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(parent, QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace kit
