/*
 * Walks from a widget up to its window and makes current every stack page holding it.
 */
#include "platform/widgets/PageForward.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace platform::widgets {

void BringPageForward(QWidget *widget)
{
    for (QWidget *child = widget, *p = widget->parentWidget(); p && !child->isWindow(); child = p, p = p->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(p);
        if (!stack)
            continue;
        // A tab widget's inner stack is switched through the tab widget, so its tab bar follows.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
}

} // namespace platform::widgets
