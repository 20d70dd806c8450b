#include "controls/ListBox.h"

#include "controls/LeftButtonOnly.h"
#include "controls/MouseCodes.h"
#include "controls/SortedTexts.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace controls {

ListBox::ListBox(QWidget* parent)
    : QListView(parent)
    , texts_(new SortedTexts(this)) {
    setModel(texts_);
    // Every entry is one line of the same font: the view need not measure them one by one.
    setUniformItemSizes(true);
    connect(this, &QAbstractItemView::clicked, this, &ListBox::entryClicked);
}

int ListBox::count() const {
    return texts_->rowCount();
}

QString ListBox::text(int row) const {
    return row >= 0 && row < count() ? texts_->text(row) : QString();
}

const QStringList& ListBox::texts() const {
    return texts_->texts();
}

bool ListBox::isSelected(int row) const {
    return selectionModel()->isSelected(texts_->index(row));
}

void ListBox::setSelected(int row, bool selected) {
    selectionModel()->select(texts_->index(row),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int ListBox::currentRow() const {
    return currentIndex().row();
}

void ListBox::setCurrentRow(int row, QItemSelectionModel::SelectionFlags command) {
    selectionModel()->setCurrentIndex(texts_->index(row), command);
}

void ListBox::setTexts(QStringList texts) {
    texts_->setTexts(std::move(texts));
}

void ListBox::addText(const QString& text) {
    texts_->addText(text);
}

void ListBox::setHighlighted(const QStringList& texts) {
    texts_->setHighlighted(texts);
    for (int entry = 0; entry < count(); ++entry) {
        if (texts_->isHighlighted(entry)) {
            scrollTo(model()->index(entry, 0));
            break;
        }
    }
}

bool ListBox::isHighlighted(int row) const {
    return texts_->isHighlighted(row);
}

void ListBox::clear() {
    texts_->setTexts({});
}

int ListBox::row(const QString& text) const {
    return texts_->row(text);
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
    if (selectionMode() != MultiSelection)
        return QListView::selectionCommand(index, event);
    // A press that moves while held would toggle every entry it passes: a mark is one click's.
    if (event != nullptr && event->type() == QEvent::MouseMove)
        return QItemSelectionModel::NoUpdate;
    if (event != nullptr && event->type() != QEvent::KeyPress)
        return QListView::selectionCommand(index, event);
    // The view would toggle every entry that its search by typed text reaches (it asks without an
    // event). Where a mark leaves a folder out of a copy, the keyboard only moves the focus, whatever
    // the key, and the space bar alone marks.
    if (event != nullptr) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Select)
            return QItemSelectionModel::Toggle;
    }
    return QItemSelectionModel::NoUpdate;
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    // The view would mark every entry at Ctrl+A, which would leave every folder out of the copy.
    if (selectionMode() == MultiSelection && event->matches(QKeySequence::SelectAll)) {
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    // The view would make the pressed entry current for any button.
    passLeftButtonOnly(*event, [&] { QListView::mousePressEvent(event); });
    const MousePress press = mousePressOf(*event);
    emit mouseDown(press.button, press.shift, press.x, press.y);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    passLeftButtonOnly(*event, [&] { QListView::mouseReleaseEvent(event); });
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    passLeftButtonOnly(*event, [&] { QListView::mouseDoubleClickEvent(event); });
}

} // namespace controls
