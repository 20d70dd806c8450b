#include "controls/FileListView.h"

#include <QEvent>
#include <QHeaderView>

namespace controls {

FileListView::FileListView(const QStringList& headers, QWidget* parent)
    : QTableView(parent)
    , rows_(new FileRows(headers, this)) {
    setModel(rows_);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fitRowsToFont();
}

QString FileListView::text(int row, int column) const {
    return rows_->data(rows_->index(row, column), Qt::DisplayRole).toString();
}

void FileListView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitRowsToFont();
}

void FileListView::fitRowsToFont() {
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

} // namespace controls
