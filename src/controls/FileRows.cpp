/*
 * Serves a vector of plain file records to Qt views as a table, with an optional check box in the
 * first column. Views pull texts, alignment and check states through data(); a user's click comes
 * back through setData(), which hands it to setChecked(). Program code can call setChecked() too,
 * so both paths change the record and notify the views in one place.
 */
#include "controls/FileRows.h"

namespace controls {

FileRows::FileRows(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent)
    , headers_(std::move(headers)) {}

int FileRows::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant FileRows::data(const QModelIndex& index, int role) const {
    // row() does not check its index, so a row past the end must stop here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FileRow& file = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Name:
            return file.name;
        case Bytes:
            return QString::number(file.length);
        case DateAndTime:
            return timeText_ ? timeText_(file.time) : QString::number(file.time);
        default:
            return {};
        }
    case Qt::CheckStateRole:
        if (checkable_ && index.column() == Name)
            return file.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == Bytes)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

bool FileRows::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !checkable_ || index.column() != Name || role != Qt::CheckStateRole)
        return false;
    // A partially checked value counts as unchecked.
    setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags FileRows::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (checkable_ && index.column() == Name)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant FileRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size())
        return {};
    if (role == Qt::DisplayRole)
        return headers_.at(section);
    // Lengths stand right-aligned under a header that stands so too.
    if (role == Qt::TextAlignmentRole && section == Bytes)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

void FileRows::setRows(std::vector<FileRow> rows) {
    // The reset makes views drop their indexes and selection, which would otherwise refer to the
    // old rows.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void FileRows::setChecked(int index, bool checked) {
    // Setting the mark a row already has emits nothing, so a dataChanged handler that sets it
    // again does not loop.
    if (index < 0 || index >= rowCount() || row(index).checked == checked)
        return;
    rows_[static_cast<size_t>(index)].checked = checked;
    const QModelIndex changed = this->index(index, Name);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
}

} // namespace controls
