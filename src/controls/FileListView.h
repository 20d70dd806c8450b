#pragma once

#include "controls/FileRows.h"

#include <QTreeView>

namespace controls {

// A file list in report view: name, bytes, date and time, a row per file, with a check box per row
// where the list has them. Its rows are plain values (FileRows), so a folder of many files stays small.
class FileListView : public QTreeView {
    Q_OBJECT
public:
    explicit FileListView(const QStringList& headers, QWidget* parent = nullptr);

    void setTimeText(std::function<QString(qint64)> timeText) { rows_->setTimeText(std::move(timeText)); }
    void setCheckBoxes(bool shown) { rows_->setCheckable(shown); }
    void setRows(std::vector<FileRow> rows) { rows_->setRows(std::move(rows)); }
    void clear() { rows_->clear(); }

    int rowCount() const { return rows_->rowCount(); }
    QString text(int row, int column) const;
    bool isChecked(int row) const { return rows_->row(row).checked; }
    void setChecked(int row, bool checked) { rows_->setChecked(row, checked); }
    const FileRow& fileRow(int row) const { return rows_->row(row); }

private:
    FileRows* rows_;
};

} // namespace controls
