/*
 * Decides where keys typed into the grid's in-place line editor go, and brackets bulk updates of
 * the grid view. InplaceEditorKey sorts each key into one of three outcomes: the editor keeps it,
 * the grid gets it through the keyForGrid signal, or it is dropped. TMyInplaceEdit::keyPressEvent
 * acts on that verdict. BeginUpdate and EndUpdate share m_updating: the first shows a wait cursor
 * and stops painting and input, the second undoes all of it once.
 */
#include "kit/grid/GridBase.h"

#include <QApplication>
#include <QKeyEvent>

namespace kit {

TEditorKey InplaceEditorKey(int key, Qt::KeyboardModifiers modifiers, bool canModify)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Alt+Tab stays in the editor; plain Tab and Shift+Tab move on in the grid.
        return modifiers & Qt::AltModifier ? TEditorKey::Editor : TEditorKey::Grid;
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return TEditorKey::Grid;
    case Qt::Key_Insert:
        // Plain Insert belongs to the grid. With Shift, Ctrl or Alt it is an editor clipboard key,
        // except Shift+Insert (paste) on a cell that cannot be modified.
        if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return TEditorKey::Grid;
        if ((modifiers & Qt::ShiftModifier) && !canModify)
            return TEditorKey::Drop;
        return TEditorKey::Editor;
    case Qt::Key_Delete:
        return canModify ? TEditorKey::Editor : TEditorKey::Drop;
    default:
        return TEditorKey::Editor;
    }
}

void TMyInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    switch (InplaceEditorKey(event->key(), event->modifiers(), CanModify)) {
    case TEditorKey::Grid:
        // The event is accepted after the signal, so QLineEdit never handles a grid key as well.
        emit keyForGrid(event);
        event->accept();
        return;
    case TEditorKey::Drop:
        event->accept();
        return;
    case TEditorKey::Editor:
        // Inside the editor F2 only clears the text selection and is not passed to QLineEdit.
        if (event->key() == Qt::Key_F2) {
            deselect();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
}

TMyCustomGrid::TMyCustomGrid(QWidget *parent) : QTableView(parent) {}

void TMyCustomGrid::BeginUpdate()
{
    m_updating = true;
    // EndUpdate pops the override cursor pushed here. The signal goes out last, once painting and
    // input are already locked.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    setEnabled(false);
    emit OnBeginUpdate();
}

void TMyCustomGrid::EndUpdate()
{
    // No nesting count: the first EndUpdate ends the bracket.
    if (!m_updating)
        return;
    setUpdatesEnabled(true);
    setEnabled(true);
    viewport()->update();
    QApplication::restoreOverrideCursor();
    // Disabling the view in BeginUpdate dropped its focus, so focus is taken back here, but only
    // when the grid sits inside a parent widget.
    if (parentWidget())
        setFocus();
    m_updating = false;
}

} // namespace kit
