#include "controls/ListBox.h"

#include "controls/MouseCodes.h"

#include <QMouseEvent>

namespace controls {

void ListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    emit mouseDown(mouseButtonCode(*event), shiftCode(*event), at.x(), at.y());
}

} // namespace controls
