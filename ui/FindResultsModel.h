#pragma once

#include "SortedPathList.h"

#include <QAbstractListModel>

#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// The items of the find results list: full paths in the list's sorted order (letter case
// ignored), each added in its place. Millions of entries stay cheap: the bytes are stored once,
// each batch costs one change of the layout, and only the rows on screen become QStrings.
class FindResultsModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit FindResultsModel(int itemHeight, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Adds the entries, each in its sorted place; the selection and the current item stay on
    // their entries. Reorders batch.
    void addEntries(std::vector<std::string_view>& batch);

    void clear();

    // The entry of a row as the finder built it (the bytes, which the display may not show
    // faithfully when a name is not UTF-8).
    std::string entry(int row) const;

private:
    SortedPathList m_list;
    int m_itemHeight;
};

} // namespace tolm
