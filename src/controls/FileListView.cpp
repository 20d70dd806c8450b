/*
 * Sets up a flat report view over a row model that it owns as QObject parent.
 */
#include "controls/FileListView.h"

namespace controls {

FileListView::FileListView(const QStringList& headers, QWidget* parent)
    : QTreeView(parent)
    , rows_(new FileRows(headers, this)) {
    setModel(rows_);
    setRootIsDecorated(false);
    // Lets the view skip measuring every row, which matters with many files.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
}

QString FileListView::text(int row, int column) const {
    return rows_->data(rows_->index(row, column), Qt::DisplayRole).toString();
}

} // namespace controls
