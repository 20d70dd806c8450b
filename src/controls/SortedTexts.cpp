/*
 * Keeps a list's texts sorted, so that a row is found by binary search and a view asks for its
 * text and colours by row number. setTexts and addText alone change the rows; both keep the order
 * that row() relies on.
 */
#include "controls/SortedTexts.h"

#include <QColor>

#include <algorithm>

namespace controls {

int SortedTexts::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(texts_.size());
}

QVariant SortedTexts::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= texts_.size())
        return {};
    if (role == Qt::DisplayRole)
        return texts_.at(index.row());
    // Dark red on light amber: seen at a glance, and unlike the marked rows' colours.
    if (!highlighted_.isEmpty() && highlighted_.contains(texts_.at(index.row()))) {
        if (role == Qt::BackgroundRole)
            return QColor(255, 226, 168);
        if (role == Qt::ForegroundRole)
            return QColor(150, 0, 0);
    }
    return {};
}

void SortedTexts::setHighlighted(const QStringList& texts) {
    highlighted_ = QSet<QString>(texts.cbegin(), texts.cend());
    // Without rows the last index would be row -1, which is no valid index.
    if (!texts_.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(texts_.size()) - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

bool SortedTexts::isHighlighted(int row) const {
    return row >= 0 && row < texts_.size() && highlighted_.contains(texts_.at(row));
}

void SortedTexts::setTexts(QStringList texts) {
    // QString's operator< compares the characters' codes, the order the list shows.
    std::sort(texts.begin(), texts.end());
    beginResetModel();
    texts_ = std::move(texts);
    // Highlighting goes by text, so an old entry would colour a new row of the same text.
    highlighted_.clear();
    endResetModel();
}

void SortedTexts::addText(const QString& text) {
    // A duplicate goes after its equals: "b" added to a, b, c becomes row 2.
    const auto at = std::upper_bound(texts_.cbegin(), texts_.cend(), text);
    const int row = static_cast<int>(at - texts_.cbegin());
    beginInsertRows(QModelIndex(), row, row);
    texts_.insert(row, text);
    endInsertRows();
}

int SortedTexts::row(const QString& text) const {
    // For a missing text this gives the next larger one or the end: "b" in a, c reaches row 1, and
    // the comparison makes it -1.
    const auto at = std::lower_bound(texts_.cbegin(), texts_.cend(), text);
    return at != texts_.cend() && *at == text ? static_cast<int>(at - texts_.cbegin()) : -1;
}

} // namespace controls
