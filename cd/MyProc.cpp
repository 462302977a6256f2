/*
 * Thin wrappers over Qt's event queue and the kit's helpers. The combo filler reads through the
 * data module's session, so G().CDDM must exist before it is called.
 */
#include "cd/MyProc.h"

#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "kit/listwindow/ListOrder.h"
#include "kit/controls/TableCombo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace disc {

void PressKey(int key)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return;
    // All three key events are posted, not sent, so the focused widget gets them only when the
    // event loop next runs; when no widget has focus, nothing is posted.
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

void FillComboFromSQL(const QString &table, const QString &fields, const QString &condition,
                      const QString &firstItem, QComboBox *combo)
{
    kit::FillComboFromTable(G().CDDM->Sess_cd->database(), table, fields, condition, firstItem, combo);
}

int Sign(int value) { return kit::Sign(value); }

} // namespace disc
