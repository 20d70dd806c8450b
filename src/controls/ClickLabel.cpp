/*
 * Turns a left-button release into clicked(), but only inside the label's rectangle, so dragging
 * off before letting go cancels the click.
 */
#include "controls/ClickLabel.h"

#include <QMouseEvent>

namespace controls {

ClickLabel::ClickLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace controls
