#pragma once

#include <QAbstractItemView>

namespace tolm {

// A list view for a flat model of rows of one height, whatever their number: scrolling, painting,
// hit testing and the keys cost the same for a million rows as for ten, and a change of the
// model's layout costs nothing beyond the rows on screen (QListView lays out every row again).
// Rows scroll one at a time, as in a list box.
class FindResultsView : public QAbstractItemView {
    Q_OBJECT

public:
    explicit FindResultsView(QWidget* parent = nullptr);

    // The height of every row, in pixels.
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }

    // The first row on screen.
    int topRow() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int rowCount() const;
    int visibleRows() const;
    int rowAtY(int y) const;

    int m_rowHeight = 15;
    bool m_takingFocus = false;
};

} // namespace tolm
