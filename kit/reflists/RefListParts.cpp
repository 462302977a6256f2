/*
 * Builds the pieces that reference-list windows share: named buttons whose handlers run through
 * Guarded, JPEG pictures bound to a field, grids and queries, and helpers that append a typed
 * name, load a picture file, find a row by prefix and show or pick a row's colour. The factories
 * only create and set up widgets; the callers lay them out, except AddPictureButtons and
 * AddRowButtons, which add theirs to the given row. The three colour helpers work on one field
 * name: PaintColorColumn paints the cells, IsColorCell recognises a click on that column, and
 * ChooseRowColor writes the chosen colour but leaves the row in edit state for the caller to post.
 */
#include "kit/reflists/RefListParts.h"

#include "kit/catalogue/ComponentList.h"
#include "kit/controls/Guard.h"
#include "kit/editors/PostEdits.h"
#include "kit/controls/colorbtn.h"
#include "platform/core/UiService.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"
#include "platform/widgets/DBImageFile.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

using namespace platform::db;
using platform::widgets::TDBGrid;

QPushButton *NewListButton(QWidget *parent, const char *name, const QString &text, std::function<void()> onClick)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // With auto-default off, the button does not become the default button when it takes focus, so
    // Enter typed in the window does not press it.
    b->setAutoDefault(false);
    // The window is looked up at click time, so an error from the handler is shown over whatever
    // window holds the button then.
    QObject::connect(b, &QPushButton::clicked, b, [b, onClick] { Guarded(b->window(), onClick); });
    return b;
}

platform::widgets::TDBJPEGImage *NewListPicture(QWidget *parent, const char *name, TDataSource *source,
                                                const QString &field, const QSize &size)
{
    auto *p = new platform::widgets::TDBJPEGImage(parent);
    p->setObjectName(QLatin1String(name));
    p->SetDataSource(source);
    p->SetDataField(field);
    // Stretch scales the stored picture to the fixed size set next.
    p->Stretch = true;
    p->setFixedSize(size);
    p->setFrameShape(QFrame::StyledPanel);
    return p;
}

TPictureButtons AddPictureButtons(QWidget *parent, QBoxLayout *row, const std::array<const char *, 3> &names,
                                  std::function<void()> load, std::function<void()> clear, std::function<void()> view)
{
    TPictureButtons b;
    b.Load = NewListButton(parent, names[0], QStringLiteral("Загрузить"), std::move(load));
    b.Clear = NewListButton(parent, names[1], QStringLiteral("Очистить"), std::move(clear));
    b.View = NewListButton(parent, names[2], QStringLiteral("Посмотреть"), std::move(view));
    auto *column = new QVBoxLayout();
    for (QPushButton *x : {b.Load, b.Clear, b.View})
        column->addWidget(x);
    // The trailing stretch keeps the three buttons together at the top of the column.
    column->addStretch();
    row->addLayout(column);
    return b;
}

TRowButtons AddRowButtons(QWidget *parent, QBoxLayout *row, const std::array<const char *, 3> &names,
                          std::function<void()> add, std::function<void()> edit, std::function<void()> remove)
{
    TRowButtons b;
    b.New = NewListButton(parent, names[0], QStringLiteral("Добавить"), std::move(add));
    b.Edit = NewListButton(parent, names[1], QStringLiteral("Редактировать"), std::move(edit));
    b.Delete = NewListButton(parent, names[2], QStringLiteral("Удалить"), std::move(remove));
    b.New->setToolTip(QStringLiteral("Ctrl+N"));
    b.Edit->setToolTip(QStringLiteral("Ctrl+E"));
    b.Delete->setToolTip(QStringLiteral("Ctrl+D"));
    for (QPushButton *x : {b.New, b.Edit, b.Delete})
        row->addWidget(x);
    return b;
}

TDBGrid *NewListGrid(QWidget *parent, const char *name, TDataSource *source, bool editable)
{
    auto *g = new TDBGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->SetDataSource(source);
    g->SetReadOnly(!editable);
    // One row at a time, and the title row shows no sort marks.
    g->MultiSelect = false;
    g->TitleSortMarking = false;
    return g;
}

TQuery *NewListQuery(TSession *session, QObject *owner, const char *name, const QStringList &lines)
{
    auto *q = new TQuery(session, owner);
    q->setObjectName(QLatin1String(name));
    q->SQL.Assign(lines);
    return q;
}

