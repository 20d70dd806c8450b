/*
 * Turns a Qt mouse event into plain numbers for handlers: a button code, a modifier mask and a
 * position in whole pixels.
 */
#include "controls/MouseCodes.h"

#include <QMouseEvent>

namespace controls {

namespace {

int mouseButtonCode(const QMouseEvent& event) {
    switch (event.button()) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        // Other buttons, such as the side buttons, give 0.
        return 0;
    }
}

int shiftCode(const QMouseEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // The modifiers combine as bits: Shift with Alt gives 5.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace

MousePress mousePressOf(const QMouseEvent& event) {
    const QPoint at = event.position().toPoint();
    return {mouseButtonCode(event), shiftCode(event), at.x(), at.y()};
}

} // namespace controls
