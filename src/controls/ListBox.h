#pragma once

#include <QListWidget>

namespace controls {

// A list box that reports every mouse-button press with its button (1 left, 2 right, 4 middle),
// after the list's own handling of the press.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
signals:
    void mouseDown(int button, int shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace controls
