/*
 * Keeps one sorted list behind a Qt list model: both writers preserve the order, because adding
 * and looking up find their place by binary search.
 */
#include "controls/SortedTexts.h"

#include <algorithm>

namespace controls {

int SortedTexts::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(texts_.size());
}

QVariant SortedTexts::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= texts_.size() || role != Qt::DisplayRole)
        return {};
    return texts_.at(index.row());
}

void SortedTexts::setTexts(QStringList texts) {
    // QString's operator< compares the characters' codes, the order the list shows.
    std::sort(texts.begin(), texts.end());
    beginResetModel();
    texts_ = std::move(texts);
    endResetModel();
}

void SortedTexts::addText(const QString& text) {
    // Lands behind equal texts: adding "b" to a, b, c gives row 2, and duplicates are kept.
    const auto at = std::upper_bound(texts_.cbegin(), texts_.cend(), text);
    const int row = static_cast<int>(at - texts_.cbegin());
    beginInsertRows(QModelIndex(), row, row);
    texts_.insert(row, text);
    endInsertRows();
}

int SortedTexts::row(const QString& text) const {
    const auto at = std::lower_bound(texts_.cbegin(), texts_.cend(), text);
    // The search gives only the place where text would stand: "b" in a, c finds c, hence the
    // comparison.
    return at != texts_.cend() && *at == text ? static_cast<int>(at - texts_.cbegin()) : -1;
}

} // namespace controls
