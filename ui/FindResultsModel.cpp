/*
 * Presents a sorted path list to a view, building display text only for the rows that are asked
 * for. A batch for an empty list is announced as a plain insertion; later batches are announced as
 * a layout change, in which persistent indexes are moved to the new rows of their entries.
 */
#include "FindResultsModel.h"

#include <QSize>

namespace tolm {

FindResultsModel::FindResultsModel(int itemHeight, QObject* parent)
    : QAbstractListModel(parent)
    , m_itemHeight(itemHeight)
{ }

int FindResultsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_list.size());
}

QVariant FindResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        std::string_view text = m_list.at(static_cast<std::size_t>(index.row()));
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Qt::SizeHintRole:
        return QSize(0, m_itemHeight);
    default:
        return QVariant();
    }
}

void FindResultsModel::addEntries(std::vector<std::string_view>& batch)
{
    if (batch.empty())
        return;
    if (m_list.size() == 0) {
        // The end row is inclusive: three entries fill rows 0 to 2.
        beginInsertRows(QModelIndex(), 0, static_cast<int>(batch.size()) - 1);
        m_list.insert(batch);
        endInsertRows();
        return;
    }
    // Entries land all over the list: one layout change for the batch, with every persistent
    // index (the current item, the selection) carried to its entry's new row.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Row numbers go stale with the insertion, handles do not. If the current entry is on row 2
    // and two new ones sort before it, rowOf gives 4 for its handle.
    std::vector<SortedPathList::Handle> handles;
    handles.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before)
        handles.push_back(m_list.handleAt(static_cast<std::size_t>(index.row())));
    m_list.insert(batch);
    QModelIndexList after;
    after.reserve(before.size());
    for (SortedPathList::Handle handle : handles)
        after.push_back(index(static_cast<int>(m_list.rowOf(handle))));
    // The two lists pair up by position, so after has to keep the order of before.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FindResultsModel::clear()
{
    beginResetModel();
    m_list.clear();
    endResetModel();
}

std::string FindResultsModel::entry(int row) const
{
    return std::string(m_list.at(static_cast<std::size_t>(row)));
}

} // namespace tolm
