#pragma once

#include "controls/FileRows.h"

#include <QTableView>

namespace controls {

// A file list in report view: name, bytes, date and time, a row per file, with a check box per row
// where the list has them. Its rows are plain values (FileRows), and the view keeps nothing per row
// either (a table with rows of one height, not a tree that lays out an item for each): a folder of
// 200,000 files stays small.
class FileListView : public QTableView {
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

protected:
    void changeEvent(QEvent* event) override;

private:
    // Rows one line of the font high, as a list in report view draws them.
    void fitRowsToFont();

    FileRows* rows_;
};

} // namespace controls
