#pragma once

#include <QMouseEvent>

namespace controls {

// Hands a mouse event to a list's own handling only when it is the left button's. The event of any other
// button is taken here and goes no further, so it neither moves the list's mark nor counts as a click.
template <typename Handling> void passLeftButtonOnly(QMouseEvent& event, Handling&& handling) {
    if (event.button() == Qt::LeftButton)
        handling();
    else
        event.accept();
}

} // namespace controls
