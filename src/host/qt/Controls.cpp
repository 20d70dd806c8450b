/*
 * Turns Qt mouse events into integer codes and signals, and limits a widget's painting to timer
 * ticks by keeping its updates off in between.
 */
#include "host/qt/Controls.h"

#include <QMouseEvent>

namespace host {

int mouseButtonCode(const QMouseEvent& event) {
    switch (event.button()) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int shiftCode(const QMouseEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // The bits add up: Shift with Alt gives 1 | 4 = 5.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

ClickLabel::ClickLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release to the label that took the press, even outside it, so dragging off
    // before letting go gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    emit mouseDown(mouseButtonCode(*event), shiftCode(*event), at.x(), at.y());
}

PaintThrottle::PaintThrottle(QWidget* widget, int intervalMs)
    : widget_(widget)
    , timer_(new QTimer(widget)) {
    widget_->setUpdatesEnabled(false);
    QObject::connect(timer_, &QTimer::timeout, widget_, [w = widget_] {
        w->setUpdatesEnabled(true);
        // Paints at once; update() would only queue a paint, and updates are off again by then.
        w->repaint();
        w->setUpdatesEnabled(false);
    });
    timer_->start(intervalMs);
}

PaintThrottle::~PaintThrottle() {
    // The throttle must end before its widget, which as the timer's parent would delete it too.
    delete timer_;
    widget_->setUpdatesEnabled(true);
}

} // namespace host
