// A grid's sizes: column widths from their fields, columns fitted to the grid, the row height,
// and columns resized by hand.
#include "platform/widgets/DBGrid.h"

#include <QGuiApplication>
#include <QHeaderView>

#include <utility>

using namespace platform::db;

namespace platform::widgets {

int TDBGrid::ColumnOf(const QString &fieldName) const
{
    for (int c = 0; c < ColumnCount(); ++c)
        if (ColumnField(c)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

TGridColumn &TDBGrid::Column(const QString &fieldName)
{
    const QString key = fieldName.toLower();
    auto it = m_columns.find(key);
    if (it == m_columns.end()) {
        TGridColumn c;
        c.FieldName = fieldName;
        it = m_columns.insert(key, c);
    }
    return *it;
}

int TDBGrid::charsToPixels(int chars) const
{
    return chars * fontMetrics().horizontalAdvance(u'0') + 8;
}

int TDBGrid::pixelsToChars(int pixels) const
{
    const int w = std::max(1, fontMetrics().horizontalAdvance(u'0'));
    return std::max(1, (pixels - 8 + w / 2) / w);
}

void TDBGrid::ApplyColumnWidths()
{
    m_applying = true;
    for (int c = 0; c < ColumnCount(); ++c) {
        TField *f = ColumnField(c);
        int w = charsToPixels(f->displayWidthChars());
        // A column of pictures is never narrower than its widest picture.
        auto it = m_columns.constFind(f->FieldName().toLower());
        if (it != m_columns.constEnd() && !it->KeyList.isEmpty())
            for (const QPixmap &pm : it->Images)
                w = std::max(w, pm.width() + 6);
        setColumnWidth(c, w);
    }
    m_applying = false;
    if (m_autoFit)
        fitColumns();
    updateFrozen();
}

void TDBGrid::fitColumns()
{
    const int n = ColumnCount();
    if (n == 0)
        return;
    QList<int> natural;
    int total = 0;
    for (int c = 0; c < n; ++c) {
        natural << charsToPixels(ColumnField(c)->displayWidthChars());
        total += natural.last();
    }
    const int avail = viewport()->width();
    if (total <= 0 || avail <= 0)
        return;
    m_applying = true;
    int used = 0;
    for (int c = 0; c < n; ++c) {
        const int w = c + 1 == n ? std::max(8, avail - used) : std::max(8, natural[c] * avail / total);
        setColumnWidth(c, w);
        used += w;
    }
    m_applying = false;
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    viewport()->update();
}

void TDBGrid::SetAutoFitColWidths(bool on)
{
    m_autoFit = on;
    ApplyColumnWidths();
}

int TDBGrid::RowHeight() const
{
    return m_rowHeight > 0 ? m_rowHeight : verticalHeader()->defaultSectionSize();
}

void TDBGrid::SetRowHeight(int pixels)
{
    m_rowHeight = std::max(8, pixels);
    applyRowHeight();
}

void TDBGrid::applyRowHeight()
{
    // A height chosen for a small font would cut a larger one: the rows grow with the font.
    const int needed = fontMetrics().height() + 4;
    const int h = std::max(m_rowHeight > 0 ? m_rowHeight : verticalHeader()->defaultSectionSize(), needed);
    if (h == verticalHeader()->defaultSectionSize())
        return;
    // The header tells its view of every row's new height, one signal a row: over a long list
    // that costs more than reading the list. All rows share the height, so each view is laid out
    // once instead.
    for (QTableView *view : {static_cast<QTableView *>(this), m_frozenView}) {
        if (!view)
            continue;
        {
            const QSignalBlocker quiet(view->verticalHeader());
            view->verticalHeader()->setDefaultSectionSize(h);
        }
        view->doItemsLayout();
    }
    if (m_frozenView)
        updateFrozen();
}

void TDBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyRowHeight();
}

void TDBGrid::sectionResized(int logical, int oldSize, int newSize)
{
    Q_UNUSED(logical);
    Q_UNUSED(oldSize);
    Q_UNUSED(newSize);
    if (m_applying)
        return;
    m_pendingResize = true;
    if (logical == 0)
        updateFrozen();
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        commitResize();
}

void TDBGrid::commitResize()
{
    m_pendingResize = false;
    if (m_autoFit)
        return;
    m_applying = true;
    for (int c = 0; c < ColumnCount(); ++c) {
        TField *f = ColumnField(c);
        const int chars = pixelsToChars(columnWidth(c));
        if (f->displayWidthChars() != chars)
            f->DisplayWidth = chars;
    }
    m_applying = false;
    if (OnColWidthsChanged)
        OnColWidthsChanged(*this);
}

void TDBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (m_autoFit)
        fitColumns();
    updateFrozen();
}

ColumnEventsDetached::ColumnEventsDetached(TDBGrid &grid)
    : m_grid(grid), m_moved(std::move(grid.OnColumnMoved)), m_widths(std::move(grid.OnColWidthsChanged))
{
    grid.OnColumnMoved = nullptr;
    grid.OnColWidthsChanged = nullptr;
}

ColumnEventsDetached::~ColumnEventsDetached()
{
    m_grid.OnColumnMoved = std::move(m_moved);
    m_grid.OnColWidthsChanged = std::move(m_widths);
}

} // namespace platform::widgets
