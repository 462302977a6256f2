// Editing in a grid: rows inserted, posted, cancelled and left; cell editors and their commit,
// refused cells, and names typed into lookup columns.
#include "platform/widgets/DBGrid.h"

#include "platform/core/UiService.h"
#include "platform/widgets/BoxRefusal.h"
#include "platform/widgets/DBGridParts.h"
#include "platform/widgets/PageForward.h"
#include "platform/widgets/TypedText.h"
#include "platform/widgets/WidgetTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <utility>

using namespace platform::db;

namespace platform::widgets {

namespace {

// The row of a lookup list whose shown text is text (case ignored); -1 when none.
int listRowOf(TDataSet *list, TField *shown, const QString &text)
{
    for (int r = 0; r < list->RecordCount(); ++r)
        if (shown->formatDisplay(list->valueAt(r, shown)).compare(text, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

} // namespace

bool TDBGrid::canChangeRows() const
{
    TDataSet *ds = DataSet();
    return !m_readOnly && ds && ds->Active() && ds->CanModify();
}

bool TDBGrid::InsertRow(bool append)
{
    if (!canChangeRows() || !AllowInsert)
        return false;
    TDataSet *ds = DataSet();
    try {
        if (ds->State() == dsInsert && !m_rowTouched)
            ds->Cancel();
        if (append)
            ds->Append();
        else
            ds->Insert();
        m_rowTouched = false;
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
        return false;
    }
    syncCurrentFromDataset(m_model->currentRow());
    return ds->State() == dsInsert;
}

bool TDBGrid::DeleteRow()
{
    if (!canChangeRows() || !AllowDelete)
        return false;
    TDataSet *ds = DataSet();
    if (ds->State() == dsInsert) {
        // A row not stored yet is only dropped.
        CancelRow();
        return true;
    }
    if (ds->IsEmpty())
        return false;
    if (ConfirmDelete
        && !platform::ui().yesNo(this, widgetText(QStringLiteral("NavDeleteQ"), QStringLiteral("Delete record?"))))
        return false;
    try {
        ds->Delete();
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
        return false;
    }
    syncCurrentFromDataset(m_model->currentRow());
    return true;
}

void TDBGrid::CancelRow()
{
    m_pendingField.clear(); // a dropped row takes no name
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || (ds->State() != dsEdit && ds->State() != dsInsert))
        return;
    try {
        ds->Cancel();
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
    syncCurrentFromDataset(m_model->currentRow());
}

bool TDBGrid::PostRow()
{
    // A cell still open ends first; one whose text its field cannot hold stops the post.
    const QString problem = cellProblem();
    if (!problem.isEmpty()) {
        refuseCell(problem);
        return false;
    }
    const QString failure = postQuietly();
    if (!failure.isEmpty()) {
        platform::ui().error(this, failure);
        return false;
    }
    return true;
}

void TDBGrid::enterInCell()
{
    try {
        if (PostOnEnter) {
            PostRow();
        } else if (const QString problem = cellProblem(); !problem.isEmpty()) {
            refuseCell(problem);
        } else if (QWidget *editor = m_cellEditor) {
            commitData(editor);
            endEditor(editor, QAbstractItemDelegate::NoHint);
            addPendingName();
        }
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

QString TDBGrid::postQuietly()
{
    if (cellEditorOpen() && state() == EditingState) {
        QWidget *editor = m_cellEditor;
        commitData(editor);
        endEditor(editor, QAbstractItemDelegate::NoHint);
    }
    if (!addPendingName())
        return QString(); // the row's edit was dropped: nothing to post
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || (ds->State() != dsEdit && ds->State() != dsInsert))
        return QString();
    try {
        // A new row the user left empty is dropped, whatever defaults it got.
        if (ds->State() == dsInsert && !m_rowTouched)
            ds->Cancel();
        else
            ds->CheckBrowseMode();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    syncCurrentFromDataset(m_model->currentRow());
    return QString();
}

void TDBGrid::endEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter reaches the grid before the delegate's queued commit and close of the same editor:
    // those find it ended. A commit that changed the rows (a lookup refused, its row dropped)
    // has taken the editor from the view already.
    if (cellEditorOpen())
        closeEditor(editor, hint);
    else if (editor == m_cellEditor)
        m_cellEditor = nullptr;
    if (editor != m_cellEditor)
        m_endedEditor = editor;
}

bool TDBGrid::cellEditorOpen() const
{
    // A reset of the rows takes the view's editors away without closing them through the grid.
    return m_cellEditor && m_cellIndex.isValid() && indexWidget(m_cellIndex) == m_cellEditor;
}

bool TDBGrid::RowPending() const
{
    TDataSet *ds = DataSet();
    return !m_readOnly
           && (cellEditorOpen() || !m_pendingField.isEmpty()
               || (ds && ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert)));
}

bool TDBGrid::LeaveRow()
{
    if (m_readOnly || !RowPending())
        return true;
    QString problem = cellProblem();
    if (problem.isEmpty())
        problem = postQuietly();
    if (problem.isEmpty())
        return true;
    m_untold.clear(); // the question says why
    const QString question = problem + QStringLiteral("\n\n")
                             + widgetText(QStringLiteral("RowNotSavedQ"),
                                          QStringLiteral("This row cannot be saved. Drop what was typed in it? "
                                                         "No goes back to it."));
    if (platform::ui().message(this, question, platform::MsgIcon::Question, platform::BtnYes | platform::BtnNo)
        == platform::BtnYes) {
        DropRow();
        return true;
    }
    BackToRow();
    return false;
}

void TDBGrid::DropRow()
{
    if (QWidget *editor = cellEditorOpen() ? m_cellEditor.data() : nullptr) {
        m_refusedEditor = nullptr;
        endEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    CancelRow();
}

void TDBGrid::BackToRow()
{
    BringPageForward(this);
    QWidget *w = window();
    if (w->isMinimized())
        w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
    auto focusRow = [this] {
        if (cellEditorOpen())
            m_cellEditor->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    };
    focusRow();
    // A window coming back to the front gives the focus to the grid itself when it is active
    // again; the open cell takes it back.
    QTimer::singleShot(0, this, focusRow);
}

void TDBGrid::hideEvent(QHideEvent *event)
{
    QTableView::hideEvent(event);
    // Put away with its page while its window stays: the row is saved, or the user says
    // whether to drop it or go back to it. A window that closes has asked already.
    if (m_readOnly || !RowPending())
        return;
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() && window()->isVisible() && RowPending())
            LeaveRow();
    });
}

QString TDBGrid::cellProblem() const
{
    if (!cellEditorOpen())
        return QString();
    TField *f = ColumnField(m_cellIndex.column());
    if (!f || f->Lookup())
        return QString();
    QString text;
    if (auto *cb = qobject_cast<QComboBox *>(m_cellEditor.data()))
        text = cb->currentText();
    else if (auto *le = qobject_cast<QLineEdit *>(m_cellEditor.data()))
        text = le->text();
    else
        return QString();
    return typedTextProblem(f, text);
}

void TDBGrid::refuseCell(const QString &problem)
{
    // The cell keeps its editor and the typed text. The reason is told once for what the user
    // did, though one key may ask to commit twice (the view takes the focus, then moves) and the
    // message box itself takes the focus from the editor. A grid put away with its page is
    // asked about when it is hidden, not told here; nor is a cell left for another window,
    // where it waits for the user (a close there asks about the row).
    m_refusedEditor = m_cellEditor;
    if (m_telling || !isVisible() || QApplication::activeWindow() != window())
        return;
    m_telling = true;
    m_untold = problem;
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // A click elsewhere in the window (its Exit button) goes through first; the reason is
        // told after it, unless the click closed the window or asked about the row.
        qApp->installEventFilter(this);
        return;
    }
    tellRefusal();
}

void TDBGrid::tellRefusal()
{
    qApp->removeEventFilter(this);
    const QString problem = std::exchange(m_untold, QString());
    if (!problem.isEmpty() && m_refusedEditor && isVisible())
        platform::ui().error(this, problem);
    QTimer::singleShot(0, this, [this] {
        m_telling = false;
        if (m_refusedEditor && isVisible())
            m_refusedEditor->setFocus(Qt::OtherFocusReason);
    });
}

bool TDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_frozenView && m_frozen && watched == viewport() && type == QEvent::Paint)
        m_frozenView->viewport()->update();
    if (!m_untold.isEmpty() && (type == QEvent::MouseButtonRelease || type == QEvent::KeyPress)) {
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { tellRefusal(); });
    } else if (watched == m_watchedWindow && type == QEvent::Close && !cellProblem().isEmpty()) {
        // A window closed over a cell it cannot store asks about the row before it does
        // anything of its own with it.
        if (!LeaveRow()) {
            event->ignore();
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TDBGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    QWidget *w = window();
    if (w != this && w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
}

void TDBGrid::commitData(QWidget *editor)
{
    if (editor && editor == m_endedEditor)
        return; // the delegate's own late commit of a cell the grid ended already
    if (editor == m_cellEditor) {
        const QString problem = cellProblem();
        if (!problem.isEmpty()) {
            refuseCell(problem);
            return;
        }
    }
    m_refusedEditor = nullptr;
    QTableView::commitData(editor);
}

void TDBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor && editor == m_endedEditor)
        return;
    // A refused text stays in its open cell until it is mended or dropped with Esc. Esc drops
    // the cell's text only; a second Esc, on the row, drops the row's edit.
    if (editor == m_refusedEditor && hint != QAbstractItemDelegate::RevertModelCache)
        return;
    if (editor == m_refusedEditor)
        m_refusedEditor = nullptr;
    if (editor == m_cellEditor)
        m_cellEditor = nullptr;
    QTableView::closeEditor(editor, hint);
}

