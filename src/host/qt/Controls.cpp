#include "host/qt/Controls.h"

#include <QMouseEvent>

namespace host {

namespace {
int vbButton(Qt::MouseButton button) {
    return button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : button == Qt::MiddleButton ? 4 : 0;
}
int vbShift(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}
} // namespace

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    emit mouseDown(vbButton(event->button()), vbShift(event->modifiers()), at.x(), at.y());
}

PaintThrottle::PaintThrottle(QWidget* widget, int intervalMs)
    : widget_(widget)
    , timer_(new QTimer(widget)) {
    widget_->setUpdatesEnabled(false);
    QObject::connect(timer_, &QTimer::timeout, widget_, [w = widget_] {
        w->setUpdatesEnabled(true);
        w->repaint();
        w->setUpdatesEnabled(false);
    });
    timer_->start(intervalMs);
}

PaintThrottle::~PaintThrottle() {
    delete timer_;
    widget_->setUpdatesEnabled(true);
}

} // namespace host