TField *AddQueryField(TDataSet &query, const char *name, TFieldType type, int size, bool visible, int width,
                      const QString &label)
{
    TField *f = AddDisplayField(&query, QLatin1String(name), type, size, visible, width, label);
    // The object name is the query's name followed by the field's, so query "qStates" and field
    // "Name" give "qStatesName".
    f->setObjectName(query.objectName() + QLatin1String(name));
    return f;
}

void AppendText(TDataSet &ds, const QString &field, const QString &text)
{
    try {
        // The new row may fail on its way in (what hangs on the table reads again): it is
        // dropped then too, never left to be posted empty by the next add.
        ds.Append();
        ds.FieldByName(field)->SetValue(text);
        ds.Post();
    } catch (...) {
        // Append itself may throw before any row exists, and then there is nothing to cancel; the
        // error is rethrown either way so the caller's guard reports it.
        if (IsEditing(&ds))
            ds.Cancel();
        throw;
    }
}

void LoadPictureFile(QWidget *parent, platform::widgets::TDBJPEGImage &image, const QString &filter)
{
    // A picture without a source has no dataset; an inactive or empty dataset has no current row
    // to load into.
    TDataSet *ds = image.DataSource() ? image.DataSource()->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const QString file = platform::ui().openFile(parent, QString(), QString(), filter);
    // An empty file name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    platform::widgets::loadJpegFile(image, file);
    PostIfEditing(ds);
}

namespace {

class EnterAdds : public QObject {
public:
    // The filter is a child of the box, so Qt deletes it together with the box.
    EnterAdds(QLineEdit *box, std::function<void()> add) : QObject(box), m_add(std::move(add)) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *k = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out so Enter on the numeric keypad counts as plain Enter; with
        // Ctrl, Shift or Alt the key passes on to the window's own handling.
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            m_add();
            // Returning true consumes the key, so it reaches neither the box nor the dialog.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_add;
};

} // namespace

// Nothing keeps the pointer; the box owns the filter as its parent.
void AddOnEnter(QLineEdit *nameBox, std::function<void()> add) { new EnterAdds(nameBox, std::move(add)); }

int DigitPage(int key)
{
    // Qt's digit key codes are consecutive, so Ctrl+1 gives 0 and Ctrl+9 gives 8; Ctrl+0 follows
    // them as 9.
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return key - Qt::Key_1;
    return key == Qt::Key_0 ? 9 : -1;
}

bool LocatePrefix(TDataSet *ds, const TField *field, const QString &text)
{
    if (!ds || !field || !ds->Active() || text.isEmpty())
        return false;
    // Only the rows the dataset holds are scanned, in order; a match at index 2 moves to record
    // number 3, since SetRecNo counts from 1.
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (ds->valueAt(r, field).toString().startsWith(text)) {
            ds->SetRecNo(r + 1);
            return true;
        }
    return false;
}

void PaintColorColumn(TDBGrid &grid, const QString &field)
{
    grid.OnGetCellParams = [field](TDBGrid &g, platform::widgets::TCellParams &p) {
        // Field names are compared without regard to case; every other column keeps its normal
        // colours.
        if (!p.field || p.field->FieldName().compare(field, Qt::CaseInsensitive) != 0)
            return;
        const QVariant v = g.RowValue(p.row, field);
        // A row without a colour keeps the grid's normal cell colours.
        if (!v.isValid() || v.isNull())
            return;
        const QColor c = ColorToQColor(TColor(v.toLongLong()));
        p.background = c;
        // Text and background get the same colour, so the stored number does not show in the cell.
        p.foreground = c;
    };
}

bool IsColorCell(const TDBGrid &grid, const QModelIndex &index, const QString &field)
{
    // An invalid index, such as a click outside the cells, gives no field and so false.
    const TField *f = index.isValid() ? grid.ColumnField(index.column()) : nullptr;
    return f && f->FieldName().compare(field, Qt::CaseInsensitive) == 0;
}

bool ChooseRowColor(QWidget *parent, TDataSet &ds, const QString &title, const QString &field)
{
    if (!ds.Active() || ds.IsEmpty())
        return false;
    TField *f = ds.FieldByName(field);
    // A null colour starts the dialog on white.
    QColor c = f->IsNull() ? QColor(Qt::white) : ColorToQColor(TColor(f->getAsInteger()));
    if (!platform::ui().color(parent, c, title))
        return false;
    // Edit is called only when the row is not already being edited; nothing is posted here.
    if (!IsEditing(&ds))
        ds.Edit();
    f->SetValue(int(QColorToColor(c)));
    return true;
}

} // namespace kit