void TDBGrid::focusMoved(QWidget *from, QWidget *to)
{
    // Leaving the grid for another control of its window posts the row; a dialog or a pop-up
    // over it does not.
    // A grid whose page was put away leaves its row when it is hidden (hideEvent).
    if (!from || !to || !isVisible() || to->window() != window())
        return;
    if (m_refusedEditor)
        return; // the refused cell takes the focus back; the row waits for it
    const bool wasIn = from == this || isAncestorOf(from);
    const bool isIn = to == this || isAncestorOf(to);
    if (!wasIn || isIn)
        return;
    auto post = [this] {
        if (!PostRow())
            QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    };
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        post();
        return;
    }
    // A click elsewhere goes through first: the window's Exit asks about the row itself.
    afterClick(this, [this, post] {
        QWidget *now = QApplication::focusWidget();
        if (isVisible() && RowPending() && now && now->window() == window() && now != this && !isAncestorOf(now))
            post();
    });
}

bool TDBGrid::rowKey(QKeyEvent *event)
{
    if (!canChangeRows() || state() == EditingState)
        return false;
    TDataSet *ds = DataSet();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_Insert && mods == Qt::NoModifier) {
        InsertRow(false);
        return true;
    }
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier) {
        DeleteRow();
        return true;
    }
    if (key == Qt::Key_Escape && mods == Qt::NoModifier && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        CancelRow();
        return true;
    }
    if (key == Qt::Key_Down && mods == Qt::NoModifier && AllowInsert) {
        const int rows = m_model->rowCount();
        if (rows > 0 && currentIndex().row() < rows - 1)
            return false;
        // A new row the user has not typed into is not followed by another.
        if (ds->State() == dsInsert && !m_rowTouched)
            return true;
        InsertRow(true);
        return true;
    }
    // Typing into an empty grid starts a new row.
    const QString text = event->text();
    if (m_model->rowCount() == 0 && AllowInsert && !text.isEmpty() && text[0].isPrint()
        && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        if (InsertRow(true) && currentIndex().isValid())
            edit(currentIndex(), AnyKeyPressed, event);
        return true;
    }
    return false;
}

