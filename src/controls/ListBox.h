#pragma once

#include <QListView>

namespace controls {

class SortedTexts;

// The marking list box: texts in the order of their characters' codes, of which the user marks any
// number. It reports every mouse-button press with its button (1 left, 2 right, 4 middle), after the
// list's own handling of the press, and a click on an entry. Only the left button marks an entry and
// moves the focus: a press of another button leaves both where they were, so that its handler reads
// the entry focused before. With several entries to mark (MultiSelection), a left click and the space
// bar each toggle the mark of one entry; typing an entry's text to jump to it, the arrow keys, Home,
// End, PageUp and PageDown only move the focus, and Ctrl+A and a press that moves while held mark
// nothing. The texts are held once, in a plain list, rather than
// as an item object each: listing every folder of a large tree stays small.
class ListBox : public QListView {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    int count() const;
    QString text(int row) const;
    // Every entry's text, in order.
    const QStringList& texts() const;
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    // The entry that has the focus, -1 for none.
    int currentRow() const;
    // Makes the entry current; by default it is marked too, as a click marks it.
    void setCurrentRow(int row,
                       QItemSelectionModel::SelectionFlags command = QItemSelectionModel::SelectCurrent);
    // Replaces the entries by texts.
    void setTexts(QStringList texts);
    // Adds one entry at its place.
    void addText(const QString& text);
    void clear();
    // The entry whose text is text, or -1.
    int row(const QString& text) const;
    // The entries with these texts stand out in another colour until the entries are replaced; they
    // are not marked. The first of them is scrolled into sight.
    void setHighlighted(const QStringList& texts);
    bool isHighlighted(int row) const;

signals:
    void mouseDown(int button, int shift, int x, int y);
    void entryClicked();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    SortedTexts* texts_;
};

} // namespace controls
