#pragma once

class QMouseEvent;

namespace controls {

// A mouse press as the window's handlers take it: button 1 left, 2 right, 4 middle; shift 1 shift,
// 2 control, 4 alt.
int mouseButtonCode(const QMouseEvent& event);
int shiftCode(const QMouseEvent& event);

} // namespace controls
