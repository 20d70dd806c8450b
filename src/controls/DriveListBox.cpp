/*
 * Reports clicked() for mouse clicks and for keys that move the current row, while the mouse
 * handlers pass their events through a left-button filter.
 */
#include "controls/DriveListBox.h"

#include "controls/LeftButtonOnly.h"

#include <QKeyEvent>

namespace controls {

DriveListBox::DriveListBox(QWidget* parent)
    : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this, &DriveListBox::clicked);
}

void DriveListBox::mousePressEvent(QMouseEvent* event) {
    passLeftButtonOnly(*event, [&] { QListWidget::mousePressEvent(event); });
}

void DriveListBox::mouseReleaseEvent(QMouseEvent* event) {
    // The list would report a click for the release of any button over the entry pressed last.
    passLeftButtonOnly(*event, [&] { QListWidget::mouseReleaseEvent(event); });
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so it needs
// its own filter.
void DriveListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    passLeftButtonOnly(*event, [&] { QListWidget::mouseDoubleClickEvent(event); });
}

void DriveListBox::keyPressEvent(QKeyEvent* event) {
    // An arrow key at the end of the list changes no row and reports nothing.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0)
        emit clicked();
}

} // namespace controls
