/*
 * Sends Esc, reject() and the close box through finishEditing(); when it refuses, the dialog stays
 * open.
 */
#include "kit/controls/EditorDialog.h"

#include <QCloseEvent>

namespace kit {

void TEditorDialog::reject()
{
    if (finishEditing())
        QDialog::reject();
}

void TEditorDialog::closeEvent(QCloseEvent *e)
{
    if (!finishEditing()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace kit
