#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace controls {

// One file of a file list: its name, length and time, and its check mark.
struct FileRow {
    QString name;
    qint64 length = 0;
    qint64 time = 0; // seconds since the epoch
    bool checked = false;
};

// The rows of a file list in three columns (name, bytes, date and time), held as plain values: a
// folder of 200,000 files costs its names and a few numbers each, not an item object per row. The
// texts of the numbers are made only for the rows on the screen.
class FileRows : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name = 0, Bytes = 1, DateAndTime = 2 };

    explicit FileRows(QStringList headers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // How a time is written; the window's panes give the locale's form.
    void setTimeText(std::function<QString(qint64)> timeText) { timeText_ = std::move(timeText); }
    // Whether the rows carry a check box the user can click.
    void setCheckable(bool checkable) { checkable_ = checkable; }
    void setRows(std::vector<FileRow> rows);
    void clear() { setRows({}); }
    const FileRow& row(int index) const { return rows_[static_cast<size_t>(index)]; }
    void setChecked(int index, bool checked);

private:
    QStringList headers_;
    std::function<QString(qint64)> timeText_;
    std::vector<FileRow> rows_;
    bool checkable_ = false;
};

} // namespace controls