bool TDBGrid::lookupCommit(TField *field, const QString &text)
{
    TDataSet *ds = DataSet();
    TDataSet *list = field->LookupDataSet;
    if (!ds || !list || !list->OpenIfWaiting())
        return false;
    TField *res = list->FindField(field->LookupResultField);
    TField *listKey = list->FindField(field->LookupKeyFields);
    TField *key = ds->FindField(field->KeyFields);
    if (!res || !listKey || !key)
        return false;
    auto find = [&] { return listRowOf(list, res, text); };
    try {
        int r = find();
        if (r < 0) {
            TGridColumn &col = Column(field->FieldName());
            bool recheck = false;
            if (col.OnNotInList)
                col.OnNotInList(*this, col, text, recheck);
            if (!recheck)
                return false;
            r = find();
            if (r < 0)
                return false;
        }
        const QVariant value = list->valueAt(r, listKey);
        if (ds->State() == dsBrowse)
            ds->Edit();
        key->SetValue(value);
        return true;
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
        return false;
    }
}

void TDBGrid::lookupCellText(TField *field, const QString &text)
{
    // A cell closed as it was shown (an empty cell passed on the way to the next) changes
    // nothing and asks nothing.
    if (text == field->getAsString())
        return;
    TDataSet *list = field->LookupDataSet;
    TField *res = list && list->OpenIfWaiting() ? list->FindField(field->LookupResultField) : nullptr;
    auto column = m_columns.constFind(field->FieldName().toLower());
    const bool offersToAdd = column != m_columns.constEnd() && column->OnNotInList;
    if (!res || !offersToAdd || listRowOf(list, res, text) >= 0) {
        lookupCommit(field, text);
        return;
    }
    // The question runs an event loop of its own, in which the cell's editor may end: the
    // name waits until the editor is closed. Whatever closes the cell asks about it at once;
    // a cell closed by the window losing the focus asks when the event loop turns.
    m_pendingField = field->FieldName();
    m_pendingName = text;
    QTimer::singleShot(0, this, [this] {
        if (!m_pendingField.isEmpty() && !cellEditorOpen())
            addPendingName();
    });
}

bool TDBGrid::addPendingName()
{
    if (m_pendingField.isEmpty())
        return true;
    const QString fieldName = std::exchange(m_pendingField, QString());
    const QString name = std::exchange(m_pendingName, QString());
    TDataSet *ds = DataSet();
    TField *field = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
    if (!field)
        return false;
    // Yes adds the name and the row takes it; any other answer, or a name refused, drops the
    // row's edit: no row is stored without the name typed into it.
    if (lookupCommit(field, name))
        return true;
    CancelRow();
    return false;
}

} // namespace platform::widgets
