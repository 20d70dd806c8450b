#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace controls {

// Texts kept in the order of their characters' codes, one row each. A row is its text and nothing
// more: a list of every folder of a large tree costs the texts themselves and a pointer each.
class SortedTexts : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QString& text(int row) const { return texts_.at(row); }
    const QStringList& texts() const { return texts_; }
    // Replaces every row by texts, put in order.
    void setTexts(QStringList texts);
    // Adds a row at its place in the order.
    void addText(const QString& text);
    // The first row whose text is text, or -1.
    int row(const QString& text) const;

private:
    QStringList texts_;
};

} // namespace controls
