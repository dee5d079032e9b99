/*
 * Shows a flat model as rows of one height, finding each position by arithmetic instead of storing
 * a layout. The vertical scroll bar's value is the top row, and painting, hit testing, selection
 * and scrolling all derive from it and the row height. The bar's range depends on the row count
 * and the viewport height, so updateGeometries has to run whenever one of them or the row height
 * changes.
 */
#include "FindResultsView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tolm {

FindResultsView::FindResultsView(QWidget* parent)
    : QAbstractItemView(parent)
{
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(NoEditTriggers);
}

void FindResultsView::setRowHeight(int height)
{
    // Other methods divide by the height, so it must not be 0.
    m_rowHeight = std::max(1, height);
    updateGeometries();
    viewport()->update();
}

int FindResultsView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int FindResultsView::visibleRows() const
{
    // Counts whole rows only: 100 pixels at a height of 15 give 6, and the part of a seventh is
    // left out. The minimum of 1 keeps paging and scrolling going in a tiny viewport.
    return std::max(1, viewport()->height() / m_rowHeight);
}

int FindResultsView::topRow() const
{
    return verticalScrollBar()->value();
}

int FindResultsView::rowAtY(int y) const
{
    // Rounds down for negative y too, where plain division would round towards zero. At a height
    // of 15, y from -15 to -1 is the row above the top one and -16 is the row above that.
    return topRow() + (y >= 0 ? y / m_rowHeight : -1 - (-1 - y) / m_rowHeight);
}

QRect FindResultsView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent() != rootIndex())
        return QRect();
    // A row scrolled out of view still gets a rectangle, above or below the viewport; above, its y
    // is negative.
    return QRect(0, (index.row() - topRow()) * m_rowHeight, viewport()->width(), m_rowHeight);
}

void FindResultsView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const int visible = visibleRows();
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop:
        bar->setValue(row);
        break;
    case PositionAtBottom:
        // With 6 visible rows, row 20 needs top row 15, which shows rows 15 to 20. The scroll bar
        // clamps a value outside its range.
        bar->setValue(row - visible + 1);
        break;
    case PositionAtCenter:
        bar->setValue(row - visible / 2);
        break;
    case EnsureVisible:
        if (row < topRow())
            bar->setValue(row);
        else if (row >= topRow() + visible)
            bar->setValue(row - visible + 1);
        break;
    }
}

QModelIndex FindResultsView::indexAt(const QPoint& point) const
{
    if (!model() || !viewport()->rect().contains(point))
        return QModelIndex();
    const int row = rowAtY(point.y());
    return row >= 0 && row < rowCount() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

QModelIndex FindResultsView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = rowCount();
    // The base view asks for a cursor position when it takes the focus; an invalid index leaves
    // the list without a current row.
    if (count == 0 || m_takingFocus)
        return QModelIndex();
    const QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : -1;
    // One row less than a screenful, so that a row of the old page stays in sight.
    const int page = std::max(1, visibleRows() - 1);
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row = row < 0 ? 0 : row - 1;
        break;
    case MoveDown:
    case MoveNext:
        // Without a current row this is -1 + 1, the first row.
        row = row + 1;
        break;
    case MovePageUp:
        row = row < 0 ? 0 : row - page;
        break;
    case MovePageDown:
        row = row < 0 ? page : row + page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        return current;
    }
    // Steps past either end stop there: Up on row 0 gives -1 and stays on 0.
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

int FindResultsView::horizontalOffset() const
{
    return 0;
}

int FindResultsView::verticalOffset() const
{
    return topRow() * m_rowHeight;
}

bool FindResultsView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void FindResultsView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const int count = rowCount();
    if (count == 0)
        return;
    // A rectangle dragged upwards has its corners swapped. After that, clamping makes a drag
    // beyond either end of the list reach just its first or last row.
    const QRect r = rect.normalized();
    const int first = std::clamp(rowAtY(r.top()), 0, count - 1);
    const int last = std::clamp(rowAtY(r.bottom()), 0, count - 1);
    QItemSelection selection(
        model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()));
    selectionModel()->select(selection, command);
}

QRegion FindResultsView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const int top = topRow();
    // One past the last whole row, so that a row partly shown at the lower edge is included.
    // Clipping to the screen keeps the region small when a huge range is selected.
    const int bottom = top + visibleRows();
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first <= last)
            region += QRect(0, (first - top) * m_rowHeight, viewport()->width(),
                (last - first + 1) * m_rowHeight);
    }
    return region;
}

void FindResultsView::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    // The largest value puts the last row at the bottom: 100 rows with 6 visible scroll from 0 to
    // 94. A list that fits gets the range 0 to 0.
    bar->setRange(0, std::max(0, rowCount() - visibleRows()));
    bar->setPageStep(visibleRows());
    bar->setSingleStep(1);
    QAbstractItemView::updateGeometries();
}

// The base view lays nothing out on these; the scroll range must follow the row count at once.
void FindResultsView::reset()
{
    QAbstractItemView::reset();
    updateGeometries();
}

// The base view neither lays out nor repaints on an insertion: a first batch into an empty list
// (a single late match) would stay counted but unseen until something else repainted the list.
void FindResultsView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

// Taking the focus makes the first row current in the base view; here only the user picks one.
void FindResultsView::focusInEvent(QFocusEvent* event)
{
    m_takingFocus = true;
    QAbstractItemView::focusInEvent(event);
    m_takingFocus = false;
}

// The scroll bar counts rows, not pixels.
void FindResultsView::scrollContentsBy(int, int rows)
{
    // Going from top row 10 to 12 passes -2, which moves the pixels up by two row heights; Qt then
    // repaints just the strip uncovered.
    viewport()->scroll(0, rows * m_rowHeight);
}

void FindResultsView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // The height decides how many rows fit, and with it the scroll range.
    updateGeometries();
}

void FindResultsView::paintEvent(QPaintEvent* event)
{
    if (!model())
        return;
    QPainter painter(viewport());
    const int count = rowCount();
    const int top = topRow();
    // Only rows touching the exposed rectangle are painted: at a height of 15, y from 30 to 44 is
    // just the third row on screen. In an empty model last is -1 and the loop does not run.
    const int first = std::max(top, rowAtY(event->rect().top()));
    const int last = std::min(count - 1, rowAtY(event->rect().bottom()));
    const QModelIndex current = currentIndex();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        // A fresh copy for each row keeps the selected and focus flags of one from carrying over
        // to the next.
        QStyleOptionViewItem item = option;
        item.rect = QRect(0, (row - top) * m_rowHeight, viewport()->width(), m_rowHeight);
        if (selectionModel() && selectionModel()->isSelected(index))
            item.state |= QStyle::State_Selected;
        if (index == current && hasFocus())
            item.state |= QStyle::State_HasFocus;
        itemDelegate()->paint(&painter, item, index);
    }
}

} // namespace tolm
