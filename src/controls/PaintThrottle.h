#pragma once

#include <QTimer>

class QWidget;

namespace controls {

// While it lives, the widget and its children are drawn at most every intervalMs milliseconds: a
// panel that changes after every small file would otherwise cost a repaint per file.
class PaintThrottle {
public:
    PaintThrottle(QWidget* widget, int intervalMs);
    ~PaintThrottle();
    PaintThrottle(const PaintThrottle&) = delete;
    PaintThrottle& operator=(const PaintThrottle&) = delete;

private:
    QWidget* widget_;
    QTimer timer_;
};

} // namespace controls
