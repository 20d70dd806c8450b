#pragma once

#include <QAbstractListModel>
#include <QSet>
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
    // Rows whose texts are among these stand out in another colour, until they are replaced; a row's
    // mark is not touched.
    void setHighlighted(const QStringList& texts);
    bool isHighlighted(int row) const;

private:
    QStringList texts_;
    QSet<QString> highlighted_;
};

} // namespace controls
