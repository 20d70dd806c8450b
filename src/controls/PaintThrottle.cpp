/*
 * Holds back a widget's painting and lets it through once per timer tick.
 */
#include "controls/PaintThrottle.h"

#include <QWidget>

namespace controls {

PaintThrottle::PaintThrottle(QWidget* widget, int intervalMs)
    : widget_(widget) {
    widget_->setUpdatesEnabled(false);
    QObject::connect(&timer_, &QTimer::timeout, widget_, [w = widget_] {
        // repaint() draws nothing while updates are disabled, so they are on for this call.
        w->setUpdatesEnabled(true);
        w->repaint();
        w->setUpdatesEnabled(false);
    });
    timer_.start(intervalMs);
}

PaintThrottle::~PaintThrottle() {
    widget_->setUpdatesEnabled(true);
}

} // namespace controls
