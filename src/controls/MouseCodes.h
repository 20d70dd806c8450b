#pragma once

class QMouseEvent;

namespace controls {

// A mouse press as the window's handlers take it: button 1 left, 2 right, 4 middle; shift 1 shift,
// 2 control, 4 alt; the place in the widget.
struct MousePress {
    int button = 0;
    int shift = 0;
    int x = 0;
    int y = 0;
};

MousePress mousePressOf(const QMouseEvent& event);

} // namespace controls
