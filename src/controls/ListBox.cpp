#include "controls/ListBox.h"

#include "controls/LeftButtonOnly.h"
#include "controls/MouseCodes.h"

#include <QMouseEvent>

namespace controls {

ListBox::ListBox(QWidget* parent, HandledPresses handled)
    : QListWidget(parent)
    , handled_(handled) {}

void ListBox::mousePressEvent(QMouseEvent* event) {
    const auto handle = [&] { QListWidget::mousePressEvent(event); };
    if (handled_ == HandledPresses::LeftButtonOnly)
        passLeftButtonOnly(*event, handle);
    else
        handle();
    const QPoint at = event->position().toPoint();
    emit mouseDown(mouseButtonCode(*event), shiftCode(*event), at.x(), at.y());
}

} // namespace controls
